#pragma once

#include <cmath>
#include <functional>

// A per-sample process under test, with its own state.
using SampleProcess = std::function<float (float)>;

// Gain in dB of `process` for a sine at normalised frequency f, measured as an
// RMS ratio once the process (and any coefficient glide) has settled.
inline double gainDbAt (SampleProcess process, double f, int settle = 8192, int measure = 8192)
{
    constexpr double twoPi = 6.283185307179586;
    double inPower = 0.0, outPower = 0.0;

    for (int n = 0; n < settle + measure; ++n)
    {
        // A phase offset keeps a sine near Nyquist from sampling only its zeros.
        const auto x = (float) std::sin (twoPi * f * n + 0.3);
        const auto y = process (x);

        if (n >= settle)
        {
            inPower += (double) x * x;
            outPower += (double) y * y;
        }
    }

    return 10.0 * std::log10 (outPower / inPower);
}
