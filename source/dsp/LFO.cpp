/*
 * Steps a phase through 0..2π and turns it into waveform samples, one at a time or, for a lone
 * sine, a block at a time. A sample mixes up to four waveforms: the main and the blend type, each
 * with the type it is fading from. They share one phase, and evaluating a generated type advances
 * it, so getNextOutSample steps the phase back before every further evaluation. setWaveMorph
 * starts the fades; getNextOutSample runs them and crossFade ends them. The slew and pulse edge
 * widths are measured in phase steps, so setFrequency derives them anew.
 */
#include "dsp/LFO.h"

#include "dsp/FastTrig.h"
#include "dsp/Lanes.h"

#include <cassert>
#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;
constexpr float halfPi = 1.5707964f;
constexpr float unitScale = 2.3283064365386963e-10f; // 2^-32

// Every sine of the LFO, whether rendered ahead or asked for, comes from here.
float sineAt (float p) noexcept
{
    return fasttrig::sin (p);
}

bool hasGenerator (int type) noexcept
{
    return type >= LFO::sine && type <= LFO::symmetricPulse && type != LFO::silentA && type != LFO::silentB;
}

// The least float above 2π: a float exceeds 2π exactly when it reaches this.
constexpr float aboveTwoPi = 6.2831855f;
static_assert ((double) aboveTwoPi > twoPi && (double) 6.2831850f < twoPi, "no float lies between");

// p brought below 2π by whole turns; a phase that stepped past 2π wraps here.
float wrappedBelowTwoPi (float p) noexcept
{
    // Subtracts in double and rounds once, so 6.5 becomes about 0.2168. A step longer than a whole
    // turn takes several rounds.
    while (p >= aboveTwoPi)
        p = (float) ((double) p - twoPi);
    return p;
}

// One phase step of p, kept within 0..2π; true when it wrapped past 2π.
bool stepPhase (float& p, float increment) noexcept
{
    p += increment;
    const bool wrapped = p >= aboveTwoPi;
    p = wrappedBelowTwoPi (p);

    // The increment is not negative, but setPhase keeps the sign of its argument, so a phase can
    // start below 0.
    while (p < 0.0f)
        p = (float) ((double) p + twoPi);

    return wrapped;
}
} // namespace

LFO::LFO (float pulseWidthToUse)
    : pulseWidth (pulseWidthToUse)
{
    // The output is x minus the previous x plus 0.992 times the previous output: a held 1 gives 1,
    // 0.992, 0.984 and so on. This call also activates the section, which would otherwise pass the
    // pulse unchanged.
    dcBlocker.setCoefficients ({ 1.0f, -1.0f, 0.0f, -0.992f, 0.0f });
}

bool LFO::advancePhase() noexcept
{
    return stepPhase (phase, phaseIncrement);
}

void LFO::stepPhaseBack() noexcept
{
    // Undoes one advancePhase, so the next evaluation lands on the same point. If that step had
    // wrapped, the repeat wraps too: with an increment of 0.1, phase 0.05 goes back to about 6.233
    // and then forward to 0.05 again. Random types thus see the wrap in each evaluation.
    phase -= phaseIncrement;

    if (phase < 0.0f)
        phase = (float) ((double) phase + twoPi);
}

float LFO::drawUnit() noexcept
{
    // The largest 32-bit draws round up to 2^32 as floats, so the result can be exactly 1.
    return (float) generator() * unitScale;
}

//==============================================================================
float LFO::getNextOutSample() noexcept
{
    // A stopped oscillator returns before any tick, so its phase and fades stand still.
    if (frequency <= 0.0f)
        return 0.0f;

    // The sine, the usual main waveform, skips the waveform switch.
    if (mainWaveOnly())
    {
        if (waveType != sine)
            return getNextOutSample4Type (waveType);
        advancePhase();
        return sineAt (phase);
    }

    auto a = getNextOutSample4Type (waveType);
    // Ticked even without a blend type, so the weight keeps moving toward its target meanwhile.
    const auto m = blendMix.tick();

    if (typeFade.target > 0.0f)
    {
        stepPhaseBack();
        a = crossFade (typeFade, fadeFromType, a);
    }

    if (blendType < 0)
        return a;

    stepPhaseBack();
    auto b = getNextOutSample4Type (blendType);

    // A blend that came from none has no outgoing waveform: it enters at once, and its ramp is not
    // ticked.
    if (blendFadeFromType >= 0 && blendTypeFade.target > 0.0f)
    {
        stepPhaseBack();
        b = crossFade (blendTypeFade, blendFadeFromType, b);
    }

    return a * (1.0f - m) + b * m;
}

