#pragma once

#include <algorithm>
#include <cmath>

// The IIR filter family of the effects. Every filter is built from one
// second-order section in transposed direct form II and runs on the audio
// thread only, one sample at a time. Frequencies are normalised (Hz / sample rate).

// Feed-forward b0..b2 and feedback a1, a2 of one section.
struct FilterCoefficients
{
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

// Design ids of smooth_IIR_filter::setCutOff; any other id designs the band-pass.
enum IIRFilterType : int
{
    bandPassType = 1,
    lowPassType = 2,
    highPassType = 3
};

// Butterworth low-pass (lowPassType) or high-pass (highPassType, any other id
// gives the low-pass) with f limited to 0.00125..0.45.
FilterCoefficients designButterworth (int type, float f);

// Band-pass with a 0 dB peak; Q is at least 0.1 and the angle never below that of 0.002.
FilterCoefficients designBandPass (float f, float q);

// The design of smooth_IIR_filter::setCutOff for any type id.
FilterCoefficients designIIR (int type, float f, float q);

// The stage count a cascade runs: its setting, limited to the stages it holds.
constexpr int stagesInUse (int setting, int available) noexcept
{
    return setting < available ? setting : available;
}

// One second-order section. An inactive section passes its input unchanged.
struct FilterSection
{
    FilterCoefficients c;
    float s1 = 0.0f, s2 = 0.0f;
    bool active = false;

    // Takes new coefficients at once and activates the section.
    void setCoefficients (const FilterCoefficients& newCoefficients) noexcept
    {
        c = newCoefficients;
        active = true;
    }

    float process (float x) noexcept
    {
        if (! active)
            return x;

        const auto y = c.b0 * x + s1;
        s1 = flush (c.b1 * x - c.a1 * y + s2);
        s2 = flush (c.b2 * x - c.a2 * y);
        return y;
    }

    // First-order step that uses only b0, b1, a1 and s1.
    float processFirstOrder (float x) noexcept
    {
        if (! active)
            return x;

        const auto y = c.b0 * x + s1;
        s1 = flush (c.b1 * x - c.a1 * y);
        return y;
    }

    // process as an all-pass section with the coefficients { rho, b1, 1, b1, rho }, for
    // a section retuned at every sample: they are used, not stored.
    float processAllPass (float x, float rho, float b1) noexcept
    {
        const auto y = rho * x + s1;
        s1 = flush (b1 * x - b1 * y + s2);
        s2 = flush (x - rho * y); // b2 · x with b2 = 1, which is x exactly
        return y;
    }

    // n samples of process. It runs on a copy: the writes to out cannot alias the
    // copy, so its states and coefficients stay in registers.
    void processInto (const float* in, float* out, int n) noexcept
    {
        auto local = *this;
        for (int i = 0; i < n; ++i)
            out[i] = local.process (in[i]);
        s1 = local.s1;
        s2 = local.s2;
    }

    void resetState() noexcept { s1 = s2 = 0.0f; }

    // Small states are flushed so that silence decays to exact zeros.
    static float flush (float s) noexcept { return std::abs (s) <= 1e-8f ? 0.0f : s; }
};

// A section that glides to new coefficients over rampLength samples. It runs a
// plain section, whose coefficients it moves one step per sample while it glides.
struct RampedSection
{
    static constexpr int rampLength = 1024;

    FilterSection section; // the coefficients of the moment and the states
    int rampCount = 0;
    float delta[5] {};

    // Starts (or restarts, from the present coefficients) a glide to the target.
    void glideTo (const FilterCoefficients& target) noexcept;

    // Whether one step of the glide alters any coefficient's bits.
    bool stepsChange() const noexcept;

    // No glide running: the plain section gives the same output.
    bool rests() const noexcept { return rampCount <= 0; }

    float process (float x) noexcept
    {
        if (! section.active)
            return x;

        stepRamp();
        return section.process (x);
    }

    // n samples of process; a block without a glide runs the plain section's.
    void processInto (const float* in, float* out, int n) noexcept
    {
        if (rests())
        {
            section.processInto (in, out, n);
            return;
        }

        for (int i = 0; i < n; ++i)
            out[i] = process (in[i]);
    }

    float processFirstOrder (float x) noexcept
    {
        if (! section.active)
            return x;

        stepRamp();
        return section.processFirstOrder (x);
    }

