#include "engine/SignalChain.h"

#include "engine/Chorus.h"
#include "engine/EffectCommon.h"
#include "engine/EffectFades.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr int effectSwitches[numEffects] { ParamIndex::Wah_On, ParamIndex::Chorus_On, ParamIndex::Phaser_On,
                                           ParamIndex::Trem_On };

void ensureSize (std::vector<float>& v, int numSamples)
{
    if ((int) v.size() < numSamples)
        v.resize ((size_t) numSamples);
}

float panPosition (const ParameterSnapshot& p, int index) noexcept { return p[index] / 200.0f + 0.5f; }

// (left, right) gains of a main-output contribution at pan position pan (0 left, 1 right).
std::pair<float, float> panGains (float pan, bool trueStereo, int channel) noexcept
{
    if (! trueStereo)
        return { 1.0f - pan, pan };
    if (channel == 0)
        return pan <= 0.5f ? std::pair { 1.0f, 0.0f } : std::pair { 2.0f - 2.0f * pan, 2.0f * pan - 1.0f };
    return pan <= 0.5f ? std::pair { 1.0f - 2.0f * pan, 2.0f * pan } : std::pair { 0.0f, 1.0f };
}

// The stereo spread of a per-channel setting: channel f of n gets 1 - f·delta/(n - 1).
float spread (float delta, int f, int numChannels) noexcept
{
    return f == 0 ? 1.0f : 1.0f - (float) f * delta / (float) (numChannels - 1);
}

// Applies the channel's input gain in place, gliding in dB.
// A non-finite input sample becomes silence: the delay line, the filters and the
// level windows would otherwise keep it long after the host sent it.
// The chain frame's smoothed values of one sample: dry/wet, parallel and output
// gains, and each effect's dry fade gain and pan gains.
struct FrameValues
{
    float dryWet, parallelGain, outGain, bypassGain;
    bool bypassing;
    float dryGain[numEffects], panLeft[numEffects], panRight[numEffects];
};

// Advances the frame's smoothers, ramps and fades by one sample, including those the
// effects read, and writes the frame's values to v. The chain fades are left to the
// routing, after the effects: the chorus looks at its fade's state first.
void tickFrame (channelComprStateT& s, bool trueStereo, int channel, FrameValues& v) noexcept
{
    s.phaserAmount.getNextValue();
    s.phaserFeedback.getNextValue();
    s.chorusAmount.getNextValue();
    s.wahAmount.tick();
    s.tremAmount.tick();
    s.tremDepth.tick();
    s.wahLfoDepth.tick();

    v.dryWet = s.dryWet.getNextValue();
    v.parallelGain = s.parallelGain.tick();
    v.outGain = s.outGain.tick();
    v.bypassing = s.bypassFade.state != fadeOff;
    v.bypassGain = v.bypassing ? tickFade (s.bypassFade) : 0.0f;

    const float pans[numEffects] { s.wahPan.tick(), s.chorusPan.tick(), s.phaserPan.tick(), s.tremPan.tick() };
    for (int e = 0; e < numEffects; ++e)
    {
        const auto [gl, gr] = panGains (pans[e], trueStereo, channel);
        v.dryGain[e] = tickFade (s.dryFade[e]);
        v.panLeft[e] = gl;
        v.panRight[e] = gr;
    }
}

bool resting (const EffectFade& fade) noexcept { return fade.state == fadeOff || fade.state == fadeOn; }

// True when nothing tickFrame advances is in motion, so that it would give the
// same values at every sample of the block and change nothing.
bool frameRests (const channelComprStateT& s) noexcept
{
    for (const auto* smoother : { &s.phaserAmount, &s.phaserFeedback, &s.chorusAmount, &s.dryWet })
        if (smoother->isSmoothing())
            return false;
    for (const auto* ramp : { &s.wahAmount, &s.tremAmount, &s.tremDepth, &s.wahLfoDepth, &s.parallelGain,
                              &s.outGain, &s.wahPan, &s.chorusPan, &s.phaserPan, &s.tremPan })
        if (ramp->step != 0.0f)
            return false;
    for (const auto& fade : s.dryFade)
        if (! resting (fade))
            return false;
    return resting (s.bypassFade);
}

