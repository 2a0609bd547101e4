/*
 * Modulates a signal with an LFO as a ring product, a crossfade between two bands or a gain swing.
 * Settings are read from the snapshot per block; setupChannel then aims the LFO, ramps and
 * crossover filters and works out the gate, and splitTremoloBands fills the buffers that the
 * harmonic mode reads by sample index. The samples then go through processBlock or process, which
 * share modulated for the formula. processBlock declines by returning false before it changes
 * anything, so process can take the same block from an untouched state.
 */
#include "engine/Tremolo.h"

#include "dsp/Lanes.h"
#include "engine/EffectFades.h"

#include <cassert>
#include <cmath>

namespace
{
// A rate setting of 5 becomes 500 Hz in ring mode.
constexpr float ringRateFactor = 100.0f;
constexpr float amplitudeMakeupGain = 1.7782794f; // 10^0.25, amplitude and ring
constexpr float harmonicMakeupGain = 2.5118864f;  // 10^0.4
constexpr float gateDisabledBelow = -100.0f;      // a normal gate at or under this never closes
constexpr float invertedGateSpan = 20.0f;         // dB under the threshold over which the inverted gate opens

// The slot's depth factor when it points at the tremolo depth; the second slot wins.
float depthFactor (const ModulationSettings& mod, const ModValues& m) noexcept
{
    // Dividing by depth + 1 brings the factor to 1 when m is 1. With a depth of 1, m at 0 gives
    // 0.5 and m at -1 gives 0.
    if (mod.dest2 == ModDest::tremoloDepth)
        return (m.m2 * mod.depth2 + 1.0f) / (mod.depth2 + 1.0f);
    if (mod.dest1 == ModDest::tremoloDepth)
        return (m.m1 * mod.depth1 + 1.0f) / (mod.depth1 + 1.0f);
    return 1.0f;
}

// The modulated signal of sample i at depth d and LFO value t, before the amount: of
// tin for the amplitude and ring modes, of the channel's own bands for the harmonic one.
float modulated (const TremoloSettings& settings, float d, float t, float tin,
                        const channelComprStateT& state, size_t i) noexcept
{
    const float mk = settings.makeupGain;
    const float sign = settings.phaseSign;
    switch (settings.mode)
    {
        case TremoloSettings::ring:
            // There is no dry part here, so a depth of 0 gives silence. At a depth of 0.5 the
            // makeup blend is 1.389 and the factor on t * tin about 0.69.
            return (1.0f - d + d * mk) * sign * d * t * tin;
        case TremoloSettings::harmonic:
        {
            // With normal phase and d = 1, t = 1 leaves the high band alone, t = -1 the low band
            // alone, and t = 0 takes half of both.
            const float a = sign * (1.0f + d * t) / (1.0f + d);
            return mk * ((1.0f - a) * state.tremLowBand[i] + a * state.tremHighBand[i]);
        }
        case TremoloSettings::amplitude:
        default:
            // Dividing by 1 + d holds the top of the swing at 1 before makeup: at d = 1 the gain
            // runs from 0 to 1.78. At d = 0 it is 1 whatever t is, since the makeup blends in with
            // the depth.
            return tin * ((1.0f - d + d * mk) * (1.0f + sign * d * t) / (1.0f + d));
    }
}

void growTo (std::vector<float>& band, int numSamples)
{
    if ((int) band.size() < numSamples)
        band.resize ((size_t) numSamples);
}
} // namespace

TremoloSettings TremoloSettings::fromSnapshot (const ParameterSnapshot& p, float sampleRate) noexcept
{
    TremoloSettings s;
    // Adding 0.5 before the cast rounds to the nearest mode, so 1.999 reads as 2.
    const int mode = (int) (p[ParamIndex::Trem_Mode] + 0.5f);
    s.mode = mode == ring ? ring : mode == harmonic ? harmonic : amplitude;
    s.makeupGain = s.mode == harmonic ? harmonicMakeupGain : amplitudeMakeupGain;
    s.phaseSign = isSwitchOn (p[ParamIndex::Trem_PhaseInv]) ? -1.0f : 1.0f;
    s.threshold = p[ParamIndex::Trem_Thresh];
    s.gateInverted = isSwitchOn (p[ParamIndex::Trem_ThreshInv]);
    s.sampleRate = sampleRate;
    return s;
}