    // One sample of the glide; process and processFirstOrder take it themselves.
    void stepRamp() noexcept
    {
        if (rampCount <= 0)
            return;

        auto& c = section.c;
        c.b0 += delta[0];
        c.b1 += delta[1];
        c.b2 += delta[2];
        c.a1 += delta[3];
        c.a2 += delta[4];
        --rampCount;
    }
};

// Cascade of up to 32 identical sections; the phaser's notches.
class allPassFilter
{
public:
    static constexpr int maxStages = 32;

    allPassFilter();

    // Clears the states of all sections; the coefficients stay.
    void reset() noexcept;

    // Copies `prototype` into the first nStages sections and activates them.
    void setCoefficients() noexcept;

    float process (float x) noexcept
    {
        for (int i = 0; i < usedStages(); ++i)
            x = stages[i].process (x);

        return x;
    }

    FilterCoefficients prototype { -0.5f, 1.0f, 0.0f, -0.5f, 0.0f };
    int nStages = 8;
    FilterSection stages[maxStages];

private:
    int usedStages() const noexcept { return stagesInUse (nStages, maxStages); }
};

// One ramped section with a designer; the wah's band-pass and high-pass.
class smooth_IIR_filter
{
public:
    // Designs for `type` at f and glides there over 1024 samples.
    void setCutOff (int type, float f, float q) noexcept;

    float process (float x) noexcept { return glide.process (x); }

    RampedSection glide;
};

// Four one-pole low-pass stages with unity gain at DC. The stages always glide
// together, so they share one coefficient set and its glide; each keeps its state.
class moog_4PoleFilter
{
public:
    static constexpr int maxStages = 8;

    moog_4PoleFilter();

    // A cut-off this far or further from the last design is redesigned.
    static constexpr float redesignDistance = 1e-5f;

    // The shared coefficients for cut-off f: b0, b1 and a1; b2 and a2 are 0.
    static FilterCoefficients design (float f) noexcept;

    // Redesigns only when f moved by redesignDistance or more since the last design.
    void setCutoff (float f) noexcept;

    float process (float x) noexcept
    {
        glide.stepRamp();
        const auto& c = glide.section.c;

        // The usual four stages unrolled.
        if (usedStages() == 4)
            return stage (c, stage (c, stage (c, stage (c, x, states[0]), states[1]), states[2]), states[3]);

        for (int i = 0; i < usedStages(); ++i)
            x = stage (c, x, states[i]);
        return x;
    }

    // One first-order stage; the stages share their coefficients.
    static float stage (const FilterCoefficients& c, float x, float& state) noexcept
    {
        const auto y = c.b0 * x + state;
        state = FilterSection::flush (c.b1 * x - c.a1 * y);
        return y;
    }

    // The usual four stages with their shared coefficients at rest, as a value that a
    // loop can keep in registers.
    struct RestingStages
    {
        FilterCoefficients c;
        float s[4];

        float process (float x) noexcept
        {
            for (auto& state : s)
                x = stage (c, x, state);
            return x;
        }
    };

    // No glide running and the usual four stages in use.
    bool rests() const noexcept { return glide.rests() && usedStages() == 4; }

    // The usual four stages, whose glides move b0, b1 and a1 only: b2 and a2 and their
    // steps are +0, as every design leaves them.
    bool glidesThreeCoefficients() const noexcept
    {
        const auto& c = glide.section.c;
        const auto positiveZero = [] (float x) { return x == 0.0f && ! std::signbit (x); };
        return usedStages() == 4 && positiveZero (c.b2) && positiveZero (c.a2) && positiveZero (glide.delta[2])
               && positiveZero (glide.delta[4]);
    }
    RestingStages restingStages() const noexcept
    {
        return { glide.section.c, { states[0], states[1], states[2], states[3] } };
    }
    void keepStates (const RestingStages& stages) noexcept { std::copy_n (stages.s, 4, states); }

    // n samples of process; at rest on local copies.
    void processInto (const float* in, float* out, int n) noexcept
    {
        if (! rests())
        {
            for (int i = 0; i < n; ++i)
                out[i] = process (in[i]);
            return;
        }

        auto stages = restingStages();
        for (int i = 0; i < n; ++i)
            out[i] = stages.process (in[i]);
        keepStates (stages);
    }

    // Clears the stage states; coefficients and glide stay.
    void reset() noexcept;

    FilterCoefficients prototype { 1.0f / 1.3f, 0.3f / 1.3f, 0.0f, 0.0f, 0.0f };
    RampedSection glide;          // the coefficients every stage uses
    float states[maxStages] {};   // s1 of each first-order stage
    float lastCutoff = 0.3f;
    int nStages = 4;

private:
    int usedStages() const noexcept { return stagesInUse (nStages, maxStages); }
};
