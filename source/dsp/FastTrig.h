#pragma once

#include <cmath>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #include <xmmintrin.h>
    #define QUILLFEN_FASTTRIG_SSE2 1
#endif

// The kernels are inlined into their loops, where their constants stay in registers.
#if defined(__GNUC__)
    #define QUILLFEN_FASTTRIG_INLINE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
    #define QUILLFEN_FASTTRIG_INLINE __forceinline
#else
    #define QUILLFEN_FASTTRIG_INLINE inline
#endif

// Single-precision sine and cosine for the per-sample work:
// - sin for the LFOs, within two ulps of std::sin over -2π..2π, the LFO phases;
//   beyond, accuracy drops near the zeros. It is the lanes' sine (LaneKernels.h) on one
//   value, so lanes::sines gives the same bits for blocks;
// - cos(2π·c) of turns c for the phaser's filter retuning, four values at a time in
//   SSE2 registers, within two ulps of the exact value.
namespace fasttrig
{
// One sine, bit for bit as lanes::sines gives it.
float sin (float x) noexcept;

#if QUILLFEN_FASTTRIG_SSE2
namespace detail
{
    // cos(2π·c) of four floats: c = n/4 + t with |t| <= 1/8, where t is exact in
    // float; the quadrant n picks the sine or the cosine kernel and the sign.
    QUILLFEN_FASTTRIG_INLINE __m128 cosOfTurns4 (__m128 c) noexcept
    {
        const __m128i n = _mm_cvtps_epi32 (_mm_mul_ps (c, _mm_set1_ps (4.0f)));
        const __m128 t = _mm_sub_ps (c, _mm_mul_ps (_mm_cvtepi32_ps (n), _mm_set1_ps (0.25f)));
        const __m128 tt = _mm_mul_ps (t, t);

        // Taylor series of sin(2πt) and cos(2πt) to t^9 and t^10.
        __m128 sine = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (42.0586939f), tt), _mm_set1_ps (-76.7058598f));
        sine = _mm_add_ps (_mm_mul_ps (sine, tt), _mm_set1_ps (81.6052493f));
        sine = _mm_add_ps (_mm_mul_ps (sine, tt), _mm_set1_ps (-41.3417022f));
        sine = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (sine, tt), _mm_set1_ps (6.28318531f)), t);

        __m128 cosine = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (-26.4262568f), tt), _mm_set1_ps (60.2446414f));
        cosine = _mm_add_ps (_mm_mul_ps (cosine, tt), _mm_set1_ps (-85.4568172f));
        cosine = _mm_add_ps (_mm_mul_ps (cosine, tt), _mm_set1_ps (64.9393940f));
        cosine = _mm_add_ps (_mm_mul_ps (cosine, tt), _mm_set1_ps (-19.7392088f));
        cosine = _mm_add_ps (_mm_mul_ps (cosine, tt), _mm_set1_ps (1.0f));

        const __m128i one = _mm_set1_epi32 (1), two = _mm_set1_epi32 (2);
        const __m128 odd = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (n, one), one));
        const __m128 negative = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (_mm_add_epi32 (n, one), two), 30));
        const __m128 chosen = _mm_or_ps (_mm_and_ps (odd, sine), _mm_andnot_ps (odd, cosine));
        return _mm_xor_ps (chosen, negative);
    }
} // namespace detail
#endif

// cos(2π·turns[k]·scale) for k < n, with the product rounded to float first. The
// arrays hold whole groups of four, so that the group holding the last value is read
// and written whole.
template <std::size_t size>
void cosOfScaledTurns (const float (&turns)[size], float scale, float (&out)[size], int n) noexcept
{
    static_assert (size % 4 == 0, "the arrays hold whole groups of four");
    n = n < (int) size ? n : (int) size;
#if QUILLFEN_FASTTRIG_SSE2
    const __m128 s = _mm_set1_ps (scale);
    for (int k = 0; k < n; k += 4)
        _mm_storeu_ps (out + k, detail::cosOfTurns4 (_mm_mul_ps (_mm_loadu_ps (turns + k), s)));
#else
    for (int k = 0; k < n; ++k)
        out[k] = (float) std::cos (6.283185307179586 * (double) (turns[k] * scale));
#endif
}
} // namespace fasttrig
