// Side-by-side cost of two chains of comparable open-source plug-ins from Debian, hosted
// through JUCE's LV2 hosting, measured the same way as ProcessBlockBench.cpp measures
// Quillfen with all four effects on: stereo, 48 kHz, noise in, ns per sample and channel.
//
// Install the peers with: apt-get install calf-plugins guitarix-lv2 (bundles in /usr/lib/lv2).
//
// Chains and settings (everything else at the plug-in's default):
//
//   calf (stereo plug-ins):
//     Calf Phaser          Active 1, LFO 1, Mod rate 1 Hz, Mod depth 4000 c, Center Freq 1000 Hz,
//                          Feedback 0.5, # Stages 6, Amount 1, Dry Amount 1
//     Calf Multi Chorus    Active 1, LFO 1, Mod Rate 1 Hz, Mod Depth 6 ms, Min Delay 5 ms,
//                          Voices 4, Amount 1, Dry Amount 1
//     Calf Pulsator        Bypass 0, Mode Sine, Timing Hz, Frequency 2 Hz, Modulation 0.8
//     Calf Envelope Filter Bypass 0, Mode 12dB/oct Bandpass, Mix 1, Resonance 4, Attack 20 ms,
//                          Release 200 ms, Lower 200 Hz, Upper 3000 Hz, Activation 1, Sidechain 0
//                          (its two sidechain inputs are fed silence)
//
//   guitarix (phaser, tremolo and auto-wah are mono, so each runs as two instances, one per
//   channel, as a host runs a mono plug-in on a stereo track):
//     GxPhaser             Dry/Wet 50, SPEED 1 Hz, LEVEL 0 dB
//     GxChorus-Stereo      enabled, Level 0.5, Delay 0.02, Depth 0.02, Freq 1 Hz
//     GxTremolo            Dry/Wet 100, Mode sine, Depth 0.8, Freq 2 Hz
//     GxAutoWah            enabled (it has no other controls)
//
// Quillfen itself is measured here too, as its VST3 and LV2 builds hosted the same way,
// with its four effects switched on in series as in ProcessBlockBench.cpp: set beside that
// benchmark's stereo case, it shows what the plug-in formats' boundary adds. The LV2
// host finds bundles only in the standard folders, so the benchmark points HOME at a
// temporary folder and copies the built bundle into its .lv2 folder.
//
// The tremolo sits before the envelope filter / auto-wah, so the filter sees a level that
// rises and falls at 2 Hz and sweeps with it even though the input is steady noise.
// Denormals are flushed around the whole chain, as a host's audio thread does (Quillfen
// does the same inside its processBlock).

#include "BlockBench.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int channels = 2;

struct Setting
{
    const char* parameter; // the parameter's name as the host sees it
    const char* value;     // a number in the port's own units, or a scale point's label
};

struct Peer
{
    const char* uri;
    std::vector<Setting> settings;
};

const std::vector<Peer> calfChain {
    { "http://calf.sourceforge.net/plugins/Phaser",
      { { "Active", "1" }, { "LFO", "1" }, { "Mod rate", "1" }, { "Mod depth", "4000" }, { "Center Freq", "1000" },
        { "Feedback", "0.5" }, { "# Stages", "6" }, { "Amount", "1" }, { "Dry Amount", "1" } } },
    { "http://calf.sourceforge.net/plugins/MultiChorus",
      { { "Active", "1" }, { "LFO", "1" }, { "Mod Rate", "1" }, { "Mod Depth", "6" }, { "Min Delay", "5" },
        { "Voices", "4" }, { "Amount", "1" }, { "Dry Amount", "1" } } },
    { "http://calf.sourceforge.net/plugins/Pulsator",
      { { "Bypass", "0" }, { "Mode", "Sine" }, { "Timing", "Hz" }, { "Frequency", "2" }, { "Modulation", "0.8" } } },
    { "http://calf.sourceforge.net/plugins/EnvelopeFilter",
      { { "Bypass", "0" }, { "Mode", "12dB/oct Bandpass" }, { "Mix", "1" }, { "Resonance", "4" }, { "Attack", "20" },
        { "Release", "200" }, { "Lower", "200" }, { "Upper", "3000" }, { "Activation", "1" }, { "Sidechain", "0" } } },
};

