#pragma once

#include <cmath>

// Double-precision cosine for the per-sample filter retuning: within about one
// ulp of std::cos, inlined and without the library's slow paths. Arguments of
// magnitude 1e5 or more (and NaN, infinity) go to std::cos.
namespace fasttrig
{
namespace detail
{
    // The polynomial kernels on |x| <= π/4 of the classic fdlibm routines.
    inline double kernelSin (double x) noexcept
    {
        constexpr double s1 = -1.66666666666666324348e-01, s2 = 8.33333333332248946124e-03,
                         s3 = -1.98412698298579493134e-04, s4 = 2.75573137070700676789e-06,
                         s5 = -2.50507602534068634195e-08, s6 = 1.58969099521155010221e-10;
        const double z = x * x;
        const double r = s2 + z * (s3 + z * (s4 + z * (s5 + z * s6)));
        return x + z * x * (s1 + z * r);
    }

    inline double kernelCos (double x) noexcept
    {
        constexpr double c1 = 4.16666666666666019037e-02, c2 = -1.38888888888741095749e-03,
                         c3 = 2.48015872894767294178e-05, c4 = -2.75573143513906633035e-07,
                         c5 = 2.08757232129817482790e-09, c6 = -1.13596475577881948265e-11;
        const double z = x * x;
        const double w = z * z;
        const double r = z * (c1 + z * (c2 + z * c3)) + w * w * (c4 + z * (c5 + z * c6));
        const double hz = 0.5 * z;
        const double v = 1.0 - hz;
        // 1 - z/2 loses bits; the lost part is added back separately.
        return v + (((1.0 - v) - hz) + z * r);
    }
} // namespace detail

inline double cos (double x) noexcept
{
    if (! (std::abs (x) < 1e5))
        return std::cos (x);

    // x = n·π/2 + r with π/2 in parts of 33 bits, so that n times a part is exact.
    constexpr double invPio2 = 6.36619772367581382433e-01;
    constexpr double pio2High = 1.57079632673412561417e+00;
    constexpr double pio2Low = 6.07710050650619224932e-11;
    constexpr double pio2Mid = 6.07710050630396597660e-11;
    constexpr double pio2MidTail = 2.02226624879595063154e-21;
    constexpr double toNearest = 6755399441055744.0; // 1.5·2^52 rounds to an integer
    const double fn = (x * invPio2 + toNearest) - toNearest;
    const int n = (int) fn;
    const double high = x - fn * pio2High;
    double r = high - fn * pio2Low;

    // Near a zero of the result the rounding of fn·pio2Low would dominate it.
    if (std::abs (r) < 0x1p-20)
        r = (high - fn * pio2Mid) - fn * pio2MidTail;

    switch (n & 3)
    {
        case 0:  return detail::kernelCos (r);
        case 1:  return -detail::kernelSin (r);
        case 2:  return -detail::kernelCos (r);
        default: return detail::kernelSin (r);
    }
}
} // namespace fasttrig
