#pragma once

// Counts the heap allocations made on the current thread while an instance is alive:
// malloc, calloc, realloc, aligned_alloc, posix_memalign, memalign, valloc and pvalloc,
// and with them operator new, which the C++ runtime builds on malloc. The executable
// that links HeapCounter.cpp exports these functions (HeapCounter.symbols), so plug-in
// libraries it loads allocate through them too, and their allocations count.
//
// Not for executables that also link AllocationCounter.cpp: its operator new counts
// once more before it reaches malloc.
class ScopedHeapCounter
{
public:
    ScopedHeapCounter();
    ~ScopedHeapCounter();

    ScopedHeapCounter (const ScopedHeapCounter&) = delete;
    ScopedHeapCounter& operator= (const ScopedHeapCounter&) = delete;

    int getCount() const noexcept { return count; }

private:
    friend void countHeapAllocation() noexcept;

    ScopedHeapCounter* previous;
    int count = 0;
};
