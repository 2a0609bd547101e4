#include "engine/Chorus.h"

#include "engine/EffectFades.h"

#include <algorithm>
#include <cmath>

namespace
{
// A delay of fewer samples never feeds back.
constexpr int shortestFeedbackBuffer = 10;
constexpr float highpassFloorHz = 60.0f;
constexpr float frequencyTolerance = 1e-6f;

float feedbackTarget (const Delayline& delay, float amount) noexcept
{
    return delay.getBufferLength() >= shortestFeedbackBuffer ? amount : 0.0f;
}

// Redesigns a filter of the delay line when its frequency moved noticeably.
void tuneFilter (RampedSection& section, float& currentHz, float hz, int type, float sampleRate) noexcept
{
    if (std::abs (hz - currentHz) <= frequencyTolerance)
        return;

    currentHz = hz;
    section.glideTo (designButterworth (type, hz / sampleRate));
}

// The destinations the chorus follows at every sample.
bool isChorusSampleDestination (int dest) noexcept
{
    return dest == ModDest::chorusFeedback || dest == ModDest::chorusHighpass || dest == ModDest::chorusRate
           || dest == ModDest::chorusDepth;
}

// Applies the slots' values of one sample to the destinations above.
void followChorusDestinations (Delayline& delay, const ChorusSettings& settings, const ModulationSettings& mod,
                               const ModValues& m) noexcept
{
    if (mod.targets (ModDest::chorusFeedback))
        retarget (delay.feedback,
                  feedbackTarget (delay, settings.feedback * scaledFactor (mod, m, ModDest::chorusFeedback, 1.0f)));

    if (mod.dest1 == ModDest::chorusHighpass)
    {
        // Only the first slot reaches the high-pass.
        const float factor = (m.m1 * mod.depth1 + 1.0f) / (mod.depth1 + 1.0f);
        const float hz = std::max (highpassFloorHz, settings.highpassHz * factor);
        tuneFilter (delay.highpass, delay.hp_freq, hz, highPassType, settings.sampleRate);
    }

    if (mod.targets (ModDest::chorusRate))
        delay.lfo.setFrequency (settings.rate * winningRateFactor (mod, m, ModDest::chorusRate), settings.sampleRate);

    if (mod.targets (ModDest::chorusDepth))
        retarget (delay.depth, settings.depth * scaledFactor (mod, m, ModDest::chorusDepth, 1.01f));
}
// The contribution for input `in` and delayed sample w at the switch fade's gain g.
float mix (const ChorusSettings& settings, float in, float w, float g, float amount) noexcept
{
    // The gain's division depends on no sample, so it stays off the signal's path.
    if (settings.handsOver)
        return (1.0f - g) * in + (amount * w + in) * (g * makeupGain / (amount + 1.0f));

    return amount * ((1.0f - g) * in + g * makeupGain * (w + in) * 0.5f);
}
} // namespace

ChorusSettings ChorusSettings::fromSnapshot (const ParameterSnapshot& p, float sampleRate, bool handsOver) noexcept
{
    ChorusSettings s;
    s.feedback = p[ParamIndex::Chorus_FeedbackAm] / 100.0f;
    s.highpassHz = p[ParamIndex::Chorus_HP];
    s.rate = p[ParamIndex::Chorus_Rate];
    s.depth = p[ParamIndex::Chorus_Depth] / 100.0f;
    s.handsOver = handsOver;
    s.sampleRate = sampleRate;
    return s;
}

ChorusChannel ChorusUnit::setupChannel (channelComprStateT& state, const ParameterSnapshot& p,
                                        const ChorusSettings& settings, const EffectChannelSetup& setup) noexcept
{
    auto& delay = state.chorusDelay;
    const auto& mod = setup.mod;
    const float sampleRate = settings.sampleRate;

    float time = p[ParamIndex::Chorus_Time];
    if (mod.dest1 == ModDest::chorusTime)
    {
        const float m = state.modValue1;
        time = m >= 0.0f ? time * (1.0f + m) : time / (1.0f - m);
    }
    delay.setDelayTime_ms (time * setup.spread(), sampleRate);

    if (mod.dest1 != ModDest::chorusRate)
        delay.lfo.setFrequency (settings.rate, sampleRate);
    setEffectLfoShape (delay.lfo, setup.waves[0], p[ParamIndex::SlewRate] / 100.0f);

    retarget (delay.depth, settings.depth);
    if (mod.dest1 != ModDest::chorusFeedback)
        retarget (delay.feedback, feedbackTarget (delay, settings.feedback));
    retarget (delay.saturation, p[ParamIndex::Chorus_Sat] / 100.0f);

    tuneFilter (delay.lowpass, delay.lp_freq, p[ParamIndex::Chorus_LP], lowPassType, sampleRate);
    if (mod.dest1 != ModDest::chorusHighpass)
        tuneFilter (delay.highpass, delay.hp_freq, settings.highpassHz, highPassType, sampleRate);

    state.chorusAmount.setTargetValue (p[ParamIndex::Chorus_Am] / 100.0f);
    return {};
}

float ChorusUnit::process (channelComprStateT& state, const ChorusSettings& settings, const ChorusChannel&,
                           const EffectSample& sample, float in, ClipCounts& clips) noexcept
{
    auto& delay = state.chorusDelay;
    const auto& mod = sample.mod;

    // The line is written in every sample, so it holds the current input when the chorus comes on.
    delay.delay_line_in (in);

    if (state.chainFade[chorusEffect].state == fadeOff)
        return 0.0f;

    if (isChorusSampleDestination (mod.dest1) || isChorusSampleDestination (mod.dest2))
        followChorusDestinations (delay, settings, mod, sample.m);

    const float amount = state.chorusAmount.getCurrentValue();
    const float g = tickFade (state.onFade[chorusEffect]);

    // Switched off, the chorus passes its input on without reading the line.
    if (state.onFade[chorusEffect].state == fadeOff)
        return settings.handsOver ? in : amount * in;

    return mix (settings, in, clipAndCount (delay.delay_line_out(), clips.chorus), g, amount);
}

bool ChorusUnit::processBlock (channelComprStateT& state, const ChorusSettings& settings, const ChorusChannel&,
                               const ModulationSettings& mod, const float* in, float* out, int numSamples,
                               ClipCounts& clips) noexcept
{
    // The line's own conditions last: it runs the block when it can.
    if (state.chainFade[chorusEffect].state != fadeOn || state.onFade[chorusEffect].state != fadeOn
        || state.chorusAmount.isSmoothing() || isChorusSampleDestination (mod.dest1)
        || isChorusSampleDestination (mod.dest2) || ! state.chorusDelay.processSteady (in, out, numSamples))
        return false;

    const float amount = state.chorusAmount.getCurrentValue();
    for (int i = 0; i < numSamples; ++i)
        out[i] = mix (settings, in[i], clipAndCount (out[i], clips.chorus), 1.0f, amount);
    return true;
}