void LFO::render (float* out, int n) noexcept
{
    // A lone sine needs neither the checks nor the call per sample: the phases
    // first, then their sines.
    if (rendersLoneSine())
    {
        // A group of one LFO. out first receives the phases and is then overwritten with their
        // sines, so no scratch buffer is needed.
        LFO* self = this;
        stepLoneSinePhases (&self, &out, 1, n);
        lanes::sines (out, out, n);
        return;
    }

    for (int i = 0; i < n; ++i)
        out[i] = getNextOutSample();
}

// The phases of up to four LFOs advance side by side, one lane each, so that their
// chains of additions overlap; each lane adds and wraps as stepPhase does.
void LFO::stepLoneSinePhases (LFO* const* lfos, float* const* phases, int count, int n) noexcept
{
    // Only the wrap past 2π is handled here, so each LFO must satisfy rendersLoneSine, which
    // excludes negative phases and increments.
    assert (count >= 1 && count <= 4);
#if QUILLFEN_FASTTRIG_SSE2
    // Lanes beyond count repeat the first LFO and write its phases once more.
    alignas (16) float start[4], increments[4];
    float* out[4];
    for (int k = 0; k < 4; ++k)
    {
        const int from = k < count ? k : 0;
        start[k] = lfos[from]->phase;
        increments[k] = lfos[from]->phaseIncrement;
        out[k] = phases[from];
    }

    __m128 p = _mm_load_ps (start);
    const __m128 increment = _mm_load_ps (increments);
    const __m128 above = _mm_set1_ps (aboveTwoPi);
    for (int i = 0; i < n; ++i)
    {
        p = _mm_add_ps (p, increment);
        // Wraps are rare, so the lanes go through memory only when one has reached the limit.
        // wrappedBelowTwoPi leaves the others as they are and keeps the scalar rounding.
        if (_mm_movemask_ps (_mm_cmpge_ps (p, above)) != 0)
        {
            _mm_store_ps (start, p);
            for (auto& lane : start)
                lane = wrappedBelowTwoPi (lane);
            p = _mm_load_ps (start);
        }
        _mm_store_ss (out[0] + i, p);
        _mm_store_ss (out[1] + i, _mm_shuffle_ps (p, p, _MM_SHUFFLE (1, 1, 1, 1)));
        _mm_store_ss (out[2] + i, _mm_shuffle_ps (p, p, _MM_SHUFFLE (2, 2, 2, 2)));
        _mm_store_ss (out[3] + i, _mm_shuffle_ps (p, p, _MM_SHUFFLE (3, 3, 3, 3)));
    }

    _mm_store_ps (start, p);
    for (int k = 0; k < count; ++k)
        lfos[k]->phase = start[k];
#else
    for (int k = 0; k < count; ++k)
    {
        float p = lfos[k]->phase;
        for (int i = 0; i < n; ++i)
            phases[k][i] = p = wrappedBelowTwoPi (p + lfos[k]->phaseIncrement);
        lfos[k]->phase = p;
    }
#endif
}

// Evaluates the outgoing type at the phase just used and mixes it out; the
// fade is cleared when it arrives so a new type change can start.
float LFO::crossFade (LinearRamp& fade, int fromType, float to) noexcept
{
    // This advances the phase again; the caller must have stepped it back first.
    const auto from = getNextOutSample4Type (fromType);
    const auto v = fade.tick();

    // A target of 0 is what marks "no fade" for getNextOutSample, mainWaveOnly and setWaveMorph.
    // The mix below still uses v, so the last sample is entirely the new type.
    if (v >= 1.0f)
        fade.target = fade.value = fade.step = 0.0f;

    return from * (1.0f - v) + to * v;
}

