/*
 * Carries a waveform request across threads as one 64-bit word per slot, which apply unpacks into
 * the slot LFOs ahead of a block. A waveform word stays in place after it is read, whereas a
 * resync request is consumed once. Waveforms are set before the phases restart.
 */
#include "engine/LfoHandover.h"

#include <algorithm>
#include <cstring>

namespace
{
// Tells a request from the initial zero word: type 0 with blend -1 and fraction 0 would otherwise
// pack to 0 and be skipped.
constexpr std::uint64_t requestedFlag = 1u << 16;

std::uint64_t pack (const WaveMorph& morph) noexcept
{
    std::uint32_t fractionBits;
    std::memcpy (&fractionBits, &morph.fraction, sizeof (fractionBits));
    // Types survive the eight-bit fields only for waveType 0..255 and blendType -1..254; waveType
    // 2 with blendType 3 gives low bits 0x10402.
    return (std::uint64_t) fractionBits << 32 | requestedFlag | (std::uint64_t) ((morph.blendType + 1) & 0xff) << 8
           | (std::uint64_t) (morph.waveType & 0xff);
}

WaveMorph unpack (std::uint64_t bits) noexcept
{
    WaveMorph morph;
    morph.waveType = (int) (bits & 0xff);
    morph.blendType = (int) ((bits >> 8) & 0xff) - 1;
    const auto fractionBits = (std::uint32_t) (bits >> 32);
    std::memcpy (&morph.fraction, &fractionBits, sizeof (fractionBits));
    return morph;
}

LFO& slotLfo (channelComprStateT& state, int slot) noexcept { return slot == 0 ? state.modLfo1 : state.modLfo2; }
} // namespace

void LfoHandover::requestModWave (int slot, const WaveMorph& morph) noexcept
{
    if (slot >= 0 && slot < numSlots)
        modWave[slot].store (pack (morph), std::memory_order_release);
}

void LfoHandover::apply (channelComprStateT* states, int numStates, int numInputChannels) noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto bits = modWave[slot].load (std::memory_order_acquire);
        if ((bits & requestedFlag) == 0)
            continue;

        const auto morph = unpack (bits);
        for (int k = 0; k < std::min (numInputChannels, numStates); ++k)
            slotLfo (states[k], slot).setWaveMorph (morph.waveType, morph.blendType, morph.fraction);
    }

    // Reading and clearing in one step keeps a request that arrives during the resets for the next
    // block.
    if (resyncPending.exchange (false, std::memory_order_acq_rel))
        for (int k = 0; k < numStates; ++k)
            states[k].resetLfoPhases();
}
