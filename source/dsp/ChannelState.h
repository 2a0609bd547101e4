#pragma once

#include "dsp/Filters.h"
#include "dsp/LFO.h"
#include "dsp/LfoTrack.h"
#include "dsp/LevelDetectors.h"
#include "dsp/LinearRamp.h"
#include "dsp/QuillAudio.h"
#include "params/EffectParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <vector>

// Cross-fade of an effect switch or routing change: state 0 off, 1 fading in,
// 2 on, 3 fading out; the gain is position / length.
struct EffectFade
{
    int state = 0;
    int length = 4096;
    int position = 0;
};

// Where each effect's output goes while the routing changes: from its old receiver
// to its new one (an effect index, or -1 for the main output) over the fade, so that a
// changed route glides like a switched effect.
struct RouteHandover
{
    int from[numEffects] {}, to[numEffects] {};
    EffectFade fade; // fading in while the outputs move over
    bool routed = false; // no route is known before the first block
};

// Everything one audio channel keeps between samples and blocks: oscillators,
// filters, the chorus delay, smoothers, fades and level detectors.
struct channelComprStateT
{
    static constexpr int numAllPass = 6;
    static constexpr int smootherSteps = 4800;
    static constexpr int rampLength = 1024;
    static constexpr float effectLfoPulseWidth = 0.4f;
    static constexpr float tremoloCrossover = 0.00625f; // 300 Hz at 48 kHz

    channelComprStateT();

    // Makes room in the chorus delay and the level detectors for sampleRate, and sizes
    // the per-block vectors for blocks of up to maxBlockSize samples. Nothing shrinks and
    // nothing held is lost. Call from prepare, off the audio thread.
    void prepare (float sampleRate, int maxBlockSize);

    // Makes the per-block vectors hold numSamples samples; nothing shrinks. Allocates
    // only for a block longer than any before.
    void growBlockBuffers (int numSamples);

    // Clears the running state that would carry an old signal into a new take:
    // LFO phases, phaser feedback and filter states, the wah ladder and the RMS
    // window. Fades, smoothers, ramps, the block history, the chorus buffer,
    // the wah filter and envelope, and the tremolo band filters keep theirs.
    void reset() noexcept;

    // Puts all seven LFOs back to phase 0 and drops values rendered ahead.
    void resetLfoPhases() noexcept;

    // Starts the glides of the tremolo band filters toward their fixed crossover.
    // The processor calls it once after construction for the channels it runs.
    void startFixedFilterGlides() noexcept;

    // The LFO tracks, for what all of them need.
    std::array<LfoTrack*, 7> lfoTracks() noexcept
    {
        return { &modTrack1, &modTrack2, &phaserTrack, &phaserQTrack, &chorusDelay.lfoTrack, &wahTrack, &tremTrack };
    }

    // Once per block, before the samples: the RMS window length and the block history.
    void updateLevelDetectors (float sampleRate, int numSamples) noexcept;

    // Per sample, with the channel's gained input.
    void pushLevelSample (float x) noexcept { rmsWindow.push (x * x); }

    // True when the effects' smoothed amounts, feedback and depths rest, so that
    // ticking them would change nothing.
    bool effectRampsRest() const noexcept;

    // level detection
    BlockHistory blockHistory;
    LevelWindow rmsWindow { 1000 };

    // modulation
    LFO modLfo1, modLfo2;
    LfoTrack modTrack1, modTrack2;
    float modValue1 = 0.0f;

    // routing, by EffectIndex
    EffectFade onFade[numEffects], chainFade[numEffects], dryFade[numEffects], bypassFade;
    RouteHandover routeHandover;
    LinearRamp pan[numEffects]; // 0 left, 1 right
    LinearRamp parallelGain { 1.0f, 0.0f, 1.0f / 1024.0f, 4096 };

    // phaser
    allPassFilter allPass[numAllPass];
    float phaserFeedbackState = 0.0f;
    LFO phaserLfo { effectLfoPulseWidth }, phaserQLfo { effectLfoPulseWidth };
    LfoTrack phaserTrack, phaserQTrack;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> phaserAmount, phaserFeedback;
    // The filters' tuning of each sample of the block, taken before the samples: the
    // pole radius and each filter's b1.
    std::vector<float> phaserRho;
    std::array<std::vector<float>, numAllPass> phaserB1;

    // chorus
    Delayline chorusDelay;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> chorusAmount;

    // wah
    moog_4PoleFilter wahLadder;
    smooth_IIR_filter wahFilter;
    LFO wahLfo { effectLfoPulseWidth };
    LfoTrack wahTrack;
    float wahEnvPeak = 0.0f;
    float wahEnvValue = 0.0f;
    int wahAttackCount = 0;
    int wahReleaseCount = 0;
    float wahAttackStep = 0.0f;
    LinearRamp controllerRamp { 0.0f, 0.0f, 0.0f, rampLength };
    float wahLadderOut = 0.0f;
    LinearRamp wahAmount = LinearRamp::gliding (0.0f, 1.0f, rampLength);
    LinearRamp wahLfoDepth = LinearRamp::gliding (0.0f, 1.0f, rampLength);

    // tremolo
    LFO tremLfo { effectLfoPulseWidth };
    LfoTrack tremTrack;
    LinearRamp tremAmount = LinearRamp::gliding (0.0f, 1.0f, rampLength);
    LinearRamp tremDepth = LinearRamp::gliding (0.0f, 1.0f, rampLength);
    moog_4PoleFilter tremLowpass;
    RampedSection tremHighpass;
    std::vector<float> tremLowBand, tremHighBand;

    // output
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> dryWet;
    LinearRamp outGain { 0.0f, 0.0f, 0.0f, rampLength };
    LinearRamp inGainDb { 0.0f, 0.0f, 0.0f, rampLength };
};
