#pragma once

#include "core/PluginProcessor.h"
#include "support/UserPreferences.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace juce
{
// JUCE's own step of the Linux message loop: dispatches one pending message and
// answers whether there was one.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// The entry points libFuzzer calls; every target defines both.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// What every fuzz target shares: a temporary home for the whole run, so that nothing
// reaches the user's preferences or presets, JUCE's initialiser, and a prepared
// processor with a check of its output.
namespace FuzzSupport
{
// Points HOME and the XDG folders at a fresh temporary folder, keeps the preferences
// in memory and starts JUCE. Call once, from LLVMFuzzerInitialize, before anything
// reads a folder.
// The folder is made under TMPDIR and removed when the run ends without a finding.
inline juce::File startInTemporaryHome()
{
    const char* temp = std::getenv ("TMPDIR");
    std::string homeTemplate = std::string (temp != nullptr && *temp != 0 ? temp : "/tmp") + "/quillfen-fuzz-home-XXXXXX";
    if (mkdtemp (homeTemplate.data()) == nullptr)
        std::abort();
    static const std::string home = homeTemplate;
    std::atexit ([] { juce::File (home).deleteRecursively(); });
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    unsetenv ("DISPLAY");

    UserPreferences::keepInMemory();
    // Lives to the end of the process: libFuzzer leaves through exit().
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);
    return juce::File (home);
}

// Writes a target's input bytes into a file as they are, an empty input too.
inline void writeFile (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    FILE* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (out == nullptr || std::fwrite (data, 1, size, out) != size || std::fclose (out) != 0)
        std::abort();
}

// Runs what the processor handed to the message thread, without waiting for more.
inline void runPendingMessages()
{
    for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// The target's processor, with stereo input, output and sidechain, prepared at 48 kHz.
// It is destroyed when the process exits, before the statics its threads use.
inline QuillfenAudioProcessor& makePreparedProcessor (juce::AudioProcessor::WrapperType wrapper)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    static QuillfenAudioProcessor* processor = nullptr;
    processor = new QuillfenAudioProcessor();
    std::atexit ([] { delete processor; });
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
    layout.outputBuses = { juce::AudioChannelSet::stereo() };
    if (! processor->setBusesLayout (layout))
        std::abort();
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    return *processor;
}

// Processes one block of a loud chord on every input and stops the run if a sample
// that leaves the plug-in is not finite.
inline void processAndCheckFinite (QuillfenAudioProcessor& processor, juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> block (4, 512);
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (c, i, 0.9f * std::sin (0.05f * (float) ((c + 1) * i)));
    processor.processBlock (block, midi);

    for (int c = 0; c < processor.getTotalNumOutputChannels(); ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (block.getSample (c, i)))
            {
                std::fprintf (stderr, "output sample %d of channel %d is %f\n", i, c, (double) block.getSample (c, i));
                std::abort();
            }
}

inline void processAndCheckFinite (QuillfenAudioProcessor& processor)
{
    juce::MidiBuffer midi;
    processAndCheckFinite (processor, midi);
}
} // namespace FuzzSupport
