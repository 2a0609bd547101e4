/*
 * Sweeps the cut-off of a ladder, high-pass or band-pass filter and mixes the result with the
 * input. For each sample the cut-off is the base frequency times a factor drawn from an LFO, an
 * envelope follower or a controller ramp. setupChannel comes first; resting ladder channels on the
 * plain LFO can then run together in processChannels, which marks them done, while processBlock
 * takes a resting channel alone and process handles every case. These paths advance the same LFO,
 * filter memory and last output in the channel state, so a sample must go through just one of
 * them.
 */
#include "engine/Wah.h"

#include "dsp/Lanes.h"
#include "engine/EffectFades.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float wahMakeupGain = 3.1622777f; // 10^0.5
constexpr double lowestSweep = 0.002;       // of the sample rate

// How far below its base the sweep may pull the filter: never under 0.002·fs.
float sweepRange (float baseFrequency) noexcept
{
    // A base of 0.01 gives a range of 0.8, and 0.01 * (1 - 0.8) is the 0.002 floor. A base at or
    // under the floor gives 0, which leaves no room to sweep down.
    return (float) std::max (0.0, 1.0 - lowestSweep / (double) baseFrequency);
}

float levelDb (float u) noexcept
{
    // The floor keeps silence from reaching the logarithm, which would give minus infinity. A
    // level of 0.1 gives -20 dB.
    return (double) u > silentLevel ? 20.0f * std::log10 (u) : silentLevelDb;
}

// x / span limited to 0..1; a span of 0 opens at once.
float openFraction (float x, float span) noexcept
{
    // The threshold span is minus half the threshold, so a threshold of 0 dB arrives here as a
    // span of 0 and must not be divided by.
    if (span <= 0.0f)
        return x >= 0.0f ? 1.0f : 0.0f;
    return std::clamp (x / span, 0.0f, 1.0f);
}

float cubedRise (float riseDb, float span) noexcept
{
    // A rise of half the span gives 0.125, so small rises barely move the filter. The cube keeps
    // the sign, so a fall clamps to 0.
    const float r = riseDb / span;
    return std::clamp (r * r * r, 0.0f, 1.0f);
}

bool isLfoSource (int source) noexcept
{
    return source == WahSource::lfo || source == WahSource::lfoByRms || source == WahSource::lfoByAutoGain
           || source == WahSource::lfoByVelocity || source == WahSource::lfoByController;
}

bool isEnvelopeSource (int source) noexcept
{
    return source == WahSource::levelRise || source == WahSource::levelThreshold
           || source == WahSource::sidechainThreshold || source == WahSource::sidechainRise;
}

// These sources share controllerRamp. setupChannel gives them a value to read, and process moves
// the ramp before driveFactor uses it.
bool usesController (int source) noexcept
{
    return source == WahSource::lfoByVelocity || source == WahSource::controller
           || source == WahSource::lfoByController;
}

bool isWahDestination (int dest) noexcept
{
    return dest == ModDest::wahFrequency || dest == ModDest::wahDepth || dest == ModDest::wahRate;
}

// The rate counts too, although it leaves the sweep values alone, because applyDestination has to
// reset the LFO frequency at each sample.
bool movesSweep (const ModulationSettings& mod) noexcept
{
    return isWahDestination (mod.dest1) || isWahDestination (mod.dest2);
}

// The base frequency, sweep range and depth of one sample, after modulation.
struct WahSweep
{
    float baseFrequency, range, depth;
};

void applyDestination (channelComprStateT& state, const WahSettings& settings, const WahChannel& channel,
                       int dest, float m, float d, WahSweep& sweep) noexcept
{
    switch (dest)
    {
        case ModDest::wahFrequency:
            // A product m * d of 1 doubles the frequency and -1 halves it, so equal swings either
            // way are equal in octaves.
            sweep.baseFrequency = m >= 0.0f ? settings.baseFrequency * (1.0f + m * d)
                                            : settings.baseFrequency / (1.0f - m * d);
            // The range depends on the base, so it has to follow the moved base for the floor to
            // hold.
            sweep.range = sweepRange (sweep.baseFrequency);
            break;
        case ModDest::wahDepth:
            // The factor is 1 at m = 1; with d = 1 it falls to 0.5 at m = 0 and to 0 at m = -1.
            // The depth comes from the ramp here, whereas the unmodulated sweep takes the block's
            // setting.
            sweep.depth = state.wahLfoDepth.value * (m * d + 1.0f) / (d + 1.0f);
            break;
        case ModDest::wahRate:
            // The extra 0.01 keeps the LFO creeping at a hundredth of its rate when m * d reaches
            // -1, rather than stopping.
            state.wahLfo.setFrequency (channel.rate * (m * d + 1.01f), settings.sampleRate);
            break;
        default:
            break;
    }
}

