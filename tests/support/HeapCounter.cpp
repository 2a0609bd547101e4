/*
 * Replaces the C library's allocation functions, so that each replacement first reports to
 * countHeapAllocation and then forwards to glibc's own entry point. The report reaches the
 * innermost counter on the calling thread, if there is one. Counters form a stack through their
 * previous pointers, so they must be destroyed on their own thread in reverse order of
 * construction.
 */
#include "support/HeapCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>

// glibc's own allocator entry points, which the replacements below forward to.
extern "C"
{
void* __libc_malloc (std::size_t size);
void* __libc_calloc (std::size_t count, std::size_t size);
void* __libc_realloc (void* p, std::size_t size);
void* __libc_memalign (std::size_t alignment, std::size_t size);
void* __libc_valloc (std::size_t size);
void* __libc_pvalloc (std::size_t size);
}

namespace
{
// Constant-initialised, so reading it inside malloc never allocates.
thread_local ScopedHeapCounter* activeHeapCounter = nullptr;
} // namespace

// Must not allocate: an allocation here would re-enter malloc and recurse.
void countHeapAllocation() noexcept
{
    if (activeHeapCounter != nullptr)
        ++activeHeapCounter->count;
}

ScopedHeapCounter::ScopedHeapCounter()
    : previous (activeHeapCounter)
{
    activeHeapCounter = this;
}

// Hands counting back to the enclosing counter, whose count excludes what this one saw.
ScopedHeapCounter::~ScopedHeapCounter()
{
    activeHeapCounter = previous;
}

extern "C"
{
void* malloc (std::size_t size) noexcept
{
    countHeapAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    countHeapAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size) noexcept
{
    // realloc (p, 0) frees.
    if (size != 0)
        countHeapAllocation();
    return __libc_realloc (p, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    countHeapAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    countHeapAllocation();
    // Zero needs its own test, since 0 & (0 - 1) is 0 as well. An alignment of 24 fails, because
    // 24 & 23 is 16.
    const bool powerOfTwo = alignment != 0 && (alignment & (alignment - 1)) == 0;
    if (! powerOfTwo || alignment % sizeof (void*) != 0)
        return EINVAL;

    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    countHeapAllocation();
    return __libc_memalign (alignment, size);
}

void* valloc (std::size_t size) noexcept
{
    countHeapAllocation();
    return __libc_valloc (size);
}

void* pvalloc (std::size_t size) noexcept
{
    countHeapAllocation();
    return __libc_pvalloc (size);
}
}