// Renders ahead the block of every LFO that the samples run once each and no
// modulation slot retunes within the block. A slot that points nowhere needs only
// its last value, which the chorus time may read in the next block.
void startLfoTracks (channelComprStateT& s, const ModulationSettings& mod, int n) noexcept
{
    using Use = LfoTrack::Use;
    const auto slotUse = [] (int dest) { return isModDestination (dest) ? Use::all : Use::lastOnly; };
    const auto unlessRetuned = [&mod] (int rateDest) { return mod.targets (rateDest) ? Use::eachAsked : Use::all; };

    // The chorus reads its LFO at every sample while it stays chained and switched on,
    // swept at a depth that no slot changes within the block.
    const auto running = [] (const EffectFade& fade) { return fade.state == fadeIn || fade.state == fadeOn; };
    const bool chorusSweeps = running (s.chainFade[chorusEffect]) && running (s.onFade[chorusEffect])
                              && s.chorusDelay.depth.target > 0.0f && ! mod.targets (ModDest::chorusDepth);

    LfoTrack::startBlocks (
        {
            { s.phaserTrack, s.phaserLfo, unlessRetuned (ModDest::phaserRate) },
            { s.phaserQTrack, s.phaserQLfo, Use::all },
            { s.wahTrack, s.wahLfo, unlessRetuned (ModDest::wahRate) },
            { s.tremTrack, s.tremLfo, unlessRetuned (ModDest::tremoloRate) },
            { s.chorusDelay.lfoTrack, s.chorusDelay.lfo, chorusSweeps ? unlessRetuned (ModDest::chorusRate) : Use::eachAsked },
            { s.modTrack1, s.modLfo1, mod.source1 == sidechainModSource ? Use::eachAsked : slotUse (mod.dest1) },
            { s.modTrack2, s.modLfo2, slotUse (mod.dest2) },
        },
        n);
}

void applyInputGain (LinearRamp& gainDb, float* x, int numSamples) noexcept
{
    float db = gainDb.value;
    float gain = std::pow (10.0f, db / 20.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        if (const float next = gainDb.tick(); next != db)
        {
            db = next;
            gain = std::pow (10.0f, db / 20.0f);
        }
        x[i] = std::isfinite (x[i]) ? x[i] * gain : 0.0f;
    }
}
} // namespace

SignalChain::SignalChain (ChannelStates& statesToUse, WorkBuffers& buffersToUse, SidechainDetector& detector,
                          const std::map<int, int>& next, const std::map<int, int>& prev)
    : states (statesToUse), workBuffers (buffersToUse), sidechainDetector (detector), nextLfoType (next),
      prevLfoType (prev)
{
}

void SignalChain::prepare (int maxBlockSize)
{
    for (auto& buffer : workBuffers)
        buffer.reserve ((size_t) maxBlockSize);
    for (auto& input : gainedInputs)
        ensureSize (input, maxBlockSize);
    ensureSize (sidechainSamples, maxBlockSize);

    for (int k = 0; k < MAX_CHANNELS; ++k)
        states[(size_t) k].prepare (maxBlockSize);
    sidechainDetector.prepare (maxBlockSize);
}

ClipCounts SignalChain::process (const ParameterSnapshot& p, const ChainBlock& block)
{
    const int n = block.numSamples;
    const bool hasSidechain = block.numInputs < block.numTotalInputs;

    // The sidechain may share a buffer slot with an output that is cleared or written below.
    captureSidechain (block, hasSidechain);
    clearUnusedOutputs (block);
    realignStereoDeltas (p, block.numInputs);

    auto settings = makeBlockSettings (p, block);
    settings.hasSidechain = hasSidechain;
    growWorkBuffers (block, settings.plan);

    if (hasSidechain)
        sidechainDetector.process (sidechainSamples.data(), n, block.sampleRate);
    else
        sidechainDetector.processWithoutSidechain();

    settings.wah = WahSettings::fromSnapshot (p, block.sampleRate, sidechainDetector.getLevelDb(),
                                              settings.routing.next[wahEffect] != noEffect);
    formChannelInputs (block, settings.plan);

    ClipCounts clips;
    for (int f = 0; f < settings.plan.count; ++f)
        processChannel (f, p, settings, setupChannel (f, p, settings, block), block, clips);

    finishBlock (block, settings.plan);
    return clips;
}

