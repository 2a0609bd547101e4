#pragma once

#include "dsp/Filters.h"

// Filters of several channels run at once, one channel in each lane of the CPU's
// vector registers: 4 lanes with SSE2, 8 with AVX2 where the CPU has it (chosen when
// the library loads). Every lane takes its channel's scalar steps in the same order,
// so each channel gets the bits its own filters would give.
namespace channelLanes
{
// The most channels one call takes.
constexpr int maxChannels = 16;

// One channel's band split: the input block, the bands it writes, and the resting
// filters, taken as they stand at the block's start and left as they end it.
struct BandSplit
{
    const float* input;
    float* low;
    float* high;
    moog_4PoleFilter::RestingStages lowpass;
    FilterSection highpass; // active
};

// Runs the band splits of splits[0, count) over numSamples samples; count is at most maxChannels.
void splitBands (BandSplit* splits, int count, int numSamples) noexcept;

// splitBands on one instruction set (an xsimd architecture), for comparing them.
template <class Arch>
void splitBandsOn (BandSplit* splits, int count, int numSamples) noexcept;
} // namespace channelLanes
