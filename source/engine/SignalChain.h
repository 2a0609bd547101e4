#pragma once

#include "dsp/ChannelState.h"
#include "dsp/LevelDetectors.h"
#include "engine/Effects.h"
#include "params/ParameterSnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <map>
#include <vector>

// The most input channels the engine processes.
constexpr int MAX_CHANNELS = 16;

// One state per processed channel, and one spare.
using ChannelStates = std::array<channelComprStateT, MAX_CHANNELS + 1>;

// 0 and 1 accumulate a stereo output; 16 holds the mono sum of a stereo input.
using WorkBuffers = std::array<std::vector<float>, MAX_CHANNELS + 1>;

// One block as the host-facing callback hands it over, with its settled channel counts.
struct ChainBlock
{
    juce::AudioBuffer<float>& buffer;
    int numSamples;
    int numInputs;      // main input channels, at most MAX_CHANNELS
    int numTotalInputs; // main and sidechain input channels, at most MAX_CHANNELS
    int numOutputs;     // main output channels
    float sampleRate;
    WahMidiValues wahMidi;
};

// The chain frame's smoothed values of one sample: dry/wet, parallel and output
// gains, and each effect's dry fade gain and pan gains.
struct FrameValues
{
    float dryWet, parallelGain, outGain, bypassGain;
    bool bypassing;
    float dryGain[numEffects], panLeft[numEffects], panRight[numEffects];
};

// Turns a parameter snapshot and a block of audio into processed audio: the channel
// plan, routing and cross-fades, the effects in their order, pan law, output gain,
// bypass fade, dry/wet and clipping. The state it runs lives with its owner.
class SignalChain
{
public:
    SignalChain (ChannelStates& states, WorkBuffers& workBuffers, SidechainDetector& sidechainDetector,
                 const std::map<int, int>& nextLfoType, const std::map<int, int>& prevLfoType);

    // Sizes every buffer and delay the chain uses for sampleRate, blocks of up to
    // maxBlockSize samples and up to numChannels processed channels. Allocates: call off
    // the audio thread.
    void prepare (float sampleRate, int maxBlockSize, int numChannels);

    // Processes the block in place. Allocates only for a block longer than any prepared.
    ClipCounts process (const ParameterSnapshot& p, const ChainBlock& block);

private:
    enum class OutputMode
    {
        stereoSum,  // one chain panned onto a stereo output
        trueStereo, // channel 0 on the left, the others on the right of a stereo output
        perChannel  // one output per channel, unpanned
    };

    struct ChannelPlan
    {
        int count = 0;
        OutputMode mode = OutputMode::perChannel;
        bool spreads = false;     // one input spread over more outputs
        bool sumsStereo = false;  // the two inputs are summed into one chain
    };

    // What every channel of the block shares.
    struct BlockSettings
    {
        ChannelPlan plan;
        Routing routing;
        ModulationSettings mod;
        Effects::Settings effects;
        WaveMorph waves[numEffects][2];    // of each effect's LFOs
        float stereoDelta[numEffects] {};  // 0..1, 0 unless true stereo
        float parallelGain = 1.0f;
        float sampleRate = 48000.0f;
        bool hasSidechain = false;
    };

    // What one channel's setup hands to its samples.
    struct ChannelRun
    {
        Effects::Channels effects;
    };

    // One channel's block between the effects' passes: the frame's values of each sample
    // (only the first while the frame rests), the slots' values, the route hand-over's
    // gains, each effect's input (what earlier ones handed it, then its whole input),
    // the output and chain fade gains of the effect running, and the wet sums of the output.
    struct ChannelBlock
    {
        std::vector<FrameValues> frames;
        std::vector<ModValues> modValues;
        std::vector<float> movedGains;
        std::array<std::vector<float>, numEffects> effectInputs;
        std::vector<float> effectOuts, chainGains;
        std::vector<float> wetLeft, wetRight;

        void grow (int numSamples);
    };

    // What every effect of one channel's block reads besides its own state.
    struct ChannelPass;

    // Writes a channel's samples to the output the way its plan's mode asks.
    struct OutputStage;

    void captureSidechain (const ChainBlock& block, bool hasSidechain);
    static void clearUnusedOutputs (const ChainBlock& block) noexcept;
    void realignStereoDeltas (const ParameterSnapshot& p, int numInputs) noexcept;
    static ChannelPlan planChannels (const ParameterSnapshot& p, const ChainBlock& block) noexcept;
    void growWorkBuffers (const ChainBlock& block, const ChannelPlan& plan);
    void growChannelPasses (int numSamples, int numChannels);
    void requestSwitches (const ParameterSnapshot& p, int numChannels) noexcept;
    Routing routeFromChannelZero (const ParameterSnapshot& p) const noexcept;
    BlockSettings makeBlockSettings (const ParameterSnapshot& p, const ChainBlock& block) noexcept;
    void detectSidechain (const ChainBlock& block, bool hasSidechain);
    void formChannelInputs (const ChainBlock& block, const ChannelPlan& plan) noexcept;
    ChannelRun setupChannel (int f, const ParameterSnapshot& p, const BlockSettings& b, const ChainBlock& block) noexcept;
    ChannelPass startChannel (int f, const BlockSettings& b, const ChainBlock& block) noexcept;
    void writeChannel (const ChannelPass& pass, const BlockSettings& b, const ChainBlock& block,
                       ClipCounts& clips) noexcept;
    bool tickFrames (channelComprStateT& s, ChannelBlock& buffers, bool trueStereo, int f, int numSamples) noexcept;
    void tickModValues (channelComprStateT& s, ChannelBlock& buffers, const BlockSettings& b, int numSamples) noexcept;
    template <typename Unit>
    void runEffect (const BlockSettings& b, const ChannelRun* runs, const ChannelPass* passes, int count,
                    ClipCounts& clips) noexcept;
    template <typename Step>
    static void forEachFrame (const ChannelPass& pass, Step&& step) noexcept;
    template <typename Gain>
    static void routeOutput (int e, int receiver, const ChannelPass& pass, Gain gain) noexcept;
    void finishBlock (const ChainBlock& block, const ChannelPlan& plan) noexcept;

    ChannelStates& states;
    WorkBuffers& workBuffers;
    SidechainDetector& sidechainDetector;
    const std::map<int, int>& nextLfoType;
    const std::map<int, int>& prevLfoType;

    // Each channel's gained input block, and the sidechain as it arrived: outputs
    // are written into the host's buffer, whose slots the inputs share.
    std::array<std::vector<float>, MAX_CHANNELS> gainedInputs;
    std::array<float*, MAX_CHANNELS> channelInputs {};
    std::vector<float> sidechainSamples;

    // Each effect runs for every channel before the next one does.
    std::array<ChannelBlock, MAX_CHANNELS> channelBlocks;
};