void SignalChain::captureSidechain (const ChainBlock& block, bool hasSidechain)
{
    if (! hasSidechain)
        return;

    ensureSize (sidechainSamples, block.numSamples);
    std::copy_n (block.buffer.getReadPointer (block.numInputs), block.numSamples, sidechainSamples.begin());
}

void SignalChain::clearUnusedOutputs (const ChainBlock& block) noexcept
{
    for (int c = block.numInputs; c < block.buffer.getNumChannels(); ++c)
        block.buffer.clear (c, 0, block.numSamples);
}

// Setting a stereo delta to 0 brings that effect's LFOs of all channels back into phase.
void SignalChain::realignStereoDeltas (const ParameterSnapshot& p, int numInputs) noexcept
{
    if (numInputs < 1)
        return;

    const auto wasZeroed = [&p] (int index)
    { return p.current[(size_t) index] == 0.0f && p.previous[(size_t) index] != 0.0f; };

    for (int k = 0; k < std::max (1, numInputs); ++k)
    {
        auto& s = states[(size_t) k];
        if (wasZeroed (ParamIndex::Phaser_StereoDelta))
        {
            s.phaserLfo.resetPhase();
            s.phaserQLfo.resetPhase();
        }
        if (wasZeroed (ParamIndex::Chorus_StereoDelta))
            s.chorusDelay.lfo.resetPhase();
        if (wasZeroed (ParamIndex::Wah_StereoDelta))
            s.wahLfo.resetPhase();
        if (wasZeroed (ParamIndex::Tremelo_StereoDelta))
            s.tremLfo.resetPhase();
    }
}

SignalChain::ChannelPlan SignalChain::planChannels (const ParameterSnapshot& p, const ChainBlock& block) noexcept
{
    ChannelPlan plan;
    const bool trueStereo = p[ParamIndex::TrueStereo] > 0.5f;
    const int nIn = block.numInputs;
    const int nOut = block.numOutputs;

    plan.spreads = nIn < nOut && trueStereo;
    plan.mode = nOut != 2 ? OutputMode::perChannel : trueStereo ? OutputMode::trueStereo : OutputMode::stereoSum;
    plan.sumsStereo = plan.mode == OutputMode::stereoSum && nIn == 2;

    // Without an input nothing runs; a channel without an output is skipped.
    const int wanted = plan.spreads ? nOut : nIn;
    plan.count = nIn == 0 ? 0 : std::min ({ wanted, nOut, MAX_CHANNELS });
    if (plan.mode == OutputMode::stereoSum)
        plan.count = std::min (plan.count, 1);
    return plan;
}

void SignalChain::growWorkBuffers (const ChainBlock& block, const ChannelPlan& plan)
{
    const int last = std::min (std::max (block.numInputs, block.numOutputs), MAX_CHANNELS);
    for (int k = 0; k <= last; ++k)
    {
        auto& buffer = workBuffers[(size_t) k];
        ensureSize (buffer, block.numSamples);
        std::fill_n (buffer.begin(), block.numSamples, 0.0f);
    }

    if (plan.sumsStereo)
        ensureSize (workBuffers[MAX_CHANNELS], block.numSamples);
}

void SignalChain::requestSwitches (const ParameterSnapshot& p, int numChannels) noexcept
{
    bool anyOn = false;
    for (int index : effectSwitches)
        anyOn = anyOn || p[index] > 0.5f;

    for (int f = 0; f < numChannels; ++f)
    {
        auto& s = states[(size_t) f];
        for (int e = 0; e < numEffects; ++e)
            requestFade (s.onFade[e], p[effectSwitches[e]] > 0.5f);
        requestFade (s.bypassFade, ! anyOn);
    }
}

