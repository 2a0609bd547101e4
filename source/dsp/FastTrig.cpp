/*
 * Computes one sine with the SSE2 lane kernel, or std::sin without SSE2.
 */
#include "dsp/FastTrig.h"

#if QUILLFEN_FASTTRIG_SSE2
#include "dsp/LaneKernels.h"

float fasttrig::sin (float x) noexcept
{
    return _mm_cvtss_f32 (lanes::sinOf<xsimd::sse2> (_mm_set_ss (x)));
}
#else
float fasttrig::sin (float x) noexcept
{
    return std::sin (x);
}
#endif
