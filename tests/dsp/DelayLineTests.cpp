#include "dsp/QuillAudio.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
// At this rate one millisecond is one sample.
constexpr float msRate = 1000.0f;

// Runs n samples of x through the line and returns the outputs.
std::vector<float> run (Delayline& line, int n, float x = 0.0f)
{
    std::vector<float> out;

    for (int i = 0; i < n; ++i)
    {
        line.delay_line_in (x);
        out.push_back (line.delay_line_out());
    }

    return out;
}

// A line with its input fade and a delay of `samples` fully settled.
struct DelaySettled : testing::Test
{
    void settle (int samples)
    {
        line.setDelayTime_ms ((float) samples, msRate);
        run (line, 4100); // a 4000-sample glide, with room for rounding
    }

    Delayline line;
};
} // namespace

TEST (DelayLine, InputFadesInOverTheFirst1024Samples)
{
    Delayline line;
    const auto out = run (line, 1100, 1.0f);

    EXPECT_NEAR (out[0], 1.0f / 1024.0f, 1e-7f);
    EXPECT_NEAR (out[511], 0.5f, 1e-5f);
    EXPECT_EQ (out[1023], 1.0f);
    EXPECT_EQ (out[1099], 1.0f);
}

TEST_F (DelaySettled, SteadyDelayReadsOneSampleLessThanItsLength)
{
    settle (10);
    ASSERT_EQ (line.getBufferLength(), 10);

    line.delay_line_in (1.0f);
    auto out = std::vector<float> { line.delay_line_out() };

    for (const auto v : run (line, 12))
        out.push_back (v);

    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_EQ (out[i], i == 9 ? 1.0f : 0.0f) << "sample " << i;
}

TEST_F (DelaySettled, ZeroMillisecondsIsStoredAsOneSample)
{
    settle (10);
    line.setDelayTime_ms (0.0f, msRate);
    EXPECT_EQ (line.getDelayTarget(), 1);
}

TEST_F (DelaySettled, OneSampleChangeJumpsLargerChangeGlidesOver4000Samples)
{
    struct Case
    {
        int to;
        bool glides;
    };

    const Case cases[] = { { 11, false }, { 9, false }, { 12, true }, { 30, true }, { 2, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.to);
        settle (10);
        line.setDelayTime_ms ((float) c.to, msRate);

        if (! c.glides)
        {
            EXPECT_EQ (line.getCurrentDelay(), (float) c.to);
            continue;
        }

        EXPECT_EQ (line.getCurrentDelay(), 10.0f);
        run (line, 2000);
        EXPECT_NEAR (line.getCurrentDelay(), (10.0f + (float) c.to) / 2.0f, 1e-3f);
        run (line, 2100);
        EXPECT_EQ (line.getCurrentDelay(), (float) c.to);
    }
}

// While the delay shrinks at most one sample leaves per call, so the read
// position moves by at most one sample per sample: a ramp input stays smooth.
TEST_F (DelaySettled, GlideMovesTheReadPositionSmoothly)
{
    settle (400);
    line.setDelayTime_ms (100.0f, msRate);

    float previous = 0.0f;
    float largestStep = 0.0f;

    for (int i = 0; i < 4000; ++i)
    {
        line.delay_line_in ((float) i * 1e-4f);
        const auto out = line.delay_line_out();

        largestStep = std::max (largestStep, std::abs (out - previous));

        previous = out;
    }

    EXPECT_LE (largestStep, 2.0f * 1e-4f + 1e-6f);
}

// Room made for a higher rate keeps the delayed signal, whatever the ring's position,
// and a lower rate gives no room back.
TEST_F (DelaySettled, PreparingKeepsWhatTheLineHolds)
{
    settle (300);
    Delayline twin;
    twin.setDelayTime_ms (300.0f, msRate);
    run (twin, 4100);

    const auto ramp = [] (int i) { return (float) (i % 1000) * 1e-3f; };
    for (int i = 0; i < 5000; ++i)
        for (auto* l : { &line, &twin })
        {
            l->delay_line_in (ramp (i));
            l->delay_line_out();
        }

    line.prepare (384000.0f);
    EXPECT_EQ (line.getMaxDelaySamples(), 153600); // 400 ms
    line.prepare (44100.0f);
    EXPECT_EQ (line.getMaxDelaySamples(), 153600);

    for (int i = 0; i < 600; ++i)
    {
        line.delay_line_in (0.0f);
        twin.delay_line_in (0.0f);
        ASSERT_EQ (line.delay_line_out(), twin.delay_line_out()) << "sample " << i;
    }
}

