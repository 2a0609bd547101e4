#include "engine/Phaser.h"

#include "dsp/Lanes.h"
#include "engine/EffectFades.h"

#include <algorithm>
#include <cmath>

namespace
{
// Base frequencies in Hz of each "Phaser_FreqRange" row; the last row serves every
// value that names no other row.
constexpr float baseFrequencies[][PhaserSettings::maxFilters] {
    { 50, 100, 200, 300, 400, 500 },
    { 500, 1000, 2000, 3000, 4000, 5000 },
    { 2000, 4000, 8000, 10000, 12000, 14000 },
    { 1000, 250, 4000, 65, 8000, 2500 },
};
constexpr int numRanges = (int) std::size (baseFrequencies);

// How far the sweep values L in -1..+1 move the filters from their base frequencies, in place.
void sweepFactors (int mode, float* l, int n) noexcept
{
    switch (mode)
    {
        case 1:
            for (int i = 0; i < n; ++i)
                l[i] = 1.0f + 0.9f * l[i];
            return;
        case 2: lanes::sweepFactors (0.9f, 0.9f, l, l, n); return;
        case 3: lanes::sweepFactors (3.0f, 3.0f, l, l, n); return;
        default: lanes::sweepFactors (3.0f, 0.9f, l, l, n); return;
    }
}
} // namespace

PhaserSettings PhaserSettings::fromSnapshot (const ParameterSnapshot& p, float sampleRate, bool handsOver) noexcept
{
    PhaserSettings s;
    s.filters = std::min ((int) (p[ParamIndex::Phaser_NrPoles] + 0.5f), maxFilters);
    s.mode = (int) p[ParamIndex::PhaserMode];

    const int range = (int) p[ParamIndex::Phaser_FreqRange] - 1;
    const auto& row = baseFrequencies[range >= 0 && range < numRanges - 1 ? range : numRanges - 1];
    for (int k = 0; k < maxFilters; ++k)
        s.baseFrequency[k] = row[k] / sampleRate;

    s.resonanceRuns = p[ParamIndex::Phaser_Q_Rate] != 0.0f;
    s.resonanceDepth = p[ParamIndex::Mod2_Depth] / 100.0f;
    s.handsOver = handsOver;
    s.sampleRate = sampleRate;
    return s;
}

PhaserChannel PhaserUnit::setupChannel (channelComprStateT& state, const ParameterSnapshot& p,
                                        const PhaserSettings& settings, const EffectChannelSetup& setup) noexcept
{
    const float sampleRate = settings.sampleRate;
    const float slew = p[ParamIndex::SlewRate] / 100.0f;
    PhaserChannel channel;
    channel.sweepRate = p[ParamIndex::Phaser_Rate] * setup.spread();

    state.phaserLfo.setFrequency (channel.sweepRate, sampleRate);
    setEffectLfoShape (state.phaserLfo, setup.waves[0], slew);
    state.phaserQLfo.setFrequency (p[ParamIndex::Phaser_Q_Rate], sampleRate);
    setEffectLfoShape (state.phaserQLfo, setup.waves[1], slew);

    const float amount = p[ParamIndex::Phaser_Am] / 100.0f;
    state.phaserAmount.setTargetValue (isSwitchOn (p[ParamIndex::Phaser_Phase]) ? -amount : amount);
    state.phaserFeedback.setTargetValue (p[ParamIndex::Phaser_FeedbackAm] / 100.0f);
    return channel;
}

void PhaserUnit::startSamples (channelComprStateT& state, const PhaserSettings& settings,
                               const PhaserChannel& channel, const ModulationSettings& mod, const ModValues* m,
                               int numSamples) noexcept
{
    // The filters are retuned every sample, without a glide, so the sweep follows the LFO.
    float* const rho = state.phaserRho.data();
    float* const factors = state.phaserB1[0].data(); // until the first filter's b1 takes its place

    // The LFOs' values first: the sweep's become the factors, the resonance's the radius.
    if (mod.targets (ModDest::phaserRate))
    {
        for (int i = 0; i < numSamples; ++i)
        {
            state.phaserLfo.setFrequency (channel.sweepRate * winningRateFactor (mod, m[i], ModDest::phaserRate),
                                          settings.sampleRate);
            factors[i] = state.phaserTrack.next (state.phaserLfo);
        }
    }
    else
    {
        state.phaserTrack.takeInto (state.phaserLfo, factors, numSamples);
    }
    state.phaserQTrack.takeInto (state.phaserQLfo, rho, numSamples);

    const bool resonanceRuns = settings.resonanceRuns;
    const float resonanceDepth = settings.resonanceDepth;
    for (int i = 0; i < numSamples; ++i)
    {
        const float radiusControl = resonanceRuns ? (resonanceDepth * rho[i] + 1.0f) * 0.5f : 0.7f;
        rho[i] = (float) (0.8 + 0.19 * (double) radiusControl);
    }
    sweepFactors (settings.mode, factors, numSamples);

    // The first filter last, as its b1 overwrites the factors.
    for (int k = settings.filters - 1; k >= 0; --k)
    {
        float* const b1 = state.phaserB1[(size_t) k].data();
        lanes::cosOfScaledTurns (settings.baseFrequency[k], factors, b1, numSamples);
        for (int i = 0; i < numSamples; ++i)
            b1[i] = -b1[i] * (1.0f + rho[i]);
    }
}