const std::vector<Peer> guitarixChain {
    { "http://guitarix.sourceforge.net/plugins/gx_phaser#_phaser",
      { { "Dry/Wet", "50" }, { "SPEED", "1" }, { "LEVEL", "0" } } },
    { "http://guitarix.sourceforge.net/plugins/gx_chorus_stereo#_chorus_stereo",
      { { "Level", "0.5" }, { "Delay", "0.02" }, { "Depth", "0.02" }, { "Freq", "1" } } },
    { "http://guitarix.sourceforge.net/plugins/gx_tremolo#_tremolo",
      { { "Dry/Wet", "100" }, { "Mode", "sine" }, { "Depth", "0.8" }, { "Freq", "2" } } },
    { "http://guitarix.sourceforge.net/plugins/gxautowah#autowah", {} },
};

// One effect of a chain: a stereo plug-in, or a mono one run once per channel.
struct Stage
{
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    juce::AudioBuffer<float> scratch; // for a plug-in with more ports than the two channels

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        const int length = buffer.getNumSamples();

        if (instances.size() == channels)
        {
            for (int c = 0; c < channels; ++c)
            {
                juce::AudioBuffer<float> one (buffer.getArrayOfWritePointers() + c, 1, length);
                instances[(size_t) c]->processBlock (one, midi);
            }
            return;
        }

        auto& plugin = *instances.front();
        if (scratch.getNumChannels() == channels)
        {
            plugin.processBlock (buffer, midi);
            return;
        }

        // Extra inputs (a sidechain) get silence; the first two outputs are the result.
        scratch.clear();
        for (int c = 0; c < channels; ++c)
            scratch.copyFrom (c, 0, buffer, c, 0, length);
        plugin.processBlock (scratch, midi);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, scratch, c, 0, length);
    }
};

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (256) == name)
            return parameter;
    return nullptr;
}

// Loads, configures and prepares one instance; returns an error message, or an empty string.
juce::String load (juce::LV2PluginFormat& format, const Peer& peer, int blockLength, bool report,
                   std::unique_ptr<juce::AudioPluginInstance>& result)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, peer.uri);
    if (types.isEmpty())
        return juce::String ("LV2 plug-in not installed: ") + peer.uri
               + " (apt-get install calf-plugins guitarix-lv2)";

    juce::String error;
    result = format.createInstanceFromDescription (*types[0], sampleRate, blockLength, error);
    if (result == nullptr)
        return juce::String ("cannot instantiate ") + peer.uri + ": " + error;

    auto& plugin = *result;
    plugin.enableAllBuses();
    plugin.setRateAndBufferSizeDetails (sampleRate, blockLength);

    if (auto* bypass = plugin.getBypassParameter())
        bypass->setValue (0.0f);

    juce::String summary;
    for (const auto& setting : peer.settings)
    {
        auto* parameter = findParameter (plugin, setting.parameter);
        if (parameter == nullptr)
            return juce::String ("no parameter '") + setting.parameter + "' on " + peer.uri;
        parameter->setValue (parameter->getValueForText (setting.value));
        summary << "  " << setting.parameter << " = " << parameter->getText (parameter->getValue(), 64);
    }

    plugin.prepareToPlay (sampleRate, blockLength);

    if (report)
        std::fprintf (stderr, "%s [%d in, %d out]%s\n", plugin.getName().toRawUTF8(),
                      plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels(), summary.toRawUTF8());
    return {};
}

