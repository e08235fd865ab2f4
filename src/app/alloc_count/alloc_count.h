// Heap allocations made on this thread since start: operator new and Bullet's allocator both
// count, so a benchmark can report how many allocations one iteration makes and the inspector
// how many one frame makes. Linking this library replaces the global operator new.
#pragma once
#include <cstdint>

namespace menagerie {

uint64_t AllocationCount();

// Allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : _start(AllocationCount()) {}
    uint64_t Count() const { return AllocationCount() - _start; }

private:
    uint64_t _start;
};

}  // namespace menagerie
