#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>
#include <random>

// What the block benchmarks share: a second of noise handed out block by block, so
// that the input keeps changing, and the report of a block's cost.
class NoiseBlocks
{
public:
    NoiseBlocks (int channels, int blockLength, double sampleRate)
        : noise (channels, (int) sampleRate), buffer (channels, blockLength)
    {
        std::mt19937 random (1);
        std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (c, i, uniform (random));
    }

    // The next block of noise, in the buffer that the block is processed in.
    juce::AudioBuffer<float>& next() noexcept
    {
        const int length = buffer.getNumSamples();
        if (start + length > noise.getNumSamples())
            start = 0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, noise, c, start, length);
        start += length;
        return buffer;
    }

    // The last block handed out, as its processing left it.
    const juce::AudioBuffer<float>& current() const noexcept { return buffer; }

private:
    juce::AudioBuffer<float> noise, buffer;
    int start = 0;
};

// Times process (one block) in the benchmark loop and reports it per sample and
// channel, and as the share of one core that real time takes.
template <typename Process>
void timeBlocks (benchmark::State& state, NoiseBlocks& blocks, int blockLength, int channels, double sampleRate,
                 Process&& process)
{
    for (auto _ : state)
    {
        auto& buffer = blocks.next();
        process (buffer);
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
