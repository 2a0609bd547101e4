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

// Bipolar sweep factors of values l in -1..+1: 1 + up·l where l >= 0, 1 / (1 - down·l)
// below; l and out may be the same array.
void sweepFactors (float up, float down, const float* l, float* out, int n) noexcept;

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

// The most filters of one channel's phaser cascade.
constexpr int maxPhaserFilters = 6;

// One channel's phaser block whose feedback and mix rest all block: the input and
// output, the filters' tuning of each sample (pole radius and each filter's b1), the
// feedback amount and the mix's gains, and the states, taken as they stand at the
// block's start and left as they end it. Per sample, with x the input:
//   v = x + feedbackState·feedback, limited to ±1 (a NaN to 0), each limited one counted;
//   y = v through the filters' first sections, each retuned; a cascade that diverges
//       restarts from rest with y = 0, and restarted is set; feedbackState = y;
//   handing over: dryGain·x + (x + level·y)·wetGain,
//   otherwise:    level·(dryGain·x + wetGain·(x + sign·y)·0.5).
struct PhaserBlock
{
    const float* input;
    float* output;
    const float* rho;
    const float* b1[maxPhaserFilters];
    float feedback, dryGain, wetGain, level, sign;
    float s1[maxPhaserFilters], s2[maxPhaserFilters];
    float feedbackState;
    bool restarted;
    int clips;
};

// Runs the phaser blocks of blocks[0, count), each with the given number of filters,
// over numSamples samples; count is at most maxChannels.
void runPhasers (PhaserBlock* blocks, int count, int filters, bool handsOver, int numSamples) noexcept;

// One channel's wah ladder block whose feedback and mix rest all block: each sample's
// cut-off, the feedback and the mix's gains, and the ladder as it stands at the block's
// start and is left at its end: the last design's cut-off, the coefficients b0, b1, a1
// with their glide steps and the samples the glide has left, the four stage states and
// the last output. b2 and a2 are +0, as are their steps. Per sample, with x the input,
// as moog_4PoleFilter::setCutoff and process take it:
//   a cut-off redesignDistance or further from the last design's starts a glide to
//       moog_4PoleFilter::design of it (RampedSection::glideTo, which a glide that
//       changes no bit skips);
//   a running glide steps the coefficients;
//   y = (x - feedback·lastOut, limited to ±1) through the four stages; lastOut = y;
//   output = level·(dryGain·x + wetGain·y).
// cutoff and output may be the same array.
struct WahLadderBlock
{
    const float* input;
    float* output;
    const float* cutoff;
    float feedback, dryGain, wetGain, level;
    float lastCutoff;
    float c[3], delta[3];
    int rampCount;
    float s[4];
    float lastOut;
};

// Runs the wah ladders of blocks[0, count) over numSamples samples; count is at most maxChannels.
void runWahLadders (WahLadderBlock* blocks, int count, int numSamples) noexcept;

// The above on one instruction set (an xsimd architecture), for comparing them.
template <class Arch>
void sinesOn (const float* in, float* out, int n) noexcept;
template <class Arch>
void cosOfScaledTurnsOn (float turns, const float* scales, float* out, int n) noexcept;
template <class Arch>
void sweepFactorsOn (float up, float down, const float* l, float* out, int n) noexcept;
template <class Arch>
void splitBandsOn (BandSplit* splits, int count, int numSamples) noexcept;
template <class Arch>
void runPhasersOn (PhaserBlock* blocks, int count, int filters, bool handsOver, int numSamples) noexcept;
template <class Arch>
void runWahLaddersOn (WahLadderBlock* blocks, int count, int numSamples) noexcept;
} // namespace lanes