Routing SignalChain::routeFromChannelZero (const ParameterSnapshot& p) const noexcept
{
    std::array<bool, numEffects> active {};
    for (int e = 0; e < numEffects; ++e)
        active[(size_t) e] = states[0].onFade[e].state != fadeOff;

    const std::array<int, numEffects> next {
        outDestReceiver (wahEffect, p[ParamIndex::Wah_OutDest]),
        outDestReceiver (chorusEffect, p[ParamIndex::Chorus_OutDest]),
        outDestReceiver (phaserEffect, p[ParamIndex::Phaser_OutDest]),
        noEffect, // the tremolo always feeds the main output
    };

    return resolveRouting (active, next);
}

SignalChain::BlockSettings SignalChain::makeBlockSettings (const ParameterSnapshot& p, const ChainBlock& block) noexcept
{
    BlockSettings b;
    b.sampleRate = block.sampleRate;
    b.plan = planChannels (p, block);

    const bool trueStereo = p[ParamIndex::TrueStereo] > 0.5f;
    b.phaserDelta = trueStereo ? p[ParamIndex::Phaser_StereoDelta] / 100.0f : 0.0f;
    b.chorusDelta = trueStereo ? p[ParamIndex::Chorus_StereoDelta] / 100.0f : 0.0f;
    b.wahDelta = trueStereo ? p[ParamIndex::Wah_StereoDelta] / 100.0f : 0.0f;
    b.tremoloDelta = trueStereo ? p[ParamIndex::Tremelo_StereoDelta] / 100.0f : 0.0f;

    b.mod = ModulationSettings::fromSnapshot (p);
    b.phaserWave = splitEffectWave (p[ParamIndex::Phaser_LFOWave], nextLfoType, prevLfoType);
    b.phaserQWave = splitEffectWave (p[ParamIndex::Phaser_Q_LFOWave], nextLfoType, prevLfoType);
    b.chorusWave = splitEffectWave (p[ParamIndex::Chorus_Wave], nextLfoType, prevLfoType);
    b.wahWave = splitEffectWave (p[ParamIndex::Wah_LFO_Wave], nextLfoType, prevLfoType);
    b.tremoloWave = splitEffectWave (p[ParamIndex::Trem_Wave], nextLfoType, prevLfoType);
    b.tremolo = TremoloSettings::fromSnapshot (p, block.sampleRate);

    requestSwitches (p, b.plan.count);
    b.routing = routeFromChannelZero (p);
    b.parallelGain = b.routing.chains >= 2 ? 1.0f / (float) b.routing.chains : 1.0f;
    b.phaser = PhaserSettings::fromSnapshot (p, block.sampleRate, b.routing.next[phaserEffect] != noEffect);
    return b;
}

void SignalChain::formChannelInputs (const ChainBlock& block, const ChannelPlan& plan) noexcept
{
    const int n = block.numSamples;

    if (plan.sumsStereo)
    {
        auto* sum = workBuffers[MAX_CHANNELS].data();
        const auto* left = block.buffer.getReadPointer (0);
        const auto* right = block.buffer.getReadPointer (1);
        for (int i = 0; i < n; ++i)
            sum[i] = left[i] + right[i];
        channelInputs[0] = sum;
        return;
    }

    for (int f = 0; f < plan.count; ++f)
    {
        ensureSize (gainedInputs[(size_t) f], n);
        const int source = std::min (f, block.numInputs - 1);
        std::copy_n (block.buffer.getReadPointer (source), n, gainedInputs[(size_t) f].begin());
        channelInputs[(size_t) f] = gainedInputs[(size_t) f].data();
    }
}