void PhaserUnit::processChannels (EffectChannelBlock* blocks, int count, int numSamples,
                                  const PhaserSettings& settings, const ModulationSettings& mod,
                                  ClipCounts& clips) noexcept
{
    if (mod.targets (ModDest::phaserFeedback))
        return;

    lanes::PhaserBlock laned[lanes::maxChannels];
    EffectChannelBlock* lanedBlocks[lanes::maxChannels];
    int numLaned = 0;
    for (int c = 0; c < count; ++c)
    {
        auto& state = *blocks[c].state;
        const auto& fade = state.onFade[phaserEffect];
        if (state.phaserAmount.isSmoothing() || state.phaserFeedback.isSmoothing()
            || (fade.state != fadeOn && fade.state != fadeOff))
            continue;

        // The gains of process, with its fade at rest.
        const float amount = state.phaserAmount.getCurrentValue();
        const float sign = amount >= 0.0f ? 1.0f : -1.0f;
        const float level = amount * sign;
        const float g = fade.state == fadeOn ? 1.0f : 0.0f;
        auto& block = laned[numLaned];
        block = { blocks[c].input,
                  blocks[c].output,
                  state.phaserRho.data(),
                  {},
                  state.phaserFeedback.getCurrentValue(),
                  1.0f - g,
                  settings.handsOver ? g * makeupGain / (1.0f + level) : g * makeupGain,
                  level,
                  sign,
                  {},
                  {},
                  state.phaserFeedbackState,
                  false,
                  0 };
        for (int k = 0; k < settings.filters; ++k)
        {
            const auto& stage = state.allPass[k].stages[0];
            block.b1[k] = state.phaserB1[(size_t) k].data();
            block.s1[k] = stage.s1;
            block.s2[k] = stage.s2;
        }
        lanedBlocks[numLaned++] = &blocks[c];
    }

    lanes::runPhasers (laned, numLaned, settings.filters, settings.handsOver, numSamples);

    for (int c = 0; c < numLaned; ++c)
    {
        const auto& block = laned[c];
        auto& state = *lanedBlocks[c]->state;
        if (block.restarted)
            for (auto& filter : state.allPass)
                filter.reset();
        for (int k = 0; k < settings.filters; ++k)
        {
            auto& stage = state.allPass[k].stages[0];
            stage.s1 = block.s1[k];
            stage.s2 = block.s2[k];
        }
        state.phaserFeedbackState = block.feedbackState;
        clips.phaser += block.clips;
        lanedBlocks[c]->done = true;
    }
}

float PhaserUnit::process (channelComprStateT& state, const PhaserSettings& settings, const PhaserChannel&,
                           const EffectSample& sample, float xIn, ClipCounts& clips) noexcept
{
    const auto& mod = sample.mod;
    const auto& m = sample.m;
    const auto i = (size_t) sample.index;
    const float feedback = state.phaserFeedback.getCurrentValue()
                           * scaledFactor (mod, m, ModDest::phaserFeedback, 1.0f);
    const float v = clipAndCount (xIn + state.phaserFeedbackState * feedback, clips.phaser);

    // Each filter is retuned as it runs; only its first stage runs.
    const float rho = state.phaserRho[i];
    float y = v;
    for (int k = 0; k < settings.filters; ++k)
        y = state.allPass[k].stages[0].processAllPass (y, rho, state.phaserB1[(size_t) k][i]);
    // Swept every sample by a fast or noisy LFO the cascade can diverge; it then
    // restarts from rest rather than let an infinity circulate through the feedback.
    if (! std::isfinite (y))
    {
        for (auto& filter : state.allPass)
            filter.reset();
        y = 0.0f;
    }
    state.phaserFeedbackState = y;

    const float amount = state.phaserAmount.getCurrentValue();
    const float sign = amount >= 0.0f ? 1.0f : -1.0f;
    const float level = amount * sign;
    const float g = tickFade (state.onFade[phaserEffect]);

    // Into the tremolo the amount is the wet share; to the output it is a level whose
    // sign turns the notches into peaks.
    // The gain's division depends on no sample, so it stays off the signal's path.
    if (settings.handsOver)
        return (1.0f - g) * xIn + (xIn + level * y) * (g * makeupGain / (1.0f + level));

    return level * ((1.0f - g) * xIn + g * makeupGain * (xIn + sign * y) * 0.5f);
}