// The first slot is examined first; once it claims the wah, the second slot can only add the rate.
WahSweep modulatedSweep (channelComprStateT& state, const WahSettings& settings, const WahChannel& channel,
                         const ModulationSettings& mod, const ModValues& m) noexcept
{
    WahSweep sweep { settings.baseFrequency, settings.baseRange, settings.depth };

    if (isWahDestination (mod.dest1))
    {
        applyDestination (state, settings, channel, mod.dest1, m.m1, mod.depth1, sweep);
        // With both slots on the rate, both calls start from channel.rate, so the second replaces
        // the first and the two do not multiply. A second slot on the frequency or depth is
        // ignored here.
        if (mod.dest2 == ModDest::wahRate)
            applyDestination (state, settings, channel, mod.dest2, m.m2, mod.depth2, sweep);
    }
    else if (isWahDestination (mod.dest2))
    {
        applyDestination (state, settings, channel, mod.dest2, m.m2, mod.depth2, sweep);
    }
    return sweep;
}

// Drive of the envelope sources, 0..1.
float envelopeDrive (const channelComprStateT& state, const WahSettings& settings, float sidechainEnvelope) noexcept
{
    // The level drives compare the RMS window with this recent level, so they respond to a change
    // in loudness more than to loudness itself.
    const float recent = state.blockHistory.getRecentLevelDb();
    const float t = settings.threshold;
    const float s = settings.sidechainLevelDb;

    switch (settings.source)
    {
        case WahSource::levelRise:
            return cubedRise (levelDb (std::sqrt (state.rmsWindow.getMean())) - recent, settings.sensitivitySpan);

        case WahSource::levelThreshold:
        {
            // A rise of 3 dB gives a = 0.5 and counts as 0.25 once squared; 6 dB or more counts in
            // full.
            const float a = t > recent ? 0.0f : (levelDb (std::sqrt (state.rmsWindow.getMean())) - recent) / 6.0f;
            // With a threshold of -40 dB the span is 20, so a recent level of -30 gives b = 0.5
            // and scales the drive by 0.25.
            const float b = openFraction (recent - t, settings.thresholdSpan);
            return b * b * std::min (1.0f, a * a);
        }

        case WahSource::sidechainThreshold:
        {
            const float a = t > s ? 0.0f : (levelDb (sidechainEnvelope) - s) / 6.0f;
            // The gate is worked out once in fromSnapshot, since the sidechain level and threshold
            // it needs are fixed in the settings.
            return std::min (1.0f, a * a) * settings.sidechainGate;
        }

        default: // sidechainRise
            return cubedRise (levelDb (sidechainEnvelope) - s, settings.sensitivitySpan);
    }
}

void attackStep (channelComprStateT& state, int release) noexcept
{
    state.wahEnvValue += state.wahAttackStep;
    // The test sees the count before the decrement, so the attack's last step also loads the
    // release. An attack of 1 therefore reaches the peak and arms the release in the same sample.
    if (state.wahAttackCount-- == 1)
        state.wahReleaseCount = release;
}