SignalChain::ChannelRun SignalChain::setupChannel (int f, const ParameterSnapshot& p, const BlockSettings& b,
                                                   const ChainBlock& block) noexcept
{
    auto& s = states[(size_t) f];
    const auto& routing = b.routing;
    const float fs = b.sampleRate;

    for (int e = 0; e < numEffects; ++e)
    {
        requestFade (s.chainFade[e], routing.inChain[(size_t) e]);
        requestFade (s.dryFade[e], routing.dry[(size_t) e]);
    }

    s.dryWet.setTargetValue (p[ParamIndex::DryWet] / 100.0f);
    retarget (s.outGain, std::pow (10.0f, p[ParamIndex::OutGain] / 20.0f));
    retarget (s.inGainDb, p[ParamIndex::InGain]);
    retarget (s.parallelGain, b.parallelGain);
    retarget (s.wahPan, panPosition (p, ParamIndex::Wah_Pan_LR));
    retarget (s.chorusPan, panPosition (p, ParamIndex::Chorus_Pan_LR));
    retarget (s.phaserPan, panPosition (p, ParamIndex::Phaser_Pan_LR));
    retarget (s.tremPan, panPosition (p, ParamIndex::Trem_Pan_LR));

    setupModulationLfos (s, p, fs);
    setupPhaserChannel (s, p, b.phaserWave, b.phaserQWave, spread (b.phaserDelta, f, b.plan.count), fs);
    setupChorusChannel (s, p, b.mod, b.chorusWave, spread (b.chorusDelta, f, b.plan.count), fs);

    ChannelRun run;
    const float releaseFactor = f == 0 ? 1.0f : 1.0f - b.wahDelta / 2.0f;
    run.wah = setupWahChannel (s, p, b.wah, b.mod, b.wahWave, spread (b.wahDelta, f, b.plan.count), releaseFactor,
                               block.noteVelocity, block.wahControllerValue);
    run.tremoloRate = setupTremoloChannel (s, p, b.tremolo, b.mod, b.tremoloWave,
                                           spread (b.tremoloDelta, f, b.plan.count));

    const int n = block.numSamples;
    startLfoTracks (s, b.mod, n);
    applyInputGain (s.inGainDb, channelInputs[(size_t) f], n);
    splitTremoloBands (s, channelInputs[(size_t) f], n);
    s.updateLevelDetectors (fs, n);
    run.tremoloGate = tremoloGate (b.tremolo, s.blockHistory.getRecentLevelDb());
    return run;
}

