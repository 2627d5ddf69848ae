// Huge-page friendly allocation.
#include "host/huge_pages.h"

#include <sys/mman.h>

#include <cstdlib>

namespace host {
namespace {
constexpr size_t kHuge = size_t{2} << 20;
}

void* allocateLarge(size_t bytes) {
    if (bytes < kHuge) {
        void* p = std::malloc(bytes == 0 ? 1 : bytes);
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }
    const size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    void* p = std::aligned_alloc(kHuge, rounded);
    if (p == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, rounded, MADV_HUGEPAGE);  // advice only: without it the pages are small
#endif
    return p;
}

void freeLarge(void* p) noexcept { std::free(p); }

}  // namespace host