// Rises linearly to each new peak over the attack, then falls along (c/release)^0.33.
void followEnvelope (channelComprStateT& state, float v, const WahChannel& channel) noexcept
{
    // A new attack needs a drive more than 10% over the last peak, so a peak of 0.5 is replaced
    // only above 0.55. With both counts at 0, at the start or after a full release, any drive
    // starts one.
    if (v > 1.1f * state.wahEnvPeak || (state.wahAttackCount == 0 && state.wahReleaseCount == 0))
    {
        state.wahEnvPeak = v;
        // A release still counting would win the branch below at the next sample and cut the new
        // attack short.
        state.wahReleaseCount = 0;
        state.wahAttackCount = channel.attack;
        // Starting from the present value avoids a jump: from 0.2 to 0.8 over 3 samples the steps
        // give 0.4, 0.6 and 0.8. setupChannel keeps the attack at 1 or more, so the division
        // holds.
        state.wahAttackStep = (v - state.wahEnvValue) / (float) channel.attack;
        attackStep (state, channel.release);
    }
    else if (state.wahReleaseCount > 0)
    {
        // The first count equals the release, so the fall begins at the peak itself. With a
        // release of 1000 the last count of 1 still leaves about 0.1 of the peak, from which the
        // next attack sets out.
        const float c = (float) state.wahReleaseCount--;
        state.wahEnvValue = state.wahEnvPeak * std::pow (c / (float) channel.release, 0.33f);
    }
    else
    {
        attackStep (state, channel.release);
    }
}

// The LFO sources' cut-off factor for LFO value l and the source's drive q.
float lfoFactor (float l, float q, float range, float scale) noexcept
{
    // At l = 1 the factor is 1, and at l = -1 the sweep is at its full extent. With range and q at
    // 0.8 and a scale of 1 it reaches 0.2; with a scale of -7 it rises to 6.6 instead.
    return 1.0f - 0.5f * (1.0f - l) * std::min (range, q) * scale;
}

// The cut-off as a factor of the base frequency.
float driveFactor (channelComprStateT& state, const WahSettings& settings, const WahChannel& channel,
                   const WahSweep& sweep, float l, float sidechainEnvelope) noexcept
{
    const int source = settings.source;
    const float scale = settings.upDown * sweep.depth;

    if (isLfoSource (source))
    {
        // With q equal to the range, the minimum in lfoFactor has no effect and the plain LFO
        // sweeps the full range. In the RMS and auto-gain cases the added 0.01 keeps a trace of
        // sweep in silence.
        float q = sweep.range;
        if (source == WahSource::lfoByRms)
            q = 10.0f * std::sqrt (state.rmsWindow.getMean()) + 0.01f;
        else if (source == WahSource::lfoByAutoGain)
            q = std::sqrt (state.rmsWindow.getMean()) * state.blockHistory.getAutoGain() + 0.01f;
        else if (usesController (source))
            q = state.controllerRamp.value;
        return lfoFactor (l, q, sweep.range, scale);
    }

    if (source == WahSource::controller)
        return 1.0f - std::min (sweep.range, state.controllerRamp.value) * scale;

    if (isEnvelopeSource (source))
    {
        // This call moves the follower by one sample, so driveFactor must run exactly once for
        // each sample.
        followEnvelope (state, envelopeDrive (state, settings, sidechainEnvelope), channel);
        // Holding the envelope within the range keeps a downward sweep from passing the lowest
        // cut-off.
        return 1.0f - std::clamp (state.wahEnvValue, 0.0f, sweep.range) * scale;
    }

    // An unknown source leaves the filter standing at the base frequency.
    return 1.0f;
}

// The filter tuned to f for one sample; its output is kept for the ladder's feedback.
float filtered (channelComprStateT& state, const WahSettings& settings, float f, float xIn) noexcept
{
    float y;
    if (settings.filter == WahSettings::ladder)
    {
        // The ladder takes the previous output as feedback, one sample late, and the clamp on its
        // input bounds what strong resonance can feed back.
        state.wahLadder.setCutoff (f);
        y = state.wahLadder.process (std::clamp (xIn - settings.ladderFeedback * state.wahLadderOut, -1.0f, 1.0f));
    }
    else
    {
        state.wahFilter.setCutOff (settings.filter == WahSettings::highPass ? highPassType : bandPassType, f,
                                   settings.q);
        y = state.wahFilter.process (std::clamp (xIn, -1.0f, 1.0f));
    }
    // Stored for the other filters as well, so a change to the ladder starts its feedback from the
    // latest output.
    state.wahLadderOut = y;
    return y;
}

