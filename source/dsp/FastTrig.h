#pragma once

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <xmmintrin.h>
    #define QUILLFEN_FASTTRIG_SSE2 1
#endif

// Single-precision sine for the LFOs, within two ulps of std::sin over -2π..2π, the
// LFO phases; beyond, accuracy drops near the zeros. It is the lanes' sine
// (LaneKernels.h) on one value, so lanes::sines gives the same bits for blocks.
namespace fasttrig
{
// One sine, bit for bit as lanes::sines gives it.
float sin (float x) noexcept;
} // namespace fasttrig
