#pragma once

#include <juce_core/juce_core.h>
#include <utility>
#include <vector>

// First-in first-out queue over storage allocated at construction and grown only by
// reserve. Pushing, popping and indexed reads are constant-time and never allocate.
template <typename T>
class FixedFifo
{
public:
    // The storage is a power of two long, so that an index wraps with a mask.
    explicit FixedFifo (int capacityToUse)
        : limit (juce::jmax (1, capacityToUse)),
          storage ((size_t) juce::nextPowerOfTwo (limit)),
          mask ((int) storage.size() - 1)
    {
    }

    int size() const noexcept { return count; }
    int capacity() const noexcept { return limit; }
    bool isEmpty() const noexcept { return count == 0; }
    bool isFull() const noexcept { return count == capacity(); }

    // Makes room for capacityToUse values, keeping those held in their order; never
    // shrinks. Allocates when the storage must grow: call off the audio thread.
    void reserve (int capacityToUse)
    {
        if (capacityToUse <= limit)
            return;

        if (capacityToUse > (int) storage.size())
        {
            std::vector<T> grown ((size_t) juce::nextPowerOfTwo (capacityToUse));
            for (int i = 0; i < count; ++i)
                grown[(size_t) i] = (*this)[i];

            storage = std::move (grown);
            mask = (int) storage.size() - 1;
            head = 0;
        }

        limit = capacityToUse;
    }

    void clear() noexcept
    {
        head = 0;
        count = 0;
    }

    // The caller keeps the queue below capacity; a push into a full queue is refused.
    void push (T value) noexcept
    {
        jassert (! isFull());

        if (isFull())
            return;

        storage[wrap (head + count)] = value;
        ++count;
    }

    // A push followed by popOldest, in one step: the queue keeps its size.
    void pushDroppingOldest (T value) noexcept
    {
        storage[wrap (head + count)] = value;
        head = (int) wrap (head + 1);
    }

    // pushDroppingOldest, returning the value dropped.
    T exchangeOldest (T value) noexcept
    {
        const auto oldest = storage[(size_t) head];
        pushDroppingOldest (value);
        return oldest;
    }

    T popOldest() noexcept
    {
        jassert (! isEmpty());
        const auto oldest = storage[(size_t) head];
        head = (int) wrap (head + 1);
        --count;
        return oldest;
    }

    // Index 0 is the oldest element.
    T operator[] (int index) const noexcept
    {
        jassert (index >= 0 && index < count);
        return storage[wrap (head + index)];
    }

private:
    size_t wrap (int index) const noexcept { return (size_t) (index & mask); }

    int limit;
    std::vector<T> storage;
    int mask;
    int head = 0;
    int count = 0;
};
