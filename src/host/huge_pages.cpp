// Huge-page friendly allocation: large blocks are mapped on their own, 2 MB aligned, and
// given back to the system whole when freed.
#include "host/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace host {
namespace {
constexpr size_t kHuge = size_t{2} << 20;
size_t roundedUp(size_t bytes) { return (bytes + kHuge - 1) / kHuge * kHuge; }
}  // namespace

void* allocateLarge(size_t bytes) {
    if (bytes < kHuge) {
        void* p = std::malloc(bytes == 0 ? 1 : bytes);
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }
    const size_t size = roundedUp(bytes);
    // Map a huge page more than needed and unmap the ends, so the block starts on a 2 MB line.
    void* raw = ::mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHuge - 1) / kHuge * kHuge;
    if (aligned > start) ::munmap(raw, aligned - start);
    const uintptr_t end = start + size + kHuge, alignedEnd = aligned + size;
    if (end > alignedEnd) ::munmap(reinterpret_cast<void*>(alignedEnd), end - alignedEnd);
    void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(p, size, MADV_HUGEPAGE);  // advice only: without it the pages are small
#endif
    return p;
}

void freeLarge(void* p, size_t bytes) noexcept {
    if (p == nullptr) return;
    if (bytes < kHuge) std::free(p);
    else ::munmap(p, roundedUp(bytes));
}

}  // namespace host
