#include "demo/DemoAudio.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

// Every factory preset takes a -6 dBFS sine, at frequencies where the wah, phaser and
// harmonic-tremolo presets resonate, and the renderer's demo without clipping anything:
// not at the output, not in the phaser's feedback, not in the chorus. The sines also
// feed the sidechain, which the sidechain-driven wah follows.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockLength = 512;

juce::File shippedPresets()
{
    return juce::File (__FILE__).getParentDirectory().getParentDirectory().getSiblingFile ("resources/presets");
}

// Paths rather than files, so that a failure names the preset.
std::vector<std::string> factoryPresetPaths()
{
    auto files = shippedPresets().findChildFiles (juce::File::findFiles, false, "*.json");
    files.sort();
    std::vector<std::string> paths;
    for (const auto& file : files)
        paths.push_back (file.getFullPathName().toStdString());
    return paths;
}

// One second of a stereo sine at -6 dBFS.
juce::AudioBuffer<float> sine (int hz)
{
    const float amplitude = juce::Decibels::decibelsToGain (-6.0f);
    juce::AudioBuffer<float> audio (2, (int) sampleRate);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto s = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);
        audio.setSample (0, i, s);
        audio.setSample (1, i, s);
    }
    return audio;
}

// The plug-in's clip counters.
struct Clips
{
    int output = 0, phaserFeedback = 0, chorus = 0;

    bool operator== (const Clips& other) const
    {
        return output == other.output && phaserFeedback == other.phaserFeedback && chorus == other.chorus;
    }
};

void PrintTo (const Clips& clips, std::ostream* os)
{
    *os << clips.output << " at the output, " << clips.phaserFeedback << " at the phaser feedback, " << clips.chorus
        << " at the chorus";
}
} // namespace

class FactoryPresetLevels : public ProcessorFixture, public ::testing::WithParamInterface<std::string>
{
protected:
    // Renders the input through a fresh processor with the preset applied, as the
    // renderer does, and into a stereo sidechain too when asked. An effect that is
    // switched off still runs its feedback path unheard: its count is left out, as the
    // renderer leaves it out.
    Clips render (const juce::AudioBuffer<float>& input, bool intoSidechain)
    {
        if (std::exchange (rendered, true))
            processor = std::make_unique<QuillfenAudioProcessor>();
        restore (juce::File (GetParam()).loadFileAsString());
        prepare (2, 2, intoSidechain ? 2 : 0, sampleRate, blockLength);
        playHead.playing = true;
        playHead.bpm = 120.0;

        auto block = makeBlock (blockLength);
        juce::MidiBuffer midi;
        for (int start = 0; start < input.getNumSamples(); start += blockLength)
        {
            const int n = std::min (blockLength, input.getNumSamples() - start);
            block.setSize (block.getNumChannels(), n, false, false, true);
            for (int c = 0; c < block.getNumChannels(); ++c)
                block.copyFrom (c, 0, input, c % 2, start, n);
            playHead.samplePosition = start;
            processor->processBlock (block, midi);
        }

        const auto isOn = [this] (int index) { return processor->getParameterValue (index) > 0.5f; };
        return { processor->outputClipCount.load(), isOn (ParamIndex::Phaser_On) ? processor->phaserClipCount.load() : 0,
                 isOn (ParamIndex::Chorus_On) ? processor->chorusClipCount.load() : 0 };
    }

private:
    bool rendered = false; // the fixture's own processor serves the first render
};

TEST_P (FactoryPresetLevels, NothingClipsForASineAtMinus6DbfsOrTheDemo)
{
    for (int hz : { 100, 200, 440, 1000, 3000 })
        EXPECT_EQ (render (sine (hz), true), Clips {}) << hz << " Hz";

    static const auto demoInput = makeDemo ((int) (kDemoSeconds * kDemoRate));
    EXPECT_EQ (render (demoInput, false), Clips {}) << "the demo";
}

// "Chains:Serial Funk" runs as Shipped/FactoryPresetLevels.*/Chains_SerialFunk.
INSTANTIATE_TEST_SUITE_P (Shipped, FactoryPresetLevels, ::testing::ValuesIn (factoryPresetPaths()),
                          [] (const auto& shipped)
                          {
                              return juce::File (shipped.param)
                                  .getFileNameWithoutExtension()
                                  .replaceCharacter (':', '_')
                                  .retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_")
                                  .toStdString();
                          });