TEST_F (DelaySettled, DepthZeroFreezesTheLfo)
{
    settle (20);
    const auto phase = line.lfo.getPhase();
    run (line, 500, 0.5f);
    EXPECT_EQ (line.lfo.getPhase(), phase);

    line.depth.setTarget (0.5f);
    run (line, 10, 0.5f);
    EXPECT_NE (line.lfo.getPhase(), phase);
}

// Depth 1 with the LFO at +1 reads the newest pair of samples.
TEST_F (DelaySettled, FullDepthAtLfoTopReadsTheNewestSamples)
{
    settle (20);
    line.lfo.setFrequency (0.01f, msRate);
    line.lfo.setWaveMorph (LFO::square, -1, 0.0f);
    line.depth.setTarget (1.0f);
    run (line, 1100);

    for (int i = 0; i < 20; ++i)
    {
        const auto x = (float) i * 0.01f;
        line.delay_line_in (x);
        EXPECT_FLOAT_EQ (line.delay_line_out(), i == 0 ? 0.0f : x - 0.01f) << "sample " << i;
    }
}

TEST_F (DelaySettled, FullFeedbackStaysWithinTheClipLevel)
{
    settle (50);
    line.feedback.setTarget (1.0f);

    for (int i = 0; i < 48000; ++i)
    {
        line.delay_line_in (2.0f * std::sin ((float) i * 0.05f));
        ASSERT_LE (std::abs (line.delay_line_out()), 1.0f) << "sample " << i;
    }
}

TEST_F (DelaySettled, NearSilentSamplesBypassTheSaturation)
{
    settle (1);
    line.saturation.setTarget (1.0f);

    // |v| ≤ 1e-4: the ramp stays and the sample passes unchanged
    for (const auto x : { 1e-4f, -1e-4f, 5e-5f })
    {
        line.delay_line_in (x);
        EXPECT_EQ (line.delay_line_out(), x);
    }

    EXPECT_EQ (line.saturation.value, 0.0f);

    line.delay_line_in (0.5f);
    EXPECT_FLOAT_EQ (line.saturation.value, 1.0f / 1024.0f);
    EXPECT_NE (line.delay_line_out(), 0.5f);
}

TEST_F (DelaySettled, FiltersActOnlyInsideTheirRanges)
{
    struct Case
    {
        float lp, hp;
        bool passesDc;
    };

    const Case cases[] = { { 20000.0f, 50.0f, true }, { 19999.0f, 50.0f, true }, { 20000.0f, 51.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "lp " << c.lp << " hp " << c.hp);
        Delayline fresh;
        fresh.lp_freq = c.lp;
        fresh.hp_freq = c.hp;
        fresh.lowpass.glideTo (designButterworth (lowPassType, 0.2f));
        fresh.highpass.glideTo (designButterworth (highPassType, 0.05f));
        const auto out = run (fresh, 8000, 0.5f);
        EXPECT_EQ (std::abs (out.back() - 0.5f) < 1e-3f, c.passesDc);
    }
}

TEST (DelayLine, ExternalSweepSpansATenthOfTheDelay)
{
    Delayline line;
    line.setDelayTime_ms (101.0f, msRate);

    // a ramp of 1e-4 per sample: values tell their age
    for (int i = 0; i < 5000; ++i)
        line.delay_line_in ((float) i * 1e-4f);

    // m = +1: e = 10.1 samples newer than the unswept read position
    const auto unswept = (4999.0f - 100.0f) * 1e-4f;
    EXPECT_NEAR (line.delay_line_out_mod (-1.0f), unswept, 1e-6f);
    const auto swept = line.delay_line_out_mod (1.0f);
    EXPECT_NEAR (swept, unswept + 10.1f * 1e-4f, 1e-6f);
    EXPECT_EQ (line.getLastOut(), swept);
}

TEST (DelayLine, OneSampleBufferReadsItsSingleSample)
{
    Delayline line;
    line.setDelayTime_ms (1.0f, msRate);
    line.depth.setTarget (1.0f);

    for (int i = 0; i < 5000; ++i)
        line.delay_line_in (0.25f);

    ASSERT_EQ (line.getBufferLength(), 1);
    EXPECT_EQ (line.delay_line_out(), 0.25f);
    EXPECT_EQ (line.delay_line_out_mod (0.3f), 0.25f);
}
