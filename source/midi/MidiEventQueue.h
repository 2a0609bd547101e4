/*
 * Passes items through a ring of cells whose sequence numbers tell whose turn each cell is. A
 * producer claims a position by advancing tail, fills the cell and then publishes it through the
 * sequence; the consumer reads it and hands the cell on to the next lap. With 1024 cells, cell 0
 * goes from 0 to 1 when pushed and to 1024 when popped, the position of its next push.
 */
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// A bounded queue that any number of threads push to without locks or allocation and
// one thread pops from, in push order.
template <typename T, std::size_t Capacity>
class MidiEventQueue
{
    // Lets position & (Capacity - 1) stand for the remainder.
    static_assert ((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    MidiEventQueue()
    {
        for (std::size_t i = 0; i < Capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    // False when the queue is full; the item is then dropped.
    bool push (const T& item) noexcept
    {
        auto position = tail.load (std::memory_order_relaxed);
        for (;;)
        {
            auto& cell = cells[position & (Capacity - 1)];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) sequence - (std::intptr_t) position;
            if (difference == 0)
            {
                // On failure this reloads position, so the loop retries with the current tail.
                if (tail.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.item = item;
                    // Release pairs with pop's acquire, so the item is complete before it is seen.
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                // The cell still holds an item from the previous lap.
                return false;
            }
            else
            {
                position = tail.load (std::memory_order_relaxed);
            }
        }
    }

    // Only one thread may pop.
    bool pop (T& item) noexcept
    {
        const auto position = head.load (std::memory_order_relaxed);
        auto& cell = cells[position & (Capacity - 1)];
        // Also false while a producer has claimed this cell but not published it; later items then
        // wait, which keeps the order.
        if ((std::intptr_t) cell.sequence.load (std::memory_order_acquire) - (std::intptr_t) (position + 1) < 0)
            return false;
        item = cell.item;
        cell.sequence.store (position + Capacity, std::memory_order_release);
        head.store (position + 1, std::memory_order_relaxed);
        return true;
    }

private:
    struct Cell
    {
        std::atomic<std::size_t> sequence;
        T item;
    };

    std::array<Cell, Capacity> cells;
    std::atomic<std::size_t> head { 0 }, tail { 0 };
};