TremoloChannel TremoloUnit::setupChannel (channelComprStateT& state, const ParameterSnapshot& p,
                                          const TremoloSettings& settings, const EffectChannelSetup& setup) noexcept
{
    const float fs = settings.sampleRate;
    TremoloChannel channel;
    channel.rate = p[ParamIndex::Trem_Rate] * (settings.mode == TremoloSettings::ring ? ringRateFactor : 1.0f)
                   * setup.spread();
    // With the first slot on the rate, process sets the modulated frequency itself before it reads
    // the LFO.
    if (setup.mod.dest1 != ModDest::tremoloRate)
        state.tremLfo.setFrequency (channel.rate, fs);
    setEffectLfoShape (state.tremLfo, setup.waves[0], p[ParamIndex::SlewRate] / 100.0f);

    retarget (state.tremAmount, p[ParamIndex::Trem_Am] / 100.0f);
    retarget (state.tremDepth, p[ParamIndex::Trem_Depth] / 100.0f);

    // Both filters take the same cut-off, a fraction of the sample rate: 480 Hz at 48 kHz is 0.01.
    const float crossover = p[ParamIndex::Trem_HarmFreq] / fs;
    state.tremLowpass.setCutoff (crossover);
    state.tremHighpass.glideTo (designButterworth (highPassType, crossover));

    channel.gate = tremoloGate (settings, state.blockHistory.getRecentLevelDb());
    return channel;
}

void splitTremoloBands (channelComprStateT* states, const float* const* gainedInputs, int numChannels,
                        int numSamples)
{
    // Channels whose low-pass rests run side by side in lanes; the others, while their
    // low-pass glides, on their own.
    assert (numChannels <= lanes::maxChannels);
    lanes::BandSplit laned[lanes::maxChannels];
    channelComprStateT* lanedStates[lanes::maxChannels];
    int numLaned = 0;

    for (int k = 0; k < numChannels; ++k)
    {
        auto& state = states[k];
        // Growing must come before data() is taken, because a resize can move the storage.
        growTo (state.tremLowBand, numSamples);
        growTo (state.tremHighBand, numSamples);

        auto* low = state.tremLowBand.data();
        auto* high = state.tremHighBand.data();
        auto& lowpass = state.tremLowpass;
        auto& highpass = state.tremHighpass;
        if (lowpass.rests() && highpass.section.active)
        {
            lanedStates[numLaned] = &state;
            // The entry carries copies of the filters, so the lanes advance those and not the
            // channel's own.
            laned[numLaned++] = { gainedInputs[k], low, high, lowpass.restingStages(), highpass };
            continue;
        }

        lowpass.processInto (gainedInputs[k], low, numSamples);
        highpass.processInto (gainedInputs[k], high, numSamples);
    }

    lanes::splitBands (laned, numLaned, numSamples);
    for (int k = 0; k < numLaned; ++k)
    {
        // Without this write-back the next block would start from the filter memories of the block
        // before.
        lanedStates[k]->tremLowpass.keepStates (laned[k].lowpass);
        lanedStates[k]->tremHighpass = laned[k].highpass;
    }
}

