#pragma once

// Counts the heap allocations made through operator new on the current thread
// while an instance is alive. The whole test binary shares the replaced
// operator new, which only counts and otherwise behaves as the standard one.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    int getCount() const noexcept { return count; }

private:
    friend void countAllocation() noexcept;

    ScopedAllocationCounter* previous;
    int count = 0;
};