float LFO::getNextOutSample4Type (int type) noexcept
{
    if (frequency <= 0.0f || ! hasGenerator (type))
        return 0.0f;

    const auto wrapped = advancePhase();

    switch (type)
    {
        case sine:             return sineAt (phase);
        case square:           return (double) phase < pi ? 1.0f : -1.0f;
        case slewSquare:       return getNextSquarewaveSlewRateLimitedOutSample();
        case sawDown:          return getNextSawDownOutSample();
        case sawUp:            return getNextSawUpOutSample();
        case pulse:            return getNextPulseOutSample();
        case noise:            return getNextNoiseOutSample();
        case triangle:         return getNextTriangleOutSample();
        case randomSlewSquare: return getNextRandomSquarewaveSlewRateLimitedOutSample (wrapped);
        case randomStep:       return getNextRandomOutSample (wrapped);
        case symmetricPulse:   return getNextSymetricPulseOutSample();
        default:               return 0.0f;
    }
}

//==============================================================================
float LFO::getNextSquarewaveSlewRateLimitedOutSample() const noexcept
{
    // Each half cycle is a trapezoid: up from 0 over w, level, then back to 0 over the last w.
    // With w = 0.5, q = 0.25 gives half the level. The full swing between +1 and -1 therefore
    // takes 2w.
    const auto firstHalf = (double) phase <= pi;
    const auto level = firstHalf ? 1.0f : -1.0f;
    const auto q = firstHalf ? phase : (float) ((double) phase - pi);
    const auto w = slewWidth;

    if (q < w)
        return level * q / w;

    if ((double) q <= pi - (double) w)
        return level;

    return (float) (pi - (double) q) * level / w;
}

float LFO::getNextSawDownOutSample() const noexcept
{
    // Climbs from -1 to 1 over w, then falls back to -1 over the rest of the cycle, so the ends
    // meet.
    const auto w = slewWidth;

    if (phase < w)
        return 2.0f * phase / w - 1.0f;

    return 1.0f - 2.0f * (phase - w) / ((float) twoPi - w);
}

float LFO::getNextSawUpOutSample() const noexcept
{
    const auto w = slewWidth;
    const auto d = (float) twoPi - w;

    if (phase < d)
        return 2.0f * phase / d - 1.0f;

    return 1.0f - 2.0f * (phase - d) / w;
}

float LFO::getNextTriangleOutSample() const noexcept
{
    // Runs in step with the sine: 0 at phase 0, 1 at π/2, -1 at 3π/2.
    const auto firstHalf = (double) phase <= pi;
    const auto level = firstHalf ? 1.0f : -1.0f;
    const auto q = firstHalf ? phase : (float) ((double) phase - pi);

    if (q < halfPi)
        return level * q / halfPi;

    return level * ((float) pi - q) / halfPi;
}

float LFO::getNextPulseOutSample() noexcept
{
    const auto p = phase;
    // The output is positive up to W and negative after it, crossing 0 at W and at the cycle's
    // ends. A pulseWidth of 0.1 gives W of about 0.628. The 0.1 edges below stand in when no rise
    // width is set, which also avoids dividing by 0.
    const auto W = pulseWidth * (float) twoPi;
    const auto r = riseWidth > 0.0f ? riseWidth : 0.1f;
    const auto f = riseWidth > 0.0f ? fallWidth : 0.1f;

    float x;

    if (p < r)
        x = p / r;
    else if (p <= W - r)
        x = 1.0f;
    else if (p <= W)
        x = (W - p) / r;
    else if (p <= W + f)
        x = -(p - W) / f;
    else if (p <= (float) twoPi - f)
        x = -1.0f;
    else
        x = -((float) twoPi - p) / f;

    // The fixed DC blocker makes the pulse drift toward 0 between its edges.
    return dcBlocker.processFirstOrder (x);
}

float LFO::getNextSymetricPulseOutSample() const noexcept
{
    const auto firstHalf = (double) phase <= pi;
    const auto level = firstHalf ? 1.0f : -1.0f;
    const auto q = firstHalf ? phase : (float) ((double) phase - pi);
    // The small term keeps the divisions by e defined when the slew or pulse width is 0. Each half
    // cycle holds one pulse over its first pulseWidth share, positive then negative, and 0 for the
    // remainder.
    const auto e = slewWidth * pulseWidth + 1e-9f;
    const auto W = pulseWidth * (float) pi;

    if (q < e)
        return level * q / e;

    if (q <= W - e)
        return level;

    if (q <= W)
        return (W - q) * level / e;

    return 0.0f;
}

