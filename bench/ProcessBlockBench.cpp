#include "BlockBench.h"
#include "core/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr double sampleRate = 48000.0;

// Which effects run: each alone, or all four in series or in parallel.
enum Scenario : int
{
    wahAlone,
    chorusAlone,
    phaserAlone,
    tremoloAlone,
    allSerial,
    allParallel
};

const int effectSwitches[] { ParamIndex::Wah_On, ParamIndex::Chorus_On, ParamIndex::Phaser_On, ParamIndex::Trem_On };

void switchOn (QuillfenAudioProcessor& processor, int scenario)
{
    if (scenario == allSerial)
        processor.setRoutingSerial();
    if (scenario == allParallel)
        processor.setRoutingParallel();

    for (int e = 0; e < 4; ++e)
        processor.setParameterValue (effectSwitches[e], scenario == e || scenario >= allSerial ? 1.0f : 0.0f);
}

// processBlock for a scenario (arg 0), channel count (arg 1) and block length (arg 2),
// reported per sample and channel, and as the share of one core that real time takes.
void processBlock (benchmark::State& state)
{
    const int scenario = (int) state.range (0);
    const int channels = (int) state.range (1);
    const int blockLength = (int) state.range (2);

    juce::ScopedJuceInitialiser_GUI juce;
    QuillfenAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    layout.inputBuses = { set, juce::AudioChannelSet::disabled() };
    layout.outputBuses = { set };
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (sampleRate, blockLength);
    processor.prepareToPlay (sampleRate, blockLength);
    switchOn (processor, scenario);

    NoiseBlocks blocks (channels, blockLength, sampleRate);
    juce::MidiBuffer midi;
    const auto process = [&] (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); };

    // Past the start-up fades, so that every effect is fully on.
    const int settleBlocks = 16384 / blockLength + 1;
    for (int b = 0; b < settleBlocks; ++b)
        process (blocks.next());

    timeBlocks (state, blocks, blockLength, channels, sampleRate, process);
}

void scenarios (benchmark::internal::Benchmark* b)
{
    for (int scenario = wahAlone; scenario <= allParallel; ++scenario)
        for (int channels : { 2, 16 })
            for (int block : { 64, 512 })
                b->Args ({ scenario, channels, block });
}
} // namespace

BENCHMARK (processBlock)->ArgNames ({ "scenario", "channels", "block" })->Apply (scenarios)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
