/*
 * Sends each batch of DSP work to the kernels built for the CPU's instruction set. Function
 * pointers are picked once during static initialisation, and the public functions at the end only
 * forward through them, so no call repeats the CPU check. A call from another file's static
 * initialiser could come before the table is filled. The phasers and wah ladders also pick by
 * channel count.
 */
#include "dsp/Lanes.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <xsimd/xsimd.hpp>
#define QUILLFEN_LANES_X86 1
#else
#include "dsp/FastTrig.h"
#include "dsp/LaneKernels.h"

#include <cmath>
#endif

namespace lanes
{
#if ! QUILLFEN_LANES_X86
// Beyond x86-64, the baseline set (NEON on 64-bit ARM), built here.
QUILLFEN_LANES_FOR (xsimd::default_arch)
#endif

namespace
{
#if ! QUILLFEN_LANES_X86
// There fasttrig::sin is std::sin, which the lanes' polynomial would not match.
void scalarSines (const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = fasttrig::sin (in[i]);
}

void scalarCosOfScaledTurns (float turns, const float* scales, float* out, int n) noexcept
{
    // The product is rounded to float before it is widened, as the header promises: turns 0.25 and
    // scale 2 give 0.5, and so cos(π) = -1.
    for (int i = 0; i < n; ++i)
        out[i] = (float) std::cos (6.283185307179586 * (double) (turns * scales[i]));
}
#endif

// Filled by position, so both initialisers below must keep this field order.
struct Kernels
{
    void (*sines) (const float*, float*, int) noexcept;
    void (*cosOfScaledTurns) (float, const float*, float*, int) noexcept;
    void (*sweepFactors) (float, float, const float*, float*, int) noexcept;
    void (*splitBands) (BandSplit*, int, int) noexcept;
    void (*runPhasers) (PhaserBlock*, int, int, bool, int) noexcept;
    void (*runWahLadders) (WahLadderBlock*, int, int) noexcept;
};

template <class Arch>
constexpr Kernels kernelsFor() noexcept
{
    return { &sinesOn<Arch>, &cosOfScaledTurnsOn<Arch>, &sweepFactorsOn<Arch>, &splitBandsOn<Arch>,
             &runPhasersOn<Arch>, &runWahLaddersOn<Arch> };
}

Kernels bestKernels() noexcept
{
#if QUILLFEN_LANES_X86
    // Only the addresses of the AVX2 kernels are taken here, so this file needs no AVX2 options
    // itself.
    return runsAvx2() ? kernelsFor<xsimd::avx2>() : kernelsFor<xsimd::sse2>();
#else
    return { &scalarSines, &scalarCosOfScaledTurns, &sweepFactorsOn<xsimd::default_arch>,
             &splitBandsOn<xsimd::default_arch>, &runPhasersOn<xsimd::default_arch>,
             &runWahLaddersOn<xsimd::default_arch> };
#endif
}

// Chosen once, as the library loads.
const Kernels kernels = bestKernels();

#if QUILLFEN_LANES_X86
// For a few channels the narrower registers waste fewer lanes.
const Kernels fewChannels = kernelsFor<xsimd::sse2>();
#else
// Must stay below kernels: objects in one file are initialised in order of definition, and an
// earlier copy could take null pointers.
const Kernels fewChannels = kernels;
#endif
} // namespace

bool runsAvx2() noexcept
{
#if QUILLFEN_LANES_X86
    // GCC's and clang's check, unlike xsimd 8's, asks whether the system saves the
    // AVX registers too.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

void sines (const float* in, float* out, int n) noexcept
{
    kernels.sines (in, out, n);
}

void cosOfScaledTurns (float turns, const float* scales, float* out, int n) noexcept
{
    kernels.cosOfScaledTurns (turns, scales, out, n);
}

void sweepFactors (float up, float down, const float* l, float* out, int n) noexcept
{
    kernels.sweepFactors (up, down, l, out, n);
}

void splitBands (BandSplit* splits, int count, int numSamples) noexcept
{
    kernels.splitBands (splits, count, numSamples);
}

// Four channels fill one 4-lane register, where 8 lanes would run half empty; from five on, the
// widest set chosen takes over.
void runPhasers (PhaserBlock* blocks, int count, int filters, bool handsOver, int numSamples) noexcept
{
    (count <= 4 ? fewChannels : kernels).runPhasers (blocks, count, filters, handsOver, numSamples);
}

void runWahLadders (WahLadderBlock* blocks, int count, int numSamples) noexcept
{
    (count <= 4 ? fewChannels : kernels).runWahLadders (blocks, count, numSamples);
}
} // namespace lanes