// Handed on, the amount cross-fades to the filtered signal; to the output it is a level.
float mix (const WahSettings& settings, float xIn, float y, float am, float g) noexcept
{
    // With an amount of 0.5 and the fade fully on, this gives half the input plus 1.58 times y.
    // The output form below gives the same wet part and no dry signal.
    if (settings.handsOver)
        return (1.0f - am * g) * xIn + am * g * wahMakeupGain * y;
    return am * ((1.0f - g) * xIn + g * wahMakeupGain * y);
}

// The plain LFO source with the switch fade and the ramps at rest: all samples of the
// block take the same settings.
bool restsOnLfo (const channelComprStateT& state, const WahSettings& settings) noexcept
{
    // A ramp with a step of 0 is not moving, so its value can be read once for the block.
    const auto& fade = state.onFade[wahEffect];
    return settings.source == WahSource::lfo && (fade.state == fadeOn || fade.state == fadeOff)
           && state.wahAmount.step == 0.0f && state.wahLfoDepth.step == 0.0f;
}

// The switch fade's gain while it rests.
float restingFadeGain (const channelComprStateT& state) noexcept
{
    return state.onFade[wahEffect].state == fadeOn ? 1.0f : 0.0f;
}

// The cut-offs of a block on the plain LFO source with no slot on the sweep, written
// over out, which first takes the LFO's values.
void lfoCutoffs (channelComprStateT& state, const WahSettings& settings, float* out, int n) noexcept
{
    // This moves the LFO on by n samples, so call it only once the block is certain to be finished
    // on this path.
    state.wahTrack.takeInto (state.wahLfo, out, n);
    const float range = settings.baseRange;
    // The block's depth setting is used rather than the ramp, matching what process takes when no
    // slot moves the sweep.
    const float scale = settings.upDown * settings.depth;
    for (int i = 0; i < n; ++i)
        out[i] = lfoFactor (out[i], range, range, scale) * settings.baseFrequency;
}

// The ladder of a resting block on the plain LFO source, laid out for the lanes; its
// cut-offs are written over the output.
lanes::WahLadderBlock ladderBlock (channelComprStateT& state, const WahSettings& settings, const float* in,
                                   float* out, int n) noexcept
{
    lfoCutoffs (state, settings, out, n);

    // mix's gains, as level·(dry·x + wet·y).
    const float am = state.wahAmount.value;
    const float g = restingFadeGain (state);
    const bool handsOver = settings.handsOver;
    const auto& ladder = state.wahLadder;
    const auto& glide = ladder.glide;
    // Three coefficients are carried, and delta[3] is the one paired with a1. The fourth,
    // delta[2], has no place in the lanes, which is why processChannels first asks whether the
    // ladder glides just three.
    const auto& c = glide.section.c;
    // The output buffer is passed twice, as the source of the cut-offs and as the destination. For
    // an amount of 0.5 with the fade on, a handed-on signal has dry 0.5, wet 1.58 and level 1;
    // otherwise dry is 0, wet 3.16 and level 0.5.
    return { in,
             out,
             out,
             settings.ladderFeedback,
             handsOver ? 1.0f - am * g : 1.0f - g,
             handsOver ? am * g * wahMakeupGain : g * wahMakeupGain,
             handsOver ? 1.0f : am,
             ladder.lastCutoff,
             { c.b0, c.b1, c.a1 },
             { glide.delta[0], glide.delta[1], glide.delta[3] },
             glide.rampCount,
             { ladder.states[0], ladder.states[1], ladder.states[2], ladder.states[3] },
             state.wahLadderOut };
}

// The ladder as the lanes left it; a redesign leaves its design as the prototype, as
// setCutoff does.
void keepLadder (channelComprStateT& state, const lanes::WahLadderBlock& block) noexcept
{
    auto& ladder = state.wahLadder;
    // The comparison must come before lastCutoff is overwritten below, or a redesign would go
    // unnoticed and leave the old prototype in place.
    if (! (block.lastCutoff == ladder.lastCutoff))
        ladder.prototype = moog_4PoleFilter::design (block.lastCutoff);
    ladder.lastCutoff = block.lastCutoff;
    auto& glide = ladder.glide;
    glide.section.c.b0 = block.c[0];
    glide.section.c.b1 = block.c[1];
    glide.section.c.a1 = block.c[2];
    glide.delta[0] = block.delta[0];
    glide.delta[1] = block.delta[1];
    glide.delta[3] = block.delta[2];
    glide.rampCount = block.rampCount;
    std::copy_n (block.s, 4, ladder.states);
    // The next block's first sample subtracts this as its feedback.
    state.wahLadderOut = block.lastOut;
}
} // namespace

