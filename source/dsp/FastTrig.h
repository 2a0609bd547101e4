#pragma once

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #include <xmmintrin.h>
    #define QUILLFEN_FASTTRIG_SSE2 1
#endif

// Double-precision cosine for the per-sample filter retuning: within about one
// ulp of std::cos, inlined and without the library's slow paths. Arguments of
// magnitude 1e5 or more (and NaN, infinity) go to std::cos.
// Single-precision sine for the LFOs: four at a time, within two ulps of std::sin
// over -2π..2π, the LFO phases; beyond, accuracy drops near the zeros.
namespace fasttrig
{
namespace detail
{
    constexpr double invPio2 = 6.36619772367581382433e-01;
    constexpr double pio2High = 1.57079632673412561417e+00;
    constexpr double pio2Low = 6.07710050650619224932e-11;
    constexpr double pio2Mid = 6.07710050630396597660e-11;
    constexpr double pio2MidTail = 2.02226624879595063154e-21;
    constexpr double toNearest = 6755399441055744.0; // 1.5·2^52 rounds to an integer
    constexpr double largeArgument = 1e5;
    constexpr double nearZero = 0x1p-20;

    // The polynomial kernels on |x| <= π/4 of the classic fdlibm routines, for a
    // double or for a pair of them.
    template <typename Real>
    Real kernelSin (Real x) noexcept
    {
        constexpr double s1 = -1.66666666666666324348e-01, s2 = 8.33333333332248946124e-03,
                         s3 = -1.98412698298579493134e-04, s4 = 2.75573137070700676789e-06,
                         s5 = -2.50507602534068634195e-08, s6 = 1.58969099521155010221e-10;
        const Real z = x * x;
        const Real r = s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)));
        return x + z * x * (s1 + z * r);
    }

    template <typename Real>
    Real kernelCos (Real x) noexcept
    {
        constexpr double c1 = 4.16666666666666019037e-02, c2 = -1.38888888888741095749e-03,
                         c3 = 2.48015872894767294178e-05, c4 = -2.75573143513906633035e-07,
                         c5 = 2.08757232129817482790e-09, c6 = -1.13596475577881948265e-11;
        const Real z = x * x;
        const Real w = z * z;
        const Real r = z * (c1 + z * (c2 + z * c3)) + w * w * (c4 + z * (c5 + z * c6));
        const Real hz = 0.5 * z;
        const Real v = 1.0 - hz;
        // 1 - z/2 loses bits; the lost part is added back separately.
        return v + (((1.0 - v) - hz) + z * r);
    }

#if QUILLFEN_FASTTRIG_SSE2
    // Two doubles in one register with the arithmetic the kernels use.
    struct Pair
    {
        __m128d v;
        Pair (__m128d value) noexcept : v (value) {}
        Pair (double value) noexcept : v (_mm_set1_pd (value)) {}
        friend Pair operator+ (Pair p, Pair q) noexcept { return _mm_add_pd (p.v, q.v); }
        friend Pair operator- (Pair p, Pair q) noexcept { return _mm_sub_pd (p.v, q.v); }
        friend Pair operator* (Pair p, Pair q) noexcept { return _mm_mul_pd (p.v, q.v); }
    };
#endif
} // namespace detail

inline double cos (double x) noexcept
{
    using namespace detail;
    if (! (std::abs (x) < largeArgument))
        return std::cos (x);

    // x = n·π/2 + r with π/2 in parts of 33 bits, so that n times a part is exact.
    const double fn = (x * invPio2 + toNearest) - toNearest;
    const int n = (int) fn;
    const double high = x - fn * pio2High;
    double r = high - fn * pio2Low;

    // Near a zero of the result the rounding of fn·pio2Low would dominate it.
    if (std::abs (r) < nearZero)
        r = (high - fn * pio2Mid) - fn * pio2MidTail;

    switch (n & 3)
    {
        case 0:  return detail::kernelCos (r);
        case 1:  return -detail::kernelSin (r);
        case 2:  return -detail::kernelCos (r);
        default: return detail::kernelSin (r);
    }
}