float tremoloGate (const TremoloSettings& settings, float recentLevelDb) noexcept
{
    const float t = settings.threshold;
    const float level = recentLevelDb;

    if (! settings.gateInverted)
    {
        // Closed under the threshold, opening over the upper half of the range up to t/2.
        if (t <= gateDisabledBelow || level >= t / 2.0f)
            return 1.0f;
        // With t = -40, a level of -40 gives 0, -30 gives 0.5 and -20 is already fully open. A
        // threshold of 0 never gets to the division, as levels from t / 2 up have returned and
        // lower ones give 0.
        return level < t ? 0.0f : 2.0f * (level - t) / std::abs (t);
    }

    // Closed above the threshold, opening over the 20 dB under it.
    if (t >= 0.0f || level <= t - invertedGateSpan)
        return 1.0f;
    // With t = -40, a level of -60 gives 1, -50 gives 0.5 and -40 gives 0.
    return level > t ? 0.0f : 1.0f - (level - t + invertedGateSpan) / invertedGateSpan;
}

float TremoloUnit::process (channelComprStateT& state, const TremoloSettings& settings, const TremoloChannel& channel,
                            const EffectSample& sample, float tin, ClipCounts&) noexcept
{
    const auto& mod = sample.mod;
    const auto& m = sample.m;
    // The frequency has to be set before the LFO is read below, or the modulation would lag by a
    // sample.
    if (mod.targets (ModDest::tremoloRate))
        state.tremLfo.setFrequency (channel.rate * winningRateFactor (mod, m, ModDest::tremoloRate),
                                    settings.sampleRate);

    // The gate scales the depth, not the output: when closed, the amplitude mode passes tin at
    // unity gain before the amount, while the ring mode falls silent.
    const float d = state.tremDepth.value * depthFactor (mod, m) * channel.gate;
    // Read ahead of the early return so that the LFO keeps its place while the effect is off.
    const float t = state.tremTrack.next (state.tremLfo);
    const float g = tickFade (state.onFade[tremoloEffect]);
    if (g == 0.0f)
        return tin;

    const float out = modulated (settings, d, t, tin, state, (size_t) sample.index);
    // The amount scales the wet part alone; at g = 0.25 the output is 0.75 of tin plus 0.25 of the
    // scaled wet signal.
    return (1.0f - g) * tin + g * (out * state.tremAmount.value);
}

bool TremoloUnit::processBlock (channelComprStateT& state, const TremoloSettings& settings,
                                const TremoloChannel& channel, const ModulationSettings& mod, const float* in,
                                float* out, int numSamples, ClipCounts&) noexcept
{
    const auto& fade = state.onFade[tremoloEffect];
    const bool fadeRests = fade.state == fadeOn || fade.state == fadeOff;
    if (! fadeRests || mod.targets (ModDest::tremoloRate) || mod.targets (ModDest::tremoloDepth)
        || state.tremDepth.step != 0.0f || state.tremAmount.step != 0.0f)
        return false;

    // Switched off the LFO still runs, as process would run it.
    if (fade.state == fadeOff)
    {
        state.tremTrack.skip (state.tremLfo, numSamples);
        std::copy_n (in, numSamples, out);
        return true;
    }

    // The output buffer first holds the LFO values, and the loop in run reads each one just before
    // replacing it. The input must therefore be a separate buffer, or it would be lost here.
    for (int i = 0; i < numSamples; ++i)
        out[i] = state.tremTrack.next (state.tremLfo);

    // The values process takes at every sample: no slot's depth factor, the switch fade's gain 1.
    const float d = state.tremDepth.value * channel.gate;
    const float g = 1.0f;
    const float amount = state.tremAmount.value;
    // Pinning the mode in a local copy lets the compiler settle the switch inside modulated
    // outside the sample loop.
    const auto run = [&] (auto mode)
    {
        auto fixed = settings;
        fixed.mode = mode;
        for (int i = 0; i < numSamples; ++i)
            out[i] = (1.0f - g) * in[i] + g * (modulated (fixed, d, out[i], in[i], state, (size_t) i) * amount);
    };
    switch (settings.mode)
    {
        case TremoloSettings::ring: run (TremoloSettings::ring); break;
        case TremoloSettings::harmonic: run (TremoloSettings::harmonic); break;
        case TremoloSettings::amplitude:
        default: run (TremoloSettings::amplitude); break;
    }
    return true;
}
