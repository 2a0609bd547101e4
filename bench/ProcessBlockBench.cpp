#include "core/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <random>

namespace
{
// processBlock at 48 kHz with the phaser and chorus on, for a channel count (args 0)
// and block length (args 1); reported per sample and channel.
void processBlockWithPhaserAndChorus (benchmark::State& state)
{
    const int channels = (int) state.range (0);
    const int blockLength = (int) state.range (1);

    juce::ScopedJuceInitialiser_GUI juce;
    QuillfenAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    layout.inputBuses = { set, juce::AudioChannelSet::disabled() };
    layout.outputBuses = { set };
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (48000.0, blockLength);
    processor.prepareToPlay (48000.0, blockLength);
    processor.setParameterValue (ParamIndex::Phaser_On, 1.0f);
    processor.setParameterValue (ParamIndex::Chorus_On, 1.0f);

    juce::AudioBuffer<float> buffer (channels, blockLength);
    juce::MidiBuffer midi;
    std::mt19937 random (1);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockLength; ++i)
                buffer.setSample (c, i, noise (random));
        state.ResumeTiming();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // The inverted rate in seconds per sample, scaled to nanoseconds.
    const double samplesPerChannel = (double) state.iterations() * blockLength * channels;
    state.counters["ns_per_sample_channel"] = benchmark::Counter (
        samplesPerChannel, benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
} // namespace

BENCHMARK (processBlockWithPhaserAndChorus)
    ->ArgNames ({ "channels", "block" })
    ->Args ({ 2, 512 })
    ->Args ({ 2, 64 })
    ->Args ({ 16, 512 })
    ->Args ({ 16, 64 })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