// cos of a and of b, bit for bit as two calls of cos, two lanes at a time where SSE2
// is there. Lanes that need the library or the finer reduction take the scalar path.
inline void cos2 (double a, double b, double& cosA, double& cosB) noexcept
{
#if QUILLFEN_FASTTRIG_SSE2
    using namespace detail;
    const Pair x = _mm_set_pd (b, a);
    const Pair biased = x * invPio2 + toNearest;
    const Pair fn = biased - toNearest;
    const Pair r = (x - fn * pio2High) - fn * pio2Low;

    // Both lanes in range (false for NaN) and neither near a zero of the result.
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d inRange = _mm_and_pd (_mm_cmplt_pd (_mm_and_pd (x.v, absMask), _mm_set1_pd (largeArgument)),
                                        _mm_cmpge_pd (_mm_and_pd (r.v, absMask), _mm_set1_pd (nearZero)));
    if (_mm_movemask_pd (inRange) != 3)
    {
        cosA = cos (a);
        cosB = cos (b);
        return;
    }

    const __m128d sine = kernelSin (r).v;
    const __m128d cosine = kernelCos (r).v;

    // The low bits of the biased sum hold n: odd quadrants take the sine, and
    // quadrants 1 and 2 the negative.
    const __m128i n = _mm_shuffle_epi32 (_mm_castpd_si128 (biased.v), _MM_SHUFFLE (2, 2, 0, 0));
    const __m128i one = _mm_set1_epi32 (1), two = _mm_set1_epi32 (2);
    const __m128d odd = _mm_castsi128_pd (_mm_cmpeq_epi32 (_mm_and_si128 (n, one), one));
    const __m128d negative = _mm_castsi128_pd (_mm_cmpeq_epi32 (_mm_and_si128 (_mm_add_epi32 (n, one), two), two));
    const __m128d chosen = _mm_or_pd (_mm_and_pd (odd, sine), _mm_andnot_pd (odd, cosine));
    const __m128d result = _mm_xor_pd (chosen, _mm_and_pd (negative, _mm_set1_pd (-0.0)));

    cosA = _mm_cvtsd_f64 (result);
    cosB = _mm_cvtsd_f64 (_mm_unpackhi_pd (result, result));
#else
    cosA = cos (a);
    cosB = cos (b);
#endif
}
#if QUILLFEN_FASTTRIG_SSE2
namespace detail
{
    // sin of four floats: x = j·π/4 + z with j even and |z| <= π/4, π/4 in three parts
    // so that j times the first two is exact; bit 1 of j picks the cosine kernel and
    // bit 2 the sign.
    inline __m128 sin4 (__m128 x) noexcept
    {
        const __m128 signBit = _mm_set1_ps (-0.0f);
        const __m128 absX = _mm_andnot_ps (signBit, x);

        const __m128i one = _mm_set1_epi32 (1), two = _mm_set1_epi32 (2), four = _mm_set1_epi32 (4);
        __m128i j = _mm_cvttps_epi32 (_mm_mul_ps (absX, _mm_set1_ps (1.27323954473516f)));
        j = _mm_andnot_si128 (one, _mm_add_epi32 (j, one));
        const __m128 y = _mm_cvtepi32_ps (j);

        const __m128 sign = _mm_xor_ps (_mm_and_ps (x, signBit),
                                        _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (j, four), 29)));
        const __m128 useCosine = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (j, two), two));

        __m128 z = _mm_sub_ps (absX, _mm_mul_ps (y, _mm_set1_ps (0.78515625f)));
        z = _mm_sub_ps (z, _mm_mul_ps (y, _mm_set1_ps (2.4187564849853515625e-4f)));
        z = _mm_sub_ps (z, _mm_mul_ps (y, _mm_set1_ps (3.77489497744594108e-8f)));
        const __m128 zz = _mm_mul_ps (z, z);

        __m128 cosine = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (2.443315711809948e-5f), zz), _mm_set1_ps (-1.388731625493765e-3f));
        cosine = _mm_add_ps (_mm_mul_ps (cosine, zz), _mm_set1_ps (4.166664568298827e-2f));
        cosine = _mm_mul_ps (_mm_mul_ps (cosine, zz), zz);
        cosine = _mm_add_ps (_mm_sub_ps (cosine, _mm_mul_ps (zz, _mm_set1_ps (0.5f))), _mm_set1_ps (1.0f));

        __m128 sine = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (-1.9515295891e-4f), zz), _mm_set1_ps (8.3321608736e-3f));
        sine = _mm_add_ps (_mm_mul_ps (sine, zz), _mm_set1_ps (-1.6666654611e-1f));
        sine = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (sine, zz), z), z);

        const __m128 chosen = _mm_or_ps (_mm_and_ps (useCosine, cosine), _mm_andnot_ps (useCosine, sine));
        return _mm_xor_ps (chosen, sign);
    }
} // namespace detail
#endif

// One sine, bit for bit as sinBlock gives it.
inline float sin (float x) noexcept
{
#if QUILLFEN_FASTTRIG_SSE2
    return _mm_cvtss_f32 (detail::sin4 (_mm_set_ss (x)));
#else
    return std::sin (x);
#endif
}

// The sines of n floats; in and out may be the same array.
inline void sinBlock (const float* in, float* out, int n) noexcept
{
    int i = 0;
#if QUILLFEN_FASTTRIG_SSE2
    for (; i + 3 < n; i += 4)
        _mm_storeu_ps (out + i, detail::sin4 (_mm_loadu_ps (in + i)));
#endif
    for (; i < n; ++i)
        out[i] = sin (in[i]);
}
} // namespace fasttrig