float LFO::getNextNoiseOutSample() noexcept
{
    return (float) generator() * 2.0f * unitScale - 1.0f;
}

float LFO::getNextRandomOutSample (bool wrapped) noexcept
{
    // One level per cycle in -1..1, so a draw of 0.75 holds 0.5; it is 0 until the first wrap.
    if (wrapped)
        heldRandom = (drawUnit() - 0.5f) * 2.0f;

    return heldRandom;
}

float LFO::getNextRandomSquarewaveSlewRateLimitedOutSample (bool wrapped) noexcept
{
    if (wrapped)
    {
        const auto newLevel = drawUnit() > 0.5f ? 1 : -1;

        // Only a changed level restarts the glide; drawing the same one again holds the output
        // flat across the wrap.
        if (newLevel != randomLevel)
            randomProgress = 0.0f;

        randomLevel = newLevel;
    }

    const auto level = (float) randomLevel;
    const auto w = slewWidth;

    if (randomProgress < w)
    {
        // The glide runs from the old level to the new one as the phase covers 0..w: rising to +1
        // with w = 0.4, phase 0.1 gives -0.5. Storing w at the end keeps this branch closed until
        // the next change.
        randomProgress = phase < w ? phase : w;
        return -level * (1.0f - 2.0f * randomProgress / w);
    }

    return level;
}

//==============================================================================
void LFO::setFrequency (float hz, float newSampleRate) noexcept
{
    // An infinite phase step would never wrap: such a call is ignored.
    if (! (newSampleRate > 0.0f) || ! std::isfinite (hz))
        return;

    frequency = hz;
    sampleRate = newSampleRate;
    // 2 Hz at 48000 gives about 0.000262 per sample. The 1 for a stopped oscillator keeps the
    // division in updateSlewWidth defined.
    phaseIncrement = hz > 0.0f ? (float) ((double) hz * twoPi / (double) newSampleRate) : 1.0f;
    updateSlewWidth();
}

void LFO::setSlewAmount (float amount) noexcept
{
    slewAmount = amount;
    updateSlewWidth();
}

// The slew is at least 1.65 samples of phase, and at most a quarter cycle.
void LFO::updateSlewWidth() noexcept
{
    constexpr double minimumSamples = 0.5 * (double) edgeFactor + 1.1;
    const auto increment = (double) phaseIncrement;
    auto w = (double) slewAmount * pi * 0.5;

    // Truncation makes the limit bite below two whole samples: a slew of 1.9 samples becomes 1.65,
    // one of 2 stays.
    if (std::trunc (w / increment) <= minimumSamples)
        w = minimumSamples * increment;

    slewWidth = (float) w;

    // Pulse edges last 2.2 samples and are refreshed only while pulse is the main type.
    if (waveType == pulse)
        riseWidth = fallWidth = (edgeFactor + 1.1f) * phaseIncrement;
}

void LFO::setWaveMorph (int newType, int newBlend, float fraction) noexcept
{
    if (newType != waveType && typeFade.target <= 0.0f)
    {
        fadeFromType = waveType;

        if (typeFade.target != 1.0f)
            typeFade.setTarget (1.0f);

        waveType = newType;
    }

    // A change is taken when no blend fade runs, or when the running one has no outgoing or no
    // current waveform to finish.
    if (newBlend != blendType
        && (blendTypeFade.target <= 0.0f || blendFadeFromType < 0 || blendType < 0))
    {
        // After a change from none the target is still 1 with the ramp unticked, so that ramp
        // serves the next change.
        if (blendTypeFade.target != 1.0f)
            blendTypeFade.setTarget (1.0f);

        blendFadeFromType = blendType;
        blendType = newBlend;
    }

    // Repeating the same weight in each call leaves a running ramp undisturbed.
    if (fraction != blendMix.target)
        blendMix.setTarget (fraction);
}
