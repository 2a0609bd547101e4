#pragma once

#include "dsp/ChannelState.h"
#include "engine/Modulation.h"

#include <atomic>
#include <cstdint>

// Carries LFO changes asked for on other threads (a modulation source change, a phase
// resync) to the audio thread, which alone runs the LFOs: requests are lock-free
// atomic writes, and the audio thread applies them before the first sample of its
// next block.
class LfoHandover
{
public:
    static constexpr int numSlots = 2;

    // Any thread: the LFO of modulation slot 0 or 1 in the input channels takes this
    // waveform. A later request replaces an earlier one.
    void requestModWave (int slot, const WaveMorph& morph) noexcept;

    // Any thread: every LFO of every channel restarts at phase 0.
    void requestResync() noexcept { resyncPending.store (true, std::memory_order_release); }

    // Audio thread, before a block: waveforms go to states 0..numInputChannels-1, a
    // resync to all numStates. The slot waveforms are re-applied every block, so a
    // change the LFO defers during a cross-fade lands later.
    void apply (channelComprStateT* states, int numStates, int numInputChannels) noexcept;

private:
    // waveType and blendType + 1 in the low 16 bits, a "requested" flag, and the
    // fraction's bits in the high 32, so that one load sees one whole request.
    std::atomic<std::uint64_t> modWave[numSlots] {};
    std::atomic<bool> resyncPending { false };

    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
};