juce::String build (juce::LV2PluginFormat& format, const std::vector<Peer>& chain, int blockLength, bool report,
                    std::vector<Stage>& stages)
{
    for (const auto& peer : chain)
    {
        Stage stage;
        std::unique_ptr<juce::AudioPluginInstance> first;
        if (auto error = load (format, peer, blockLength, report, first); error.isNotEmpty())
            return error;

        const int ins = first->getTotalNumInputChannels();
        const int outs = first->getTotalNumOutputChannels();
        stage.instances.push_back (std::move (first));

        if (ins == 1 && outs == 1)
        {
            std::unique_ptr<juce::AudioPluginInstance> second;
            if (auto error = load (format, peer, blockLength, false, second); error.isNotEmpty())
                return error;
            stage.instances.push_back (std::move (second));
        }
        else if (ins < channels || outs < channels)
        {
            return juce::String (peer.uri) + " has " + juce::String (ins) + " inputs and " + juce::String (outs)
                   + " outputs; expected mono or at least stereo";
        }
        else
        {
            stage.scratch.setSize (juce::jmax (ins, outs), blockLength);
        }

        stages.push_back (std::move (stage));
    }
    return {};
}

enum Chain : int
{
    calf,
    guitarix
};

// Runs a chain at a block length (arg 0) on stereo noise, reported per sample and
// channel, and as the share of one core that real time takes.
void peerChain (benchmark::State& state, Chain which)
{
    const auto& chain = which == calf ? calfChain : guitarixChain;
    const int blockLength = (int) state.range (0);

    juce::ScopedJuceInitialiser_GUI juce;
    juce::ScopedNoDenormals noDenormals;
    juce::LV2PluginFormat format;

    // Each chain's settings are printed once, on its first run.
    static bool reported[2] {};
    const bool report = ! std::exchange (reported[which], true);

    std::vector<Stage> stages;
    if (auto error = build (format, chain, blockLength, report, stages); error.isNotEmpty())
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    NoiseBlocks blocks (channels, blockLength, sampleRate);
    juce::MidiBuffer midi;
    const auto process = [&] (juce::AudioBuffer<float>& buffer)
    {
        for (auto& stage : stages)
            stage.process (buffer, midi);
    };

    // Half a second, past any start-up ramps and with every LFO and delay line running.
    const int settleBlocks = 24000 / blockLength + 1;
    for (int b = 0; b < settleBlocks; ++b)
        process (blocks.next());

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockLength; ++i)
            if (! std::isfinite (blocks.current().getSample (c, i)))
            {
                state.SkipWithError ("the chain's output is not finite");
                return;
            }

    timeBlocks (state, blocks, blockLength, channels, sampleRate, process);

    for (auto& stage : stages)
        for (auto& instance : stage.instances)
            instance->releaseResources();
}
#if defined(QUILLFEN_VST3_PATH) && defined(QUILLFEN_LV2_DIR)
enum Format : int
{
    vst3,
    lv2
};

// Quillfen's effects in series, by its parameters' normalised values: the three
// routing codes (into the chorus, the phaser, the tremolo) over their range of 0..100.
const std::pair<const char*, float> quillfenSettings[] {
    { "Wah_On", 1.0f },          { "Chorus_On", 1.0f },        { "Phaser_On", 1.0f },
    { "Trem_On", 1.0f },         { "Wah_OutDest", 0.01f },     { "Chorus_OutDest", 0.02f },
    { "Phaser_OutDest", 0.03f },
};

