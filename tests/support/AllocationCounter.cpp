/*
 * Replaces the global operator new and delete, plain and aligned. Each new first calls
 * countAllocation, which raises the count of the calling thread's innermost
 * ScopedAllocationCounter, and then takes memory from the C runtime; each delete gives it back
 * through the matching free. Counters are linked through their previous pointers, so they must end
 * in reverse order of creation, on the thread that made them.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>
#ifdef _WIN32
 #include <malloc.h>
#endif

namespace
{
thread_local ScopedAllocationCounter* activeCounter = nullptr;

void* allocate (std::size_t size)
{
    // malloc may return null for zero bytes, which would look like a failure here, so at least one
    // byte is requested.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t> (alignment);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at alignment 32
    // give 51 / 32 * 32 = 32.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

   #ifdef _WIN32
    // Windows' C runtime has no aligned_alloc; its aligned blocks need their own free.
    if (void* p = _aligned_malloc (rounded, align))
        return p;
   #else
    if (void* p = std::aligned_alloc (align, rounded))
        return p;
   #endif

    throw std::bad_alloc();
}
} // namespace

void countAllocation() noexcept
{
    if (activeCounter != nullptr)
        ++activeCounter->count;
}

ScopedAllocationCounter::ScopedAllocationCounter()
    : previous (activeCounter)
{
    activeCounter = this;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    // The outer counter resumes without the allocations counted by this one.
    activeCounter = previous;
}

void* operator new (std::size_t size)
{
    countAllocation();
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    countAllocation();
    return allocate (size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    return allocateAligned (size, alignment);
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace
{
void freeAligned (void* p) noexcept
{
   #ifdef _WIN32
    _aligned_free (p);
   #else
    std::free (p);
   #endif
}
} // namespace

void operator delete (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { freeAligned (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { freeAligned (p); }
