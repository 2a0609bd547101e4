/*
 * Designs filter coefficients in double precision, rounds them to float and passes them to glides
 * that move a running filter there in equal steps. Frequencies are fractions of the sample rate.
 */
#include "dsp/Filters.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double sqrt2 = 1.4142135623730951;

constexpr float minDesignFrequency = 0.00125f;
constexpr float maxDesignFrequency = 0.45f;
constexpr float minBandPassFrequency = 0.002f;
constexpr double minBandPassQ = 0.1;

// Keeps pi * f strictly between 0 and pi / 2, where the tangent is positive and finite and can be
// divided by.
float clampDesignFrequency (float f) noexcept
{
    if (f > maxDesignFrequency)
        return maxDesignFrequency;

    return f < minDesignFrequency ? minDesignFrequency : f;
}

FilterCoefficients toFloat (double b0, double b1, double b2, double a1, double a2) noexcept
{
    return { (float) b0, (float) b1, (float) b2, (float) a1, (float) a2 };
}
} // namespace

FilterCoefficients designButterworth (int type, float f)
{
    const auto t = std::tan (pi * (double) clampDesignFrequency (f));

    if (type == highPassType)
    {
        // At f = 0.25, t is 1 and n is 0.2929, which gives b = 0.2929, -0.5858, 0.2929, a1 = 0 and
        // a2 = 0.1716.
        const auto n = 1.0 / (1.0 + sqrt2 * t + t * t);
        return toFloat (n, -2.0 * n, n, 2.0 * n * (t * t - 1.0), n * (1.0 - sqrt2 * t + t * t));
    }

    // Every type other than highPassType gets the low-pass, whose gain at zero frequency is 1.
    const auto c = 1.0 / t;
    const auto n = 1.0 / (1.0 + sqrt2 * c + c * c);
    return toFloat (n, 2.0 * n, n, 2.0 * n * (1.0 - c * c), n * (1.0 - sqrt2 * c + c * c));
}

FilterCoefficients designBandPass (float f, float q)
{
    const auto clamped = clampDesignFrequency (f);
    // The floor keeps c / Q finite when q is zero or negative.
    const auto Q = std::max ((double) q, minBandPassQ);
    // The band-pass has a higher floor of its own: 0.001 is first raised to 0.00125 and then to
    // 0.002.
    const auto angle = pi * (double) (clamped < minBandPassFrequency ? minBandPassFrequency : clamped);
    const auto c = 1.0 / std::tan (angle);
    const auto n = 1.0 / (1.0 + c / Q + c * c);
    return toFloat ((c / Q) * n, 0.0, -(c / Q) * n, 2.0 * n * (1.0 - c * c), n * (1.0 - c / Q + c * c));
}

FilterCoefficients designIIR (int type, float f, float q)
{
    // These two types ignore q; all others become a band-pass.
    if (type == lowPassType || type == highPassType)
        return designButterworth (type, f);

    return designBandPass (f, q);
}

//==============================================================================
void RampedSection::glideTo (const FilterCoefficients& target) noexcept
{
    constexpr auto perSample = 1.0f / (float) rampLength;
    const auto& c = section.c;
    // The steps start from the coefficients as they stand, even in the middle of a glide, so a new
    // target causes no jump.
    delta[0] = (target.b0 - c.b0) * perSample;
    delta[1] = (target.b1 - c.b1) * perSample;
    delta[2] = (target.b2 - c.b2) * perSample;
    delta[3] = (target.a1 - c.a1) * perSample;
    delta[4] = (target.a2 - c.a2) * perSample;
    // A glide whose steps all round away leaves the coefficients as they are: it is skipped.
    rampCount = stepsChange() ? rampLength : 0;
    section.active = true;
}

bool RampedSection::stepsChange() const noexcept
{
    const auto& c = section.c;
    const float now[5] { c.b0, c.b1, c.b2, c.a1, c.a2 };
    for (int k = 0; k < 5; ++k)
    {
        const auto stepped = now[k] + delta[k];
        // The sum is rounded to float, so a step of 1e-9 on 1.0 changes nothing. The sign bit is
        // compared as well because -0.0 plus 0.0 gives 0.0, which compares equal but has different
        // bits.
        if (stepped != now[k] || std::signbit (stepped) != std::signbit (now[k]))
            return true;
    }
    return false;
}

//==============================================================================
allPassFilter::allPassFilter()
{
    setCoefficients();
}

void allPassFilter::reset() noexcept
{
    for (auto& stage : stages)
        stage.resetState();
}

void allPassFilter::setCoefficients() noexcept
{
    // Only the stages in use take the prototype, whereas reset clears the whole array.
    for (int i = 0; i < usedStages(); ++i)
        stages[i].setCoefficients (prototype);
}

//==============================================================================
void smooth_IIR_filter::setCutOff (int type, float f, float q) noexcept
{
    glide.glideTo (designIIR (type, f, q));
}

//==============================================================================
moog_4PoleFilter::moog_4PoleFilter()
{
    glide.glideTo (prototype);
}

FilterCoefficients moog_4PoleFilter::design (float f) noexcept
{
    // At f = 0.1, g is 0.52, so a is -0.52, b0 is 0.3692 and b1 is 0.1108. The division by 1.3
    // offsets b1 being 0.3 of b0, giving a gain of 1 at zero frequency. From about f = 0.2083
    // upward a stays 0 and the design no longer changes.
    const auto g = 1.0 - 4.8 * (double) f;
    const auto a = g >= 0.0 ? -g : 0.0;
    const auto b0 = (1.0 + a) / (double) 1.3f;
    return toFloat (b0, 0.3 * b0, 0.0, a, 0.0);
}

void moog_4PoleFilter::setCutoff (float f) noexcept
{
    // The distance is taken from the last cutoff designed for, not the last one asked for, so
    // small moves in one direction add up until they trigger a redesign.
    if (std::abs (f - lastCutoff) < redesignDistance)
        return;

    lastCutoff = f;
    prototype = design (f);
    glide.glideTo (prototype);
}

void moog_4PoleFilter::reset() noexcept
{
    // Only the signal memory is cleared; the coefficients and a glide under way stay.
    for (auto& s : states)
        s = 0.0f;
}
