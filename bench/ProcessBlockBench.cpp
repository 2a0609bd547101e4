#include "core/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <random>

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

    // A second of noise, fed in block by block so the input keeps changing.
    juce::AudioBuffer<float> noise (channels, (int) sampleRate);
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, uniform (random));

    juce::AudioBuffer<float> buffer (channels, blockLength);
    juce::MidiBuffer midi;

    // Past the start-up fades, so that every effect is fully on.
    const int settleBlocks = 16384 / blockLength + 1;
    int start = 0;
    const auto nextBlock = [&]
    {
        if (start + blockLength > noise.getNumSamples())
            start = 0;
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, noise, c, start, blockLength);
        start += blockLength;
        processor.processBlock (buffer, midi);
    };
    for (int b = 0; b < settleBlocks; ++b)
        nextBlock();

    for (auto _ : state)
    {
        nextBlock();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // The inverted rate in seconds per sample, scaled to nanoseconds.
    const double samplesPerChannel = (double) state.iterations() * blockLength * channels;
    state.counters["ns_per_sample_channel"] = benchmark::Counter (
        samplesPerChannel, benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    // Seconds of processing per second of audio, all channels on one core.
    state.counters["realtime_fraction"] = benchmark::Counter (
        (double) state.iterations() * blockLength / sampleRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
