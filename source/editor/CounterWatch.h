#pragma once

#include <atomic>

// One reader's view of a counter that the audio thread only ever increases: whether it
// moved since this reader last looked. Every page keeps its own views, so each page sees
// every clip and every resync, whichever page looks first.
class CounterWatch
{
public:
    explicit CounterWatch (const std::atomic<int>& counterToWatch) noexcept
        : counter (counterToWatch), seen (counterToWatch.load (std::memory_order_relaxed)) {}

    bool moved() noexcept
    {
        const int now = counter.load (std::memory_order_relaxed);
        const bool changed = now != seen;
        seen = now;
        return changed;
    }

private:
    const std::atomic<int>& counter;
    int seen;
};