WahSettings WahSettings::fromSnapshot (const ParameterSnapshot& p, float sampleRate, float sidechainLevelDb,
                                       bool handsOver) noexcept
{
    WahSettings s;
    s.source = (int) (p[ParamIndex::Wah_Src] + 0.5f);
    const int mode = (int) (p[ParamIndex::Wah_Mode] + 0.5f);
    // Mode 0 or less is the ladder and 2 the high-pass; other values, not just 1, select the
    // band-pass.
    s.filter = mode <= 0 ? ladder : mode == 2 ? highPass : bandPass;
    // The sign sets the direction, as the scale is subtracted: 1 sweeps down from the base, while
    // -7 sweeps up and seven times as far.
    s.upDown = isSwitchOn (p[ParamIndex::Wah_UpDown]) ? -7.0f : 1.0f;

    const float root = std::sqrt (p[ParamIndex::Wah_EnvSens]);
    // A sensitivity of 0 needs an 80 dB rise for full drive and 1 needs 1 dB; 0.25 has a root of
    // 0.5 and needs 40.5 dB.
    s.sensitivitySpan = (1.0f - root) * 80.0f + root;
    s.threshold = p[ParamIndex::Wah_EnvThresh];
    s.thresholdSpan = -s.threshold / 2.0f;
    s.sidechainLevelDb = sidechainLevelDb;
    // Uses the threshold and span set above. With a threshold of -40 dB, a sidechain level of -30
    // is halfway open and gives a gate of 0.25.
    const float gate = openFraction (sidechainLevelDb - s.threshold, s.thresholdSpan);
    s.sidechainGate = gate * gate;

    s.ladderFeedback = 4.0f * p[ParamIndex::Wah_Reson] / 10.0f;
    s.q = p[ParamIndex::Wah_Reson];
    // Cut-offs are fractions of the sample rate, so 480 Hz at 48 kHz is 0.01. The range on the
    // next line is derived from this value.
    s.baseFrequency = p[ParamIndex::Wah_Freq] / sampleRate;
    s.baseRange = sweepRange (s.baseFrequency);
    s.depth = p[ParamIndex::Wah_LFO_Depth] / 100.0f;
    s.sampleRate = sampleRate;
    s.handsOver = handsOver;
    return s;
}

WahChannel WahUnit::setupChannel (channelComprStateT& state, const ParameterSnapshot& p, const WahSettings& settings,
                                  const EffectChannelSetup& setup) noexcept
{
    const float fs = settings.sampleRate;
    // Channels after the first release sooner as the stereo delta grows: a delta of 0.5 gives 0.75
    // of the time.
    const float releaseFactor = setup.channel == 0 ? 1.0f : 1.0f - setup.stereoDelta / 2.0f;
    WahChannel channel;
    channel.rate = p[ParamIndex::Wah_Lfo_Rate] * setup.spread();
    // With the first slot on the rate, applyDestination sets the modulated frequency at each
    // sample instead.
    if (setup.mod.dest1 != ModDest::wahRate)
        state.wahLfo.setFrequency (channel.rate, fs);
    setEffectLfoShape (state.wahLfo, setup.waves[0], p[ParamIndex::SlewRate] / 100.0f);

    // Milliseconds become samples, 10 ms at 48 kHz being 480. The minimum of 1 protects the
    // follower, which divides by both counts.
    channel.attack = std::max (1, (int) (p[ParamIndex::Wah_EnvAtk] * fs / 1000.0f));
    channel.release = std::max (1, (int) (releaseFactor * p[ParamIndex::Wah_EnvRelease] * fs / 1000.0f));

    retarget (state.wahAmount, p[ParamIndex::Wah_Am] / 100.0f);
    retarget (state.wahLfoDepth, p[ParamIndex::Wah_LFO_Depth] / 100.0f);

    // The channel keeps a pointer, not the value, so process sees changes within a block and
    // setup.midi must outlive its use. For other sources the pointer is not set here, and process
    // skips the ramp when it is null.
    if (usesController (settings.source))
        channel.midiValue = settings.source == WahSource::lfoByVelocity ? &setup.midi.noteVelocity
                                                                        : &setup.midi.controllerValue;
    channel.sweepModulated = movesSweep (setup.mod);
    return channel;
}

