#pragma once

#include "dsp/Filters.h"

// Work spread over the lanes of the CPU's vector registers: 4 lanes with SSE2, 8 with
// AVX2 where the CPU has it (chosen when the library loads). Every lane takes the
// scalar steps in the same order, so each value has the bits the scalar code gives.
namespace lanes
{
// Whether this CPU, and the system, run the AVX2 lanes.
bool runsAvx2() noexcept;

// The sines of n floats, each bit for bit fasttrig::sin of its input; in and out may
// be the same array. In the lanes on x86-64; elsewhere, where fasttrig::sin is
// std::sin, one at a time.
void sines (const float* in, float* out, int n) noexcept;

// cos(2π·(turns·scales[i])) for i < n, with the product rounded to float first, within
// two ulps of the exact value; scales and out may be the same array. In the lanes on
// x86-64; elsewhere through std::cos.
void cosOfScaledTurns (float turns, const float* scales, float* out, int n) noexcept;

// Filters of several channels run at once, one channel in each lane.

// The most channels one call takes.
constexpr int maxChannels = 16;

// One channel's band split: the input block, the bands it writes, and the filters
// (the low-pass resting, the high-pass resting or gliding), taken as they stand at the
// block's start and left as they end it.
struct BandSplit
{
    const float* input;
    float* low;
    float* high;
    moog_4PoleFilter::RestingStages lowpass;
    RampedSection highpass; // active
};

// Runs the band splits of splits[0, count) over numSamples samples; count is at most maxChannels.
void splitBands (BandSplit* splits, int count, int numSamples) noexcept;

// The above on one instruction set (an xsimd architecture), for comparing them.
template <class Arch>
void sinesOn (const float* in, float* out, int n) noexcept;
template <class Arch>
void cosOfScaledTurnsOn (float turns, const float* scales, float* out, int n) noexcept;
template <class Arch>
void splitBandsOn (BandSplit* splits, int count, int numSamples) noexcept;
} // namespace lanes
