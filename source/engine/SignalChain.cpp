#include "engine/SignalChain.h"

#include "engine/EffectFades.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
template <typename T>
void ensureSize (std::vector<T>& v, int numSamples)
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

// Advances the frame's smoothers, ramps and fades by one sample and writes the
// frame's values to v. The effects tick their own ramps, and the chain fades are
// left to the routing, after the effects: the chorus looks at its fade's state first.
void tickFrame (channelComprStateT& s, bool trueStereo, int channel, FrameValues& v) noexcept
{
    v.dryWet = s.dryWet.getNextValue();
    v.parallelGain = s.parallelGain.tick();
    v.outGain = s.outGain.tick();
    v.bypassing = s.bypassFade.state != fadeOff;
    v.bypassGain = v.bypassing ? tickFade (s.bypassFade) : 0.0f;

    for (int e = 0; e < numEffects; ++e)
    {
        const auto [gl, gr] = panGains (s.pan[e].tick(), trueStereo, channel);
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
    if (s.dryWet.isSmoothing())
        return false;
    for (const auto* ramp : { &s.parallelGain, &s.outGain })
        if (ramp->step != 0.0f)
            return false;
    for (int e = 0; e < numEffects; ++e)
        if (s.pan[e].step != 0.0f || ! resting (s.dryFade[e]))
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

// Input samples beyond this (80 dB over full scale) are limited to it: no real signal
// comes near, and larger ones would overflow the filters' and feedback paths' floats.
constexpr float inputLimit = 1.0e4f;

// Applies the channel's input gain in place, gliding in dB.
// A non-finite input sample becomes silence: the delay line, the filters and the
// level windows would otherwise keep it long after the host sent it.
void applyInputGain (LinearRamp& gainDb, float* x, int numSamples) noexcept
{
    float db = gainDb.value;
    float gain = std::pow (10.0f, db / 20.0f);
    // Written without branches, as std::clamp and std::isfinite are for finite values.
    const auto gained = [&gain] (float v)
    {
        const float limited = std::min (std::max (v * gain, -inputLimit), inputLimit);
        return std::abs (v) <= std::numeric_limits<float>::max() ? limited : 0.0f;
    };

    // At rest, one loop the compiler vectorises.
    if (gainDb.step == 0.0f)
    {
        for (int i = 0; i < numSamples; ++i)
            x[i] = gained (x[i]);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (const float next = gainDb.tick(); next != db)
        {
            db = next;
            gain = std::pow (10.0f, db / 20.0f);
        }
        x[i] = gained (x[i]);
    }
}

// Starts moving the effects' outputs to the block's receivers, unless a move is under
// way: a change that arrives meanwhile waits for it. The first block routes at once.
void beginRouteHandover (RouteHandover& h, const std::array<int, numEffects>& receivers) noexcept
{
    const bool moving = h.routed && h.fade.state != fadeOn;
    if (moving || (h.routed && std::equal (receivers.begin(), receivers.end(), h.to)))
        return;

    std::copy (h.to, h.to + numEffects, h.from);
    std::copy (receivers.begin(), receivers.end(), h.to);
    h.fade.position = 0;
    h.fade.state = h.routed ? fadeIn : fadeOn;
    if (! h.routed)
        h.fade.position = h.fade.length;
    h.routed = true;
}

// The wet signal cross-faded toward the dry one while every effect is switched off.
float bypassMix (float wet, float dry, const FrameValues& v) noexcept
{
    return (1.0f - v.bypassGain) * wet + v.bypassGain * dry;
}
} // namespace

// The output steps of one sample: the wet sums arrive with the parallel gain applied.
struct SignalChain::OutputStage
{
    OutputMode mode;
    int channel;
    float* left;          // the channel's own output, or the stereo sums
    float* right;
    const float* leftDry; // channel 0's input, the left side's dry signal in true stereo

    static OutputStage forChannel (int f, OutputMode mode, const ChainBlock& block, WorkBuffers& sums,
                                   const float* channelZeroInput) noexcept
    {
        float* own = mode == OutputMode::perChannel ? block.buffer.getWritePointer (f) : sums[0].data();
        return { mode, f, own, sums[1].data(), channelZeroInput };
    }

    void write (int i, float wetLeft, float wetRight, float x, const FrameValues& v, int& clips) const noexcept
    {
        // Panned outputs take the output gain before the dry/wet mix.
        switch (mode)
        {
            case OutputMode::stereoSum:
                writeStereoSum (i, wetLeft * v.outGain, wetRight * v.outGain, x, v, clips);
                break;
            case OutputMode::trueStereo:
                writeTrueStereo (i, wetLeft * v.outGain, wetRight * v.outGain, x, v, clips);
                break;
            case OutputMode::perChannel:
                writePerChannel (i, wetLeft, x, v, clips);
                break;
        }
    }

    // One chain on both sides; bypassed, both sides take the left side's cross-fade.
    void writeStereoSum (int i, float wetLeft, float wetRight, float x, const FrameValues& v,
                         int& clips) const noexcept
    {
        if (v.bypassing)
            wetLeft = wetRight = bypassMix (wetLeft, x, v);
        left[i] = clipAndCount (v.dryWet * wetLeft + (1.0f - v.dryWet) * x, clips);
        right[i] = clipAndCount (v.dryWet * wetRight + (1.0f - v.dryWet) * x, clips);
    }

    // Channel 0 writes its sums; each later channel adds its own and mixes in the dry
    // signals, each side that of its own channel.
    void writeTrueStereo (int i, float wetLeft, float wetRight, float x, const FrameValues& v,
                          int& clips) const noexcept
    {
        if (channel == 0)
        {
            left[i] = v.bypassing ? bypassMix (wetLeft, x, v) : wetLeft;
            right[i] = wetRight;
            return;
        }

        if (v.bypassing)
            wetRight = bypassMix (wetRight, x, v);
        left[i] = clipAndCount (v.dryWet * (wetLeft + left[i]) + (1.0f - v.dryWet) * leftDry[i], clips);
        right[i] = clipAndCount (v.dryWet * (wetRight + right[i]) + (1.0f - v.dryWet) * x, clips);
    }

    // Unpanned; the output gain reaches the wet and dry mix.
    void writePerChannel (int i, float wet, float x, const FrameValues& v, int& clips) const noexcept
    {
        if (v.bypassing)
            wet = bypassMix (wet, x, v);
        left[i] = clipAndCount (v.outGain * (v.dryWet * wet + (1.0f - v.dryWet) * x), clips);
    }
};

// What every effect of one channel's block reads besides its own state.
struct SignalChain::ChannelPass
{
    int channel;
    ChannelBlock* buffers;
    const float* input;
    const float* sidechainEnvelope; // null without a sidechain
    const FrameValues* frames;      // of each sample, or only the first while the frame rests
    bool framesMove;
    bool rampsMove;                 // the effects' ramps glide and are ticked every sample
    bool levelPerSample;            // the wah follows the level window sample by sample
    bool handingOver;
    bool panned;
    int numSamples;
};

SignalChain::SignalChain (ChannelStates& statesToUse, WorkBuffers& buffersToUse, SidechainDetector& detector,
                          const std::map<int, int>& next, const std::map<int, int>& prev)
    : states (statesToUse), workBuffers (buffersToUse), sidechainDetector (detector), nextLfoType (next),
      prevLfoType (prev)
{
}

void SignalChain::prepare (float sampleRate, int maxBlockSize, int numChannels)
{
    for (auto& buffer : workBuffers)
        buffer.reserve ((size_t) maxBlockSize);
    for (auto& input : gainedInputs)
        ensureSize (input, maxBlockSize);
    ensureSize (sidechainSamples, maxBlockSize);
    growChannelPasses (maxBlockSize, numChannels);

    for (int k = 0; k < MAX_CHANNELS; ++k)
        states[(size_t) k].prepare (sampleRate, maxBlockSize);
    sidechainDetector.prepare (sampleRate, maxBlockSize);
}

ClipCounts SignalChain::process (const ParameterSnapshot& p, const ChainBlock& block)
{
    const bool hasSidechain = block.numInputs < block.numTotalInputs;

    // The sidechain may share a buffer slot with an output that is cleared or written below.
    captureSidechain (block, hasSidechain);
    clearUnusedOutputs (block);
    realignStereoDeltas (p, block.numInputs);

    auto settings = makeBlockSettings (p, block);
    settings.hasSidechain = hasSidechain;
    growWorkBuffers (block, settings.plan);
    detectSidechain (block, hasSidechain);

    const EffectBlock effectBlock { block.sampleRate, sidechainDetector.getLevelDb(), settings.routing };
    Effects::forEach ([&] (auto unit)
                      {
                          using Unit = decltype (unit);
                          std::get<Unit::index> (settings.effects) = Unit::settings (p, effectBlock);
                      });
    formChannelInputs (block, settings.plan);

    const int count = settings.plan.count;
    std::array<ChannelRun, MAX_CHANNELS> runs;
    for (int f = 0; f < count; ++f)
        runs[(size_t) f] = setupChannel (f, p, settings, block);
    // Every block, whatever the tremolo's mode, so that the band filters stay warm.
    splitTremoloBands (states.data(), channelInputs.data(), count, block.numSamples);

    std::array<ChannelPass, MAX_CHANNELS> passes;
    for (int f = 0; f < count; ++f)
        passes[(size_t) f] = startChannel (f, settings, block);

    ClipCounts clips;
    Effects::forEach ([&] (auto unit)
                      { runEffect<decltype (unit)> (settings, runs.data(), passes.data(), count, clips); });
    for (int f = 0; f < count; ++f)
        writeChannel (passes[(size_t) f], settings, block, clips);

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
    const auto wasZeroed = [&p] (int index)
    { return p.current[(size_t) index] == 0.0f && p.previous[(size_t) index] != 0.0f; };

    for (int k = 0; k < numInputs; ++k)
        Effects::forEach ([&] (auto unit)
                          {
                              using Unit = decltype (unit);
                              if (wasZeroed (effectParameters[Unit::index].stereoDelta))
                                  Unit::resetLfoPhases (states[(size_t) k]);
                          });
}

SignalChain::ChannelPlan SignalChain::planChannels (const ParameterSnapshot& p, const ChainBlock& block) noexcept
{
    ChannelPlan plan;
    const bool trueStereo = isSwitchOn (p[ParamIndex::TrueStereo]);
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
    growChannelPasses (block.numSamples, plan.count);
    for (int f = 0; f < plan.count; ++f)
        states[(size_t) f].growBlockBuffers (block.numSamples);
}

// Only the channels that run: the buffers of a long block are large.
void SignalChain::growChannelPasses (int numSamples, int numChannels)
{
    for (int f = 0; f < std::min (numChannels, MAX_CHANNELS); ++f)
        channelBlocks[(size_t) f].grow (numSamples);
}

void SignalChain::ChannelBlock::grow (int numSamples)
{
    ensureSize (frames, numSamples);
    ensureSize (modValues, numSamples);
    for (auto* buffer : { &movedGains, &effectOuts, &chainGains, &wetLeft, &wetRight })
        ensureSize (*buffer, numSamples);
    for (auto& buffer : effectInputs)
        ensureSize (buffer, numSamples);
}

void SignalChain::requestSwitches (const ParameterSnapshot& p, int numChannels) noexcept
{
    bool anyOn = false;
    for (const auto& effect : effectParameters)
        anyOn = anyOn || isSwitchOn (p[effect.on]);

    for (int f = 0; f < numChannels; ++f)
    {
        auto& s = states[(size_t) f];
        for (int e = 0; e < numEffects; ++e)
            requestFade (s.onFade[e], isSwitchOn (p[effectParameters[e].on]));
        requestFade (s.bypassFade, ! anyOn);
    }
}

Routing SignalChain::routeFromChannelZero (const ParameterSnapshot& p) const noexcept
{
    std::array<bool, numEffects> active {};
    std::array<int, numEffects> next {};
    for (int e = 0; e < numEffects; ++e)
    {
        active[(size_t) e] = states[0].onFade[e].state != fadeOff;
        // An effect no OutDest code is offered for (the tremolo) always feeds the main output.
        next[(size_t) e] = outDestReceiver (e, p[effectParameters[e].outDest]);
    }
    return resolveRouting (active, next);
}

SignalChain::BlockSettings SignalChain::makeBlockSettings (const ParameterSnapshot& p, const ChainBlock& block) noexcept
{
    BlockSettings b;
    b.sampleRate = block.sampleRate;
    b.plan = planChannels (p, block);
    b.mod = ModulationSettings::fromSnapshot (p);

    const bool trueStereo = isSwitchOn (p[ParamIndex::TrueStereo]);
    for (int e = 0; e < numEffects; ++e)
    {
        const auto& effect = effectParameters[e];
        b.stereoDelta[e] = trueStereo ? p[effect.stereoDelta] / 100.0f : 0.0f;
        for (int w = 0; w < (int) std::size (effect.waves); ++w)
            if (effect.waves[w] != noParameter)
                b.waves[e][w] = splitEffectWave (p[effect.waves[w]], nextLfoType, prevLfoType);
    }

    requestSwitches (p, b.plan.count);
    b.routing = routeFromChannelZero (p);
    b.parallelGain = b.routing.chains >= 2 ? 1.0f / (float) b.routing.chains : 1.0f;
    return b;
}

void SignalChain::detectSidechain (const ChainBlock& block, bool hasSidechain)
{
    if (hasSidechain)
        sidechainDetector.process (sidechainSamples.data(), block.numSamples, block.sampleRate);
    else
        sidechainDetector.processWithoutSidechain();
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
    const int n = block.numSamples;
    float* input = channelInputs[(size_t) f];

    for (int e = 0; e < numEffects; ++e)
    {
        requestFade (s.chainFade[e], b.routing.inChain[(size_t) e]);
        requestFade (s.dryFade[e], b.routing.dry[(size_t) e]);
        retarget (s.pan[e], panPosition (p, effectParameters[e].pan));
    }
    beginRouteHandover (s.routeHandover, b.routing.next);

    s.dryWet.setTargetValue (p[ParamIndex::DryWet] / 100.0f);
    retarget (s.outGain, std::pow (10.0f, p[ParamIndex::OutGain] / 20.0f));
    retarget (s.inGainDb, p[ParamIndex::InGain]);
    retarget (s.parallelGain, b.parallelGain);
    setupModulationLfos (s, p, b.sampleRate);

    applyInputGain (s.inGainDb, input, n);
    s.updateLevelDetectors (b.sampleRate, n);

    ChannelRun run;
    Effects::forEach ([&] (auto unit)
                      {
                          using Unit = decltype (unit);
                          constexpr int e = Unit::index;
                          const EffectChannelSetup setup { b.mod, b.waves[e], f, b.plan.count, b.stereoDelta[e], input,
                                                           n, block.wahMidi };
                          std::get<e> (run.effects) = Unit::setupChannel (s, p, std::get<e> (b.effects), setup);
                      });

    startLfoTracks (s, b.mod, n);
    return run;
}

// Takes what the effects of channel f read from the frame, the slots and the
// hand-over, and clears the sums they add to.
SignalChain::ChannelPass SignalChain::startChannel (int f, const BlockSettings& b, const ChainBlock& block) noexcept
{
    auto& s = states[(size_t) f];
    auto& buffers = channelBlocks[(size_t) f];
    const int n = block.numSamples;
    const float* input = channelInputs[(size_t) f];

    // Unless the wah follows it sample by sample, the level window takes the block at once.
    const bool levelPerSample = readsLevelWindow (std::get<wahEffect> (b.effects));
    if (! levelPerSample)
        s.rmsWindow.pushSquaresOf (input, n);

    // The effects' ramps only move toward targets their setups gave.
    const bool rampsMove = ! s.effectRampsRest();
    const bool framesMove = tickFrames (s, buffers, b.plan.mode == OutputMode::trueStereo, f, n);
    tickModValues (s, buffers, b, n);

    auto& handover = s.routeHandover;
    const bool handingOver = handover.fade.state == fadeIn;
    if (handingOver)
        tickFadeInto (handover.fade, buffers.movedGains.data(), n);

    for (auto* sum : { &buffers.wetLeft, &buffers.wetRight, &buffers.effectInputs[1], &buffers.effectInputs[2],
                       &buffers.effectInputs[3] })
        std::fill_n (sum->begin(), n, 0.0f);

    return { f,
             &buffers,
             input,
             b.hasSidechain ? sidechainDetector.getEnvelope() : nullptr,
             buffers.frames.data(),
             framesMove,
             rampsMove,
             levelPerSample,
             handingOver,
             b.plan.mode != OutputMode::perChannel,
             n };
}

// Mixes channel f's wet sums with its dry input into the output.
void SignalChain::writeChannel (const ChannelPass& pass, const BlockSettings& b, const ChainBlock& block,
                                ClipCounts& clips) noexcept
{
    const auto output = OutputStage::forChannel (pass.channel, b.plan.mode, block, workBuffers, channelInputs[0]);
    forEachFrame (pass,
                  [&, left = pass.buffers->wetLeft.data(), right = pass.buffers->wetRight.data(),
                   input = pass.input] (int i, const FrameValues& v)
                  { output.write (i, left[i] * v.parallelGain, right[i] * v.parallelGain, input[i], v, clips.output); });
}

// Calls step (i, v) for each sample of the block with its frame values, which are
// taken out of the loop while the frame rests.
template <typename Step>
void SignalChain::forEachFrame (const ChannelPass& pass, Step&& step) noexcept
{
    if (pass.framesMove)
    {
        for (int i = 0; i < pass.numSamples; ++i)
            step (i, pass.frames[i]);
        return;
    }

    const FrameValues v = pass.frames[0];
    for (int i = 0; i < pass.numSamples; ++i)
        step (i, v);
}

// A frame at rest gives the same values all block long: they are taken once. True
// when the frame moves and every sample has values of its own.
bool SignalChain::tickFrames (channelComprStateT& s, ChannelBlock& buffers, bool trueStereo, int f,
                              int numSamples) noexcept
{
    const bool moves = ! frameRests (s);
    for (int i = 0; i < (moves ? numSamples : 1); ++i)
        tickFrame (s, trueStereo, f, buffers.frames[(size_t) i]);
    return moves;
}

// With both slots pointing nowhere only their last values count: the chorus time
// may read the first one in the next block.
void SignalChain::tickModValues (channelComprStateT& s, ChannelBlock& buffers, const BlockSettings& b,
                                 int numSamples) noexcept
{
    const bool slotsIdle = ! isModDestination (b.mod.dest1) && ! isModDestination (b.mod.dest2);
    const int first = slotsIdle ? std::max (numSamples - 1, 0) : 0;
    if (slotsIdle)
    {
        skipModValues (s, b.mod, first);
        std::fill_n (buffers.modValues.begin(), first, ModValues {});
    }

    for (int i = first; i < numSamples; ++i)
        buffers.modValues[(size_t) i] = nextModValues (s, b.mod, b.hasSidechain ? sidechainSamples[(size_t) i] : 0.0f);
}

// One effect over each channel's block: its input is what earlier effects handed it and
// its faded dry input (the first effect can receive nothing and takes its dry input as
// it is); its output, at its chain fade's gain, goes to its receiver's input or onto
// the main output, panned where the output is stereo.
template <typename Unit>
void SignalChain::runEffect (const BlockSettings& b, const ChannelRun* runs, const ChannelPass* passes, int count,
                             ClipCounts& clips) noexcept
{
    // Local copies: the state written every sample cannot alias them, so the
    // settings' tests stay in registers instead of being reloaded per sample.
    constexpr int e = Unit::index;
    const auto settings = std::get<e> (b.effects);
    const auto mod = b.mod;

    // Each channel's input and what it takes before its samples.
    std::array<EffectChannelBlock, MAX_CHANNELS> blocks;
    for (int f = 0; f < count; ++f)
    {
        const auto& pass = passes[f];
        auto& buffers = *pass.buffers;
        float* const in = buffers.effectInputs[(size_t) e].data();
        forEachFrame (pass,
                      [in, x = pass.input] (int i, const FrameValues& v)
                      {
                          const float dry = v.dryGain[e] * x[i];
                          in[i] = e == 0 ? dry : in[i] + dry;
                      });

        Unit::startSamples (states[(size_t) f], settings, std::get<e> (runs[f].effects), mod,
                            buffers.modValues.data(), pass.numSamples);
        blocks[(size_t) f] = { &states[(size_t) f], in, buffers.effectOuts.data(), false };
    }
    if (count > 0)
        Unit::processChannels (blocks.data(), count, passes[0].numSamples, settings, mod, clips);

    for (int f = 0; f < count; ++f)
    {
        auto& s = states[(size_t) f];
        const auto channel = std::get<e> (runs[f].effects);
        const auto pass = passes[f];
        const int n = pass.numSamples;
        auto& buffers = *pass.buffers;
        const float* const in = blocks[(size_t) f].input;
        const ModValues* const m = buffers.modValues.data();
        float* const out = buffers.effectOuts.data();
        float* const gains = buffers.chainGains.data();
        if (blocks[(size_t) f].done || Unit::processBlock (s, settings, channel, mod, in, out, n, clips))
            tickFadeInto (s.chainFade[e], gains, n);
        else
        {
            for (int i = 0; i < n; ++i)
            {
                if constexpr (e == wahEffect)
                    if (pass.levelPerSample)
                        s.pushLevelSample (pass.input[i]);
                if (pass.rampsMove)
                    Unit::tickRamps (s);

                const EffectSample sample { mod, m[i],
                                            pass.sidechainEnvelope != nullptr ? pass.sidechainEnvelope[i] : 0.0f, i };
                out[i] = Unit::process (s, settings, channel, sample, in[i], clips);
                gains[i] = tickFade (s.chainFade[e]);
            }
        }

        // Outside a hand-over, the block's receivers are the hand-over's targets.
        if (! pass.handingOver)
        {
            routeOutput (e, b.routing.next[e], pass, [gains] (int i) { return gains[i]; });
            continue;
        }

        const auto& handover = s.routeHandover;
        const float* const moved = buffers.movedGains.data();
        routeOutput (e, handover.from[e], pass, [gains, moved] (int i) { return gains[i] * (1.0f - moved[i]); });
        routeOutput (e, handover.to[e], pass, [gains, moved] (int i) { return gains[i] * moved[i]; });
    }
}

// Adds effect e's block output at gain (i) to its receiver's input or onto the main output.
template <typename Gain>
void SignalChain::routeOutput (int e, int receiver, const ChannelPass& pass, Gain gain) noexcept
{
    auto& buffers = *pass.buffers;
    const float* const out = buffers.effectOuts.data();
    float* const left = buffers.wetLeft.data();
    float* const right = buffers.wetRight.data();
    const int n = pass.numSamples;

    if (receiver != noEffect)
    {
        float* const to = buffers.effectInputs[(size_t) receiver].data();
        for (int i = 0; i < n; ++i)
            to[i] += gain (i) * out[i];
    }
    else if (pass.panned)
    {
        forEachFrame (pass,
                      [=] (int i, const FrameValues& v)
                      {
                          left[i] += v.panLeft[e] * gain (i) * out[i];
                          right[i] += v.panRight[e] * gain (i) * out[i];
                      });
    }
    else
    {
        for (int i = 0; i < n; ++i)
            left[i] += gain (i) * out[i];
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
