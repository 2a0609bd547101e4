#pragma once

#include <cmath>

#include "dsp/Filters.h"
#include "dsp/LinearRamp.h"

#include <random>

// Low-frequency oscillator with thirteen waveform ids, a morph toward a second
// waveform and 1024-sample cross-fades whenever either waveform changes.
// Audio thread only; nothing here allocates or locks.
class LFO
{
public:
    // Waveform ids; 5 and 8 are silent ids kept for the waveform lists.
    enum WaveType : int
    {
        sine = 0,
        square = 1,
        slewSquare = 2,
        sawDown = 3,
        sawUp = 4,
        silentA = 5,
        pulse = 6,
        noise = 7,
        silentB = 8,
        triangle = 9,
        randomSlewSquare = 10,
        randomStep = 11,
        symmetricPulse = 12
    };

    explicit LFO (float pulseWidthToUse = 0.1f);

    // Next sample with morph and cross-fades; 0 while the frequency is 0 or less.
    float getNextOutSample() noexcept;

    // The next n samples, as n calls of getNextOutSample would give them.
    void render (float* out, int n) noexcept;

    // Whether render takes the fast path of a lone sine: a sine alone, running, and
    // stepping up from a phase of 0 or above.
    bool rendersLoneSine() const noexcept { return isLoneSine() && phase >= 0.0f && phaseIncrement >= 0.0f; }

    // The phases of the next n samples of up to four LFOs that render lone sines,
    // stepped together into phases[k]; each LFO ends where n samples leave it.
    static void stepLoneSinePhases (LFO* const* lfos, float* const* phases, int count, int n) noexcept;

    // Advances the phase one step and evaluates `type` there; ids without a
    // generator (and a stopped oscillator) give 0 and leave the phase alone.
    float getNextOutSample4Type (int type) noexcept;

    // Called once per block; hz of 0 or less stops the oscillator.
    void setFrequency (float hz, float sampleRate) noexcept;

    // 0..1; called once per block after setFrequency.
    void setSlewAmount (float amount) noexcept;

    // Main type, blend type (-1 for none) and blend weight. A main or blend type
    // change waits while its cross-fade runs; the owner repeats the call.
    void setWaveMorph (int newType, int newBlend, float fraction) noexcept;

    void resetPhase() noexcept { phase = 0.0f; }
    void setPhase (float newPhase) noexcept { phase = std::isfinite (newPhase) ? (float) std::fmod ((double) newPhase, 6.283185307179586) : 0.0f; }

    float getPhase() const noexcept { return phase; }
    float getPhaseIncrement() const noexcept { return phaseIncrement; }
    float getSlewWidth() const noexcept { return slewWidth; }
    int getWaveType() const noexcept { return waveType; }
    int getBlendType() const noexcept { return blendType; }

private:
    // No blend, no fade and no mix in motion: the main waveform is the whole output.
    bool mainWaveOnly() const noexcept
    {
        return blendType < 0 && typeFade.target <= 0.0f && blendMix.step == 0.0f;
    }

    bool isLoneSine() const noexcept { return frequency > 0.0f && waveType == sine && mainWaveOnly(); }

    // Returns true when the step wrapped past 2π (the moment random types draw).
    bool advancePhase() noexcept;
    void stepPhaseBack() noexcept;
    void updateSlewWidth() noexcept;
    float crossFade (LinearRamp& fade, int fromType, float to) noexcept;
    float drawUnit() noexcept;

    float getNextSquarewaveSlewRateLimitedOutSample() const noexcept;
    float getNextSawDownOutSample() const noexcept;
    float getNextSawUpOutSample() const noexcept;
    float getNextTriangleOutSample() const noexcept;
    float getNextPulseOutSample() noexcept;
    float getNextSymetricPulseOutSample() const noexcept;
    float getNextNoiseOutSample() noexcept;
    float getNextRandomOutSample (bool wrapped) noexcept;
    float getNextRandomSquarewaveSlewRateLimitedOutSample (bool wrapped) noexcept;

    static LinearRamp makeFade() noexcept { return { 0.0f, 0.0f, 0.0f, 1024 }; }

    float frequency = -1.0f;
    float sampleRate = 48000.0f;
    float phaseIncrement = 1.0f;
    float phase = 0.0f;
    int waveType = sine;
    int blendType = -1;
    int fadeFromType = -1;
    int blendFadeFromType = -1;
    LinearRamp typeFade = makeFade();
    LinearRamp blendTypeFade = makeFade();
    LinearRamp blendMix = makeFade();
    float slewAmount = 0.0f;
    float slewWidth = 0.0f;
    float pulseWidth;
    int randomLevel = 1;
    float randomProgress = 10.0f;
    float heldRandom = 0.0f;
    float riseWidth = 0.1f;
    float fallWidth = 0.1f;
    static constexpr float edgeFactor = 1.1f;
    FilterSection dcBlocker;
    std::mt19937 generator { 5489u };
};