void SignalChain::processChannel (int f, const ParameterSnapshot& p, const BlockSettings& blockSettings,
                                  const ChannelRun& channelRun, const ChainBlock& block, ClipCounts& clips) noexcept
{
    // Local copies: the state written every sample cannot alias them, so the
    // settings' tests stay in registers instead of being reloaded per sample.
    const BlockSettings b = blockSettings;
    const ChannelRun run = channelRun;
    auto& s = states[(size_t) f];
    const auto& next = b.routing.next;
    const auto mode = b.plan.mode;
    const bool panned = mode != OutputMode::perChannel;
    const bool trueStereo = mode == OutputMode::trueStereo;
    const float sweepRate = p[ParamIndex::Phaser_Rate] * spread (b.phaserDelta, f, b.plan.count);

    const float* x = channelInputs[(size_t) f];
    const float* leftDry = channelInputs[0];
    const float* sidechainEnvelope = sidechainDetector.getEnvelope();
    float* outLeft = mode == OutputMode::perChannel ? block.buffer.getWritePointer (f) : workBuffers[0].data();
    float* outRight = workBuffers[1].data();

    // Unless the wah follows it sample by sample, the level window takes the block at once.
    const bool levelPerSample = readsLevelWindow (b.wah);
    if (! levelPerSample)
        s.rmsWindow.pushSquaresOf (x, block.numSamples);

    // With both slots pointing nowhere only their last values count: the chorus time
    // may read the first one in the next block.
    const bool slotsIdle = ! isModDestination (b.mod.dest1) && ! isModDestination (b.mod.dest2);
    if (slotsIdle)
        skipModValues (s, b.mod, block.numSamples - 1);

    // A frame at rest gives the same values all block long: they are taken once.
    const bool rests = frameRests (s);
    FrameValues v;
    tickFrame (s, trueStereo, f, v);

    for (int i = 0; i < block.numSamples; ++i)
    {
        const float xi = x[i];
        if (levelPerSample)
            s.pushLevelSample (xi);

        if (i > 0 && ! rests)
            tickFrame (s, trueStereo, f, v);
        const float dw = v.dryWet;

        const auto m = slotsIdle && i + 1 < block.numSamples
                           ? ModValues {}
                           : nextModValues (s, b.mod, b.hasSidechain ? sidechainSamples[(size_t) i] : 0.0f);

        float into[numEffects] {};
        float left = 0.0f, right = 0.0f;

        // Hands an effect's output to its receiver, or adds it to the main output.
        const auto route = [&] (int e, float out)
        {
            const float gain = tickFade (s.chainFade[e]);
            if (next[(size_t) e] != noEffect)
            {
                into[next[(size_t) e]] += gain * out;
            }
            else if (panned)
            {
                left += v.panLeft[e] * gain * out;
                right += v.panRight[e] * gain * out;
            }
            else
            {
                left += gain * out;
            }
        };

        const float wahIn = v.dryGain[wahEffect] * xi;
        route (wahEffect, processWah (s, b.wah, run.wah, b.mod, m, b.hasSidechain ? sidechainEnvelope[i] : 0.0f, wahIn));

        const float chorusIn = into[chorusEffect] + v.dryGain[chorusEffect] * xi;
        route (chorusEffect, processChorus (s, p, b.mod, m, next[chorusEffect] != noEffect, b.sampleRate, chorusIn,
                                            clips.chorus));

        const float phaserIn = into[phaserEffect] + v.dryGain[phaserEffect] * xi;
        route (phaserEffect, processPhaser (s, b.phaser, b.mod, m, sweepRate, phaserIn, clips.phaser));

        const float tremIn = into[tremoloEffect] + v.dryGain[tremoloEffect] * xi;
        route (tremoloEffect, processTremolo (s, b.tremolo, b.mod, m, run.tremoloRate, run.tremoloGate, tremIn, i));

        // Output steps.
        left *= v.parallelGain;
        right *= v.parallelGain;
        const float og = v.outGain;
        if (panned)
        {
            left *= og;
            right *= og;
        }

        const bool bypassing = v.bypassing;
        const float gb = v.bypassGain;

        switch (mode)
        {
            case OutputMode::stereoSum:
                if (bypassing)
                    left = right = (1.0f - gb) * left + gb * xi;
                outLeft[i] = clipAndCount (dw * left + (1.0f - dw) * xi, clips.output);
                outRight[i] = clipAndCount (dw * right + (1.0f - dw) * xi, clips.output);
                break;

            case OutputMode::trueStereo:
                if (f == 0)
                {
                    outLeft[i] = bypassing ? (1.0f - gb) * left + gb * xi : left;
                    outRight[i] = right;
                    break;
                }
                // Each side keeps the dry signal of its own channel.
                if (bypassing)
                    right = (1.0f - gb) * right + gb * xi;
                outLeft[i] = clipAndCount (dw * (left + outLeft[i]) + (1.0f - dw) * leftDry[i], clips.output);
                outRight[i] = clipAndCount (dw * (right + outRight[i]) + (1.0f - dw) * xi, clips.output);
                break;

            case OutputMode::perChannel:
                if (bypassing)
                    left = (1.0f - gb) * left + gb * xi;
                outLeft[i] = clipAndCount (og * (dw * left + (1.0f - dw) * xi), clips.output);
                break;
        }
    }
}

void SignalChain::finishBlock (const ChainBlock& block, const ChannelPlan& plan) noexcept
{
    auto& buffer = block.buffer;
    const int n = block.numSamples;
    const int nIn = block.numInputs;

    if (block.numOutputs == 2)
    {
        buffer.copyFrom (0, 0, workBuffers[0].data(), n);
        buffer.copyFrom (1, 0, workBuffers[1].data(), n);
        return;
    }

    if (block.numOutputs > 2 && nIn > 0 && nIn < block.numOutputs && ! plan.spreads)
        for (int c = nIn; c < std::min (block.numOutputs, MAX_CHANNELS); ++c)
            buffer.copyFrom (c, 0, buffer, nIn - 1, 0, n);
}