// Must list exactly the sources for which envelopeDrive or driveFactor reads the RMS window, so
// extend it along with them.
bool readsLevelWindow (const WahSettings& settings) noexcept
{
    const int source = settings.source;
    return source == WahSource::levelRise || source == WahSource::levelThreshold || source == WahSource::lfoByRms
           || source == WahSource::lfoByAutoGain;
}

float WahUnit::process (channelComprStateT& state, const WahSettings& settings, const WahChannel& channel,
                        const EffectSample& sample, float xIn, ClipCounts&) noexcept
{
    // This comes before the LFO is read, because a slot on the rate changes the LFO's frequency
    // here.
    const auto sweep = channel.sweepModulated ? modulatedSweep (state, settings, channel, sample.mod, sample.m)
                                              : WahSweep { settings.baseFrequency, settings.baseRange, settings.depth };
    const float l = state.wahTrack.next (state.wahLfo);
    if (channel.midiValue != nullptr)
    {
        // Relaxed: each value stands alone, with nothing else to order around it.
        retarget (state.controllerRamp, (float) channel.midiValue->load (std::memory_order_relaxed) / 128.0f);
        // The ramp moves before driveFactor reads it. A controller value of 64 aims it at 0.5, and
        // 127 at about 0.99.
        state.controllerRamp.tick();
    }

    const float f = driveFactor (state, settings, channel, sweep, l, sample.sidechainEnvelope) * sweep.baseFrequency;
    const float y = filtered (state, settings, f, xIn);
    // The filter has already run even when the fade is at 0, so its memory is current when the wah
    // fades back in.
    return mix (settings, xIn, y, state.wahAmount.value, tickFade (state.onFade[wahEffect]));
}

bool WahUnit::processBlock (channelComprStateT& state, const WahSettings& settings, const WahChannel& channel,
                            const ModulationSettings&, const float* in, float* out, int numSamples,
                            ClipCounts&) noexcept
{
    // Declining here comes before the LFO moves, so process can take over the block with nothing
    // consumed.
    if (channel.sweepModulated || ! restsOnLfo (state, settings))
        return false;

    // The values process takes at every sample: the amount and the switch fade's gain;
    // out holds the cut-offs until the outputs replace them.
    const float am = state.wahAmount.value;
    const float g = restingFadeGain (state);
    // This overwrites the output before the input is read, so the two buffers must not overlap.
    lfoCutoffs (state, settings, out, numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[i] = mix (settings, in[i], filtered (state, settings, out[i], in[i]), am, g);
    return true;
}

void WahUnit::processChannels (EffectChannelBlock* blocks, int count, int numSamples, const WahSettings& settings,
                               const ModulationSettings& mod, ClipCounts&) noexcept
{
    // Leaving early marks no block as done, so the channels remain for the other paths.
    if (settings.filter != WahSettings::ladder || movesSweep (mod))
        return;

    // These arrays hold one entry per channel, so count must not exceed lanes::maxChannels.
    lanes::WahLadderBlock laned[lanes::maxChannels];
    EffectChannelBlock* lanedBlocks[lanes::maxChannels];
    int numLaned = 0;
    for (int c = 0; c < count; ++c)
    {
        auto& state = *blocks[c].state;
        if (! restsOnLfo (state, settings) || ! state.wahLadder.glidesThreeCoefficients())
            continue;

        // Laying out the block already advances the channel's LFO, so from here the channel has to
        // be finished in the lanes.
        laned[numLaned] = ladderBlock (state, settings, blocks[c].input, blocks[c].output, numSamples);
        lanedBlocks[numLaned++] = &blocks[c];
    }

    lanes::runWahLadders (laned, numLaned, numSamples);

    for (int c = 0; c < numLaned; ++c)
    {
        // The lanes worked on copied state; it has to return to the channel for the next block to
        // carry on smoothly.
        keepLadder (*lanedBlocks[c]->state, laned[c]);
        lanedBlocks[c]->done = true;
    }
}
