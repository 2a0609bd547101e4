#include "dsp/FastTrig.h"
#include "dsp/Lanes.h"

#include <gtest/gtest.h>
#include <xsimd/xsimd.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace
{
// Band-split filters of one channel, some way into a sound so that their states are
// not zero, and the scalar filters to hold the lanes against. The high-passes glide
// for 10·(k - 1) samples (channel 1 rests), every third one from a glide just started
// that lasts past the block.
struct BandSplitChannel
{
    std::vector<float> input, low, high;
    moog_4PoleFilter::RestingStages lowpass;
    RampedSection highpass;

    explicit BandSplitChannel (int k, int numSamples) : input ((size_t) numSamples), low (input), high (input)
    {
        const float crossover = 0.004f + 0.003f * (float) k;
        moog_4PoleFilter moog;
        moog.setCutoff (crossover);
        while (! moog.glide.rests())
            moog.glide.stepRamp();
        lowpass = { moog.glide.section.c, { 0.01f * (float) k, -0.02f, 0.0f, 5e-9f } };
        highpass.section.setCoefficients (designButterworth (highPassType, crossover));
        highpass.glideTo (designButterworth (highPassType, 2.0f * crossover));
        highpass.rampCount = k % 3 == 0 ? RampedSection::rampLength : 10 * (k - 1);
        highpass.section.s1 = -0.03f * (float) k;
        highpass.section.s2 = 0.01f;

        // A sine with clicks, then silence, in which small states are flushed to zeros.
        for (size_t i = 0; i < input.size() / 2; ++i)
            input[i] = 0.5f * std::sin (0.01f * (float) (i * (size_t) (k + 1))) + (i % 29 == 0 ? 0.3f : 0.0f);
    }

    lanes::BandSplit split() { return { input.data(), low.data(), high.data(), lowpass, highpass }; }
};

// Every channel of every group size gets the scalar filters' bits and states on Arch.
template <class Arch>
void expectScalarBandSplitOn()
{
    // 137 samples: more than two of the kernels' chunks, the last one partial.
    constexpr int numSamples = 137;
    for (const int count : { 1, 2, 3, 4, 5, 8, 9, 16 })
    {
        std::vector<BandSplitChannel> channels;
        std::vector<lanes::BandSplit> splits;
        for (int k = 0; k < count; ++k)
            channels.emplace_back (k, numSamples);
        for (auto& channel : channels)
            splits.push_back (channel.split());

        lanes::splitBandsOn<Arch> (splits.data(), count, numSamples);

        for (int k = 0; k < count; ++k)
        {
            auto& channel = channels[(size_t) k];
            for (int i = 0; i < numSamples; ++i)
            {
                const float x = channel.input[(size_t) i];
                ASSERT_EQ (channel.low[(size_t) i], channel.lowpass.process (x))
                    << Arch::name() << ", " << count << " channels, channel " << k << ", sample " << i;
                ASSERT_EQ (channel.high[(size_t) i], channel.highpass.process (x))
                    << Arch::name() << ", " << count << " channels, channel " << k << ", sample " << i;
            }
            const auto& kept = splits[(size_t) k];
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ (kept.lowpass.s[j], channel.lowpass.s[j]) << Arch::name() << ", channel " << k;
            const auto& own = channel.highpass;
            EXPECT_EQ (kept.highpass.section.s1, own.section.s1) << Arch::name() << ", channel " << k;
            EXPECT_EQ (kept.highpass.section.s2, own.section.s2) << Arch::name() << ", channel " << k;
            EXPECT_EQ (kept.highpass.rampCount, own.rampCount) << Arch::name() << ", channel " << k;
            EXPECT_EQ (0, std::memcmp (&kept.highpass.section.c, &own.section.c, sizeof (own.section.c)))
                << Arch::name() << ", channel " << k;
        }
    }
}

// The sines of every block length around a register's, over the LFO phases and
// beyond, with the quadrant edges, are those of fasttrig::sin.
template <class Arch>
void expectScalarSinesOn()
{
    std::vector<float> xs;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> argument (-20.0f, 20.0f);
    for (int i = 0; i < 4000; ++i)
        xs.push_back (argument (random));
    for (int q = -8; q <= 8; ++q)
    {
        const float x = (float) (q * 0.78539816339744830962);
        xs.insert (xs.end(), { std::nextafter (x, -100.0f), x, std::nextafter (x, 100.0f) });
    }

    for (const int n : { 1, 3, 4, 7, 8, 9, 15, 17, (int) xs.size() })
    {
        std::vector<float> sines ((size_t) n);
        lanes::sinesOn<Arch> (xs.data(), sines.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (sines[(size_t) i], fasttrig::sin (xs[(size_t) i])) << Arch::name() << ", sine of " << xs[(size_t) i];
    }
}

// The sweep factors of every block length around a register's, zeros of both signs
// included, are the scalar formula's.
template <class Arch>
void expectScalarSweepFactorsOn()
{
    std::vector<float> ls { -0.0f, 0.0f, -1.0f, 1.0f };
    std::mt19937 random (5);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    for (int i = 0; i < 1000; ++i)
        ls.push_back (value (random));

    for (const auto& [up, down] : { std::pair { 0.9f, 0.9f }, { 3.0f, 3.0f }, { 3.0f, 0.9f } })
        for (const int n : { 1, 3, 4, 7, 8, 9, 17, (int) ls.size() })
        {
            std::vector<float> factors ((size_t) n);
            lanes::sweepFactorsOn<Arch> (up, down, ls.data(), factors.data(), n);
            for (int i = 0; i < n; ++i)
            {
                const float l = ls[(size_t) i];
                ASSERT_EQ (factors[(size_t) i], l >= 0.0f ? 1.0f + up * l : 1.0f / (1.0f - down * l))
                    << Arch::name() << ", factor of " << l;
            }
        }
}

#if defined(__x86_64__) || defined(_M_X64)
// The phaser's cosines of every block length around a register's, with the quadrant
// edges, are those of SSE2.
void expectCosinesOfSse2OnAvx2()
{
    std::vector<float> turns;
    std::mt19937 random (11);
    std::uniform_real_distribution<float> turn (0.0f, 1.5f);
    for (int i = 0; i < 4000; ++i)
        turns.push_back (turn (random));
    for (int q = -8; q <= 8; ++q)
        for (float offset : { -1e-6f, 0.0f, 1e-6f, 0.125f })
            turns.push_back (q * 0.25f + offset);

    for (const int n : { 1, 3, 4, 7, 8, 9, 15, 17, (int) turns.size() })
    {
        std::vector<float> sse2 ((size_t) n), avx2 ((size_t) n);
        lanes::cosOfScaledTurnsOn<xsimd::sse2> (0.37f, turns.data(), sse2.data(), n);
        lanes::cosOfScaledTurnsOn<xsimd::avx2> (0.37f, turns.data(), avx2.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (avx2[(size_t) i], sse2[(size_t) i]) << "cosine of " << turns[(size_t) i] << " turns";
    }
}
#endif
} // namespace

// Each instruction set this CPU has gives the scalar bits.
TEST (Lanes, GiveTheScalarBitsOnEachInstructionSet)
{
#if defined(__x86_64__) || defined(_M_X64)
    expectScalarSinesOn<xsimd::sse2>();
    expectScalarSweepFactorsOn<xsimd::sse2>();
    expectScalarBandSplitOn<xsimd::sse2>();
    if (! lanes::runsAvx2())
        GTEST_SKIP() << "no AVX2 on this CPU: only SSE2 was compared";
    expectScalarSinesOn<xsimd::avx2>();
    expectCosinesOfSse2OnAvx2();
    expectScalarSweepFactorsOn<xsimd::avx2>();
    expectScalarBandSplitOn<xsimd::avx2>();
#else
    expectScalarSweepFactorsOn<xsimd::default_arch>();
    expectScalarBandSplitOn<xsimd::default_arch>();
#endif
}