std::unique_ptr<juce::AudioPluginInstance> loadQuillfen (Format format, int blockLength, juce::String& error)
{
    juce::VST3PluginFormat vst3Format;
    juce::LV2PluginFormat lv2Format;
    juce::AudioPluginFormat& chosen = format == vst3 ? (juce::AudioPluginFormat&) vst3Format : lv2Format;
    const juce::String identifier = format == vst3 ? juce::File (QUILLFEN_VST3_PATH).getFullPathName() : QUILLFEN_LV2_URI;

    juce::OwnedArray<juce::PluginDescription> types;
    chosen.findAllTypesForFile (types, identifier);
    if (types.isEmpty())
    {
        error = "no Quillfen plug-in at " + identifier;
        return {};
    }
    auto plugin = chosen.createInstanceFromDescription (*types[0], sampleRate, blockLength, error);
    if (plugin == nullptr)
        return {};

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled() };
    stereo.outputBuses = { juce::AudioChannelSet::stereo() };
    plugin->setBusesLayout (stereo);
    for (const auto& [name, value] : quillfenSettings)
    {
        auto* parameter = findParameter (*plugin, name);
        if (parameter == nullptr)
        {
            error = juce::String ("no parameter ") + name;
            return {};
        }
        parameter->setValueNotifyingHost (value);
    }
    plugin->setRateAndBufferSizeDetails (sampleRate, blockLength);
    plugin->prepareToPlay (sampleRate, blockLength);
    return plugin;
}

// Quillfen hosted as a VST3 or an LV2 plug-in, stereo, block length arg 0.
void hostedQuillfen (benchmark::State& state, Format format)
{
    const int blockLength = (int) state.range (0);
    juce::ScopedJuceInitialiser_GUI juce;
    juce::ScopedNoDenormals noDenormals;

    juce::String error;
    auto plugin = loadQuillfen (format, blockLength, error);
    if (plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    // The plug-in keeps the channel counts of its ports; the buffer holds them all.
    NoiseBlocks blocks (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()),
                        blockLength, sampleRate);
    juce::MidiBuffer midi;
    const auto process = [&] (juce::AudioBuffer<float>& buffer) { plugin->processBlock (buffer, midi); };

    // Past the start-up fades, as ProcessBlockBench.cpp settles; the effects then
    // change the sound, which they would not if the settings had not reached them.
    const int settleBlocks = 16384 / blockLength + 1;
    juce::AudioBuffer<float> input;
    for (int b = 0; b < settleBlocks; ++b)
    {
        auto& block = blocks.next();
        input.makeCopyOf (block);
        process (block);
    }
    float largestChange = 0.0f;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockLength; ++i)
            largestChange = std::max (largestChange, std::abs (blocks.current().getSample (c, i) - input.getSample (c, i)));
    if (largestChange < 1e-3f)
    {
        state.SkipWithError ("the effects leave the sound as it is: the settings did not reach them");
        return;
    }

    timeBlocks (state, blocks, blockLength, channels, sampleRate, process);
    plugin->releaseResources();
}

// A home of the benchmark's own, with the built LV2 bundle where the LV2 host looks.
struct TemporaryHome
{
    juce::TemporaryFile folder { juce::File::getSpecialLocation (juce::File::tempDirectory), juce::TemporaryFile::useHiddenFile };

    TemporaryHome()
    {
        const auto home = folder.getFile();
        home.createDirectory();
        for (const char* variable : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            setenv (variable, home.getFullPathName().toRawUTF8(), 1);
        juce::File (QUILLFEN_LV2_DIR).copyDirectoryTo (home.getChildFile (".lv2/Quillfen.lv2"));
    }

    ~TemporaryHome() { folder.getFile().deleteRecursively(); }
};
#endif
} // namespace

BENCHMARK_CAPTURE (peerChain, calf, calf)->ArgName ("block")->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (peerChain, guitarix, guitarix)->ArgName ("block")->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
#if defined(QUILLFEN_VST3_PATH) && defined(QUILLFEN_LV2_DIR)
BENCHMARK_CAPTURE (hostedQuillfen, vst3, vst3)->ArgName ("block")->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (hostedQuillfen, lv2, lv2)->ArgName ("block")->Arg (512)->Unit (benchmark::kMicrosecond);
#endif

int main (int argc, char** argv)
{
#if defined(QUILLFEN_VST3_PATH) && defined(QUILLFEN_LV2_DIR)
    const TemporaryHome home;
#endif
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
