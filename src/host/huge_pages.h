// Memory for large arrays that are filled once and read in order (the drawing store's chunks,
// meshes): blocks of 2 MB and more are mapped on their own, aligned to 2 MB and offered to
// the kernel for transparent huge pages, so filling them costs one page fault per 2 MB
// instead of per 4 KB, and freeing one gives it back at once. Smaller blocks come from malloc.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace host {

void* allocateLarge(size_t bytes);  // throws std::bad_alloc
void freeLarge(void* p, size_t bytes) noexcept;  // bytes: as allocated

template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateLarge(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { freeLarge(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace host
