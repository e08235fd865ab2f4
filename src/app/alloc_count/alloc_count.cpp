/*
 * Counts heap allocations per thread by replacing the global operator new and delete and hooking
 * Bullet's allocator. The throwing forms of new go through two helpers, one plain and one aligned;
 * the nothrow forms and the Bullet hook count for themselves. Releases all end in std::free and
 * leave the count alone, so it is a running total of requests, not of live blocks.
 */
#include "alloc_count.h"

#include <cstdlib>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace {

// Thread-local, so counting needs no lock, and work on another thread does not show up here.
thread_local uint64_t t_allocations = 0;

void* Allocate(std::size_t size) {
    ++t_allocations;
    // malloc(0) may return null, which would be taken for running out of memory and throw.
    if (size == 0) size = 1;
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    ++t_allocations;
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc is given a multiple of the alignment: 40 bytes at 32 become (40 + 31) / 32 *
    // 32 = 64. A size of 0 rounds to 0, so one whole alignment unit is requested instead.
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
    throw std::bad_alloc();
}

void* BulletAllocate(size_t size) {
    ++t_allocations;
    return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }

// Bullet allocates through its own hooks, not operator new; route them here before any world
// exists.
const bool g_bulletHooked = [] {
    btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
    return true;
}();

}  // namespace

namespace menagerie {
uint64_t AllocationCount() { return t_allocations; }
}  // namespace menagerie

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Must not call Allocate: its bad_alloc would leave a noexcept function and end the program.
// Failure comes back as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
