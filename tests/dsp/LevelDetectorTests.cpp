/*
 * Checks a running mean over 20 ms of values, a history of about one second of block levels, and a
 * sidechain detector that builds an envelope and a level. The inputs are mostly constants, because
 * their results can be worked out by hand: a constant x has mean square x² and level 20·log10(x).
 * Window and detector are driven directly, while the history's steady state is reached through a
 * channel state that is updated once per block and then fed sample by sample.
 */
#include "dsp/ChannelState.h"
#include "dsp/LevelDetectors.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Feeds `blocks` blocks of a constant input through a channel's level detectors.
void runLevelBlocks (channelComprStateT& state, float x, int blocks, float sampleRate = 48000.0f, int blockLength = 1024)
{
    for (int b = 0; b < blocks; ++b)
    {
        // The update comes before the block's own samples, so the first one runs while nothing has
        // been pushed yet.
        state.updateLevelDetectors (sampleRate, blockLength);

        for (int i = 0; i < blockLength; ++i)
            state.pushLevelSample (x);
    }
}
} // namespace

TEST (LevelWindow, HoldsTwentyMillisecondsAtEachRate)
{
    struct Case
    {
        float sampleRate;
        int length;
    };

    const Case cases[] = { { 44100.0f, 882 }, { 48000.0f, 960 }, { 96000.0f, 1920 }, { 192000.0f, 3840 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        LevelWindow window;
        window.updateLength (c.sampleRate);

        // The longest window holds 3840 values and 4000 small ones follow the ones, so no 1.0 may
        // be left in the mean at these rates.
        for (int i = 0; i < 5000; ++i)
            window.push (i < 1000 ? 1.0f : 0.01f);

        EXPECT_EQ (window.getLength(), c.length);
        EXPECT_EQ (window.size(), c.length);
        EXPECT_NEAR (window.getMean(), 0.01f, 1e-6f);
    }
}

TEST (LevelWindow, ShorterLengthDropsSurplusAtOnce)
{
    LevelWindow window;
    window.updateLength (96000.0f);

    // Fills the 96 kHz window exactly, with 960 ones and then 960 zeros, so that halving the
    // length must drop the ones.
    for (int i = 0; i < 1920; ++i)
        window.push (i < 960 ? 1.0f : 0.0f);

    window.updateLength (48000.0f);
    EXPECT_EQ (window.size(), 960);

    window.push (0.0f);
    EXPECT_EQ (window.getMean(), 0.0f); // the ones left with the dropped values
}

TEST (LevelWindow, MeanIsForTheValuesPresent)
{
    LevelWindow window;
    window.updateLength (48000.0f);
    window.push (0.5f);
    window.push (0.25f);
    EXPECT_FLOAT_EQ (window.getMean(), 0.375f);
}

// A block pushed at once leaves the window as its samples pushed one by one would,
// while filling, when full, and with a non-finite sample among them.
TEST (LevelWindow, BlockPushEqualsSamplePushes)
{
    LevelWindow one, block;
    for (auto* w : { &one, &block })
        w->updateLength (48000.0f);

    std::vector<float> x (700);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.001f * (float) ((i * 37) % 101) - 0.05f;
    // With 700 samples a block and room for 960, an infinity is inside the window at each
    // comparison: after the second block samples 440 to 1399 are held, and number 1000 is
    // infinite. A NaN mean would fail the exact comparison, since NaN does not equal itself.
    x[300] = std::numeric_limits<float>::infinity();

    for (int b = 0; b < 3; ++b)
    {
        for (float v : x)
            one.push (v * v);
        block.pushSquaresOf (x.data(), (int) x.size());
        ASSERT_EQ (block.size(), one.size());
        ASSERT_EQ (block.getMean(), one.getMean());
    }
    block.pushSquaresOf (x.data(), 0);
    EXPECT_EQ (block.getMean(), one.getMean());
}

TEST (LevelBlockHistory, HoldsAboutOneSecondOfBlocks)
{
    auto state = std::make_unique<channelComprStateT>();
    // 48000 / 1024 is 46.9, cut to 46 blocks, so 100 blocks overfill the history.
    runLevelBlocks (*state, 0.1f, 100);
    EXPECT_EQ (state->blockHistory.size(), 46);
    EXPECT_EQ (state->rmsWindow.size(), 960);
}

TEST (LevelBlockHistory, AutoGainAndRecentLevelFollowTheInput)
{
    struct Case
    {
        float input;
        float autoGain;
        float recentLevelDb;
    };

    const Case cases[] = {
        { 0.1f, 8.0f, -20.0f },
        { 1.0f, 1.0f, 0.0f },      // full scale: no gain
        { 0.8f, 1.0f, -1.938f },   // rms 0.8 is not below 0.8
        { 0.01f, 40.0f, -40.0f },  // 80 is limited to 40
        { 0.0f, 1.0f, -144.0f },   // silence: no gain and the level floor
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        auto state = std::make_unique<channelComprStateT>();
        // 60 blocks exceed the 46 held at this rate, so what was recorded at the empty start has
        // left.
        runLevelBlocks (*state, c.input, 60);
        EXPECT_NEAR (state->rmsWindow.getMean(), c.input * c.input, 1e-6f);
        EXPECT_NEAR (state->blockHistory.getAutoGain(), c.autoGain, 1e-3f);
        EXPECT_NEAR (state->blockHistory.getRecentLevelDb(), c.recentLevelDb, 1e-3f);
    }
}

// The recent level divides the newest five values by 5 even when fewer are held.
TEST (LevelBlockHistory, RecentLevelDividesByFiveFromTheStart)
{
    BlockHistory history;
    // The argument is a mean square, so 0.01 means an rms of 0.1. The auto gain of 0.8 / 0.1 = 8
    // averages over the one value held, while the recent level is 10·log10(0.002), about -27 dB.
    history.update (0.01f, 48000.0f, 1024);
    EXPECT_NEAR (history.getRecentLevelDb(), 10.0f * std::log10 (0.01f / 5.0f), 1e-3f);
    EXPECT_NEAR (history.getAutoGain(), 8.0f, 1e-3f);
}

TEST (LevelSidechain, LevelOfAConstantAndOfSilence)
{
    struct Case
    {
        float input;
        float envelope;
        float levelDb;
    };

    // Silence reads -72 here, a higher floor than the block history's -144.
    const Case cases[] = { { 0.1f, 0.1f, -20.0f }, { 0.5f, 0.5f, -6.0206f }, { 0.0f, 0.0f, -72.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        SidechainDetector detector;
        detector.prepare (48000.0f, 512);
        const std::vector<float> block (512, c.input);

        // The envelope settles within the second block; the further blocks push the low values of
        // its rise out of the history.
        for (int b = 0; b < 40; ++b)
            detector.process (block.data(), 512, 48000.0f);

        EXPECT_NEAR (detector.getEnvelope()[511], c.envelope, 1e-5f);
        EXPECT_NEAR (detector.getLevelDb(), c.levelDb, 1e-3f);
    }
}

TEST (LevelSidechain, EnvelopeRisesOverTheWindowAndHistoryUsesItsFirstValue)
{
    SidechainDetector detector;
    std::vector<float> block (1024, 0.0f);
    detector.process (block.data(), 1024, 48000.0f);

    std::fill (block.begin(), block.end(), 1.0f);
    detector.process (block.data(), 1024, 48000.0f);

    const auto* envelope = detector.getEnvelope();
    // After k + 1 ones the envelope is sqrt((k + 1) / 960), so index 239 gives sqrt(0.25) = 0.5.
    EXPECT_NEAR (envelope[0], std::sqrt (1.0f / 960.0f), 1e-6f);
    EXPECT_NEAR (envelope[239], 0.5f, 1e-6f);
    EXPECT_EQ (envelope[959], 1.0f);

    // history: one silent block and envelope[0]² = 1/960
    EXPECT_NEAR (detector.getLevelDb(), 10.0f * std::log10 (1.0f / 960.0f / 2.0f), 1e-3f);
}

TEST (LevelSidechain, NoSidechainIsMinus144)
{
    SidechainDetector detector;
    const std::vector<float> block (256, 0.5f);
    // A real block goes first, so that -144 has to replace a measured level.
    detector.process (block.data(), 256, 48000.0f);
    detector.processWithoutSidechain();
    EXPECT_EQ (detector.getLevelDb(), -144.0f);
}
