#include "engine/EngineFixture.h"

// The chorus alone on one input and one output.
class Chorus : public EngineFixture
{
protected:
    void SetUp() override
    {
        layout (1, 1);
        set (ParamIndex::Chorus_On, 1.0f);
    }
};

TEST_F (Chorus, ContributionMixesTheDelayedInputWithTheInputWhileTheFiltersRest)
{
    // Without sweep, feedback or saturation the line is a plain delay; the
    // low-pass at 20000 Hz and the high-pass at 50 Hz leave it untouched, even
    // after they were designed elsewhere.
    const struct { float lowpassBefore, highpassBefore; } cases[] { { 20000, 50 }, { 3000, 400 } };

    for (const auto& c : cases)
    {
        restart();
        set (ParamIndex::Chorus_Depth, 0.0f);
        set (ParamIndex::Chorus_Time, 1.0f);
        set (ParamIndex::Chorus_LP, c.lowpassBefore);
        set (ParamIndex::Chorus_HP, c.highpassBefore);
        runAll (constant (0.0f, 2048));
        set (ParamIndex::Chorus_LP, 20000.0f);
        set (ParamIndex::Chorus_HP, 50.0f);

        const auto input = sine (300.0f, 0.4f, settleSamples + 2048);
        const auto output = runAll (input)[0];
        const int delay = channel (0).chorusDelay.getDelayTarget();
        ASSERT_EQ (delay, 48);

        for (size_t i = settleSamples; i < input.size(); ++i)
        {
            const float w = input[i - (size_t) delay + 1];
            ASSERT_NEAR (output[i], makeupGain * (w + input[i]) / 2.0f, 1e-5f)
                << "filters designed at " << c.lowpassBefore << "/" << c.highpassBefore << " Hz, sample " << i;
        }
    }
}

TEST_F (Chorus, ShortDelaysNeverFeedBack)
{
    const struct { float ms, feedback; } cases[] { { 0.0f, 0.0f }, { 0.15f, 0.0f }, { 0.21f, 0.7f }, { 5.0f, 0.7f } };

    for (const auto& c : cases)
    {
        restart();
        set (ParamIndex::Chorus_Time, c.ms);
        set (ParamIndex::Chorus_FeedbackAm, 70.0f);
        runAll (sine (300.0f, 0.4f, 4608)); // the delay glides to its length over 4000 samples
        runAll (sine (300.0f, 0.4f, 512));
        EXPECT_FLOAT_EQ (channel (0).chorusDelay.feedback.target, c.feedback) << c.ms << " ms";
    }
}

TEST_F (Chorus, StereoDeltaShortensTheSecondChannelsDelayButNotItsRate)
{
    layout (2, 2);
    set (ParamIndex::Chorus_Time, 20.0f);
    set (ParamIndex::Chorus_StereoDelta, 10.0f);
    runAll (sine (300.0f, 0.4f, 512));

    EXPECT_EQ (channel (0).chorusDelay.getDelayTarget(), 960);
    EXPECT_EQ (channel (1).chorusDelay.getDelayTarget(), 864);
    EXPECT_EQ (channel (1).chorusDelay.lfo.getPhaseIncrement(), channel (0).chorusDelay.lfo.getPhaseIncrement());
}

TEST_F (Chorus, InASerialChainItHandsOnTheInputWithMakeupAtAmountZeroAndPlainWhenOff)
{
    // Wah at amount 0 hands its input on unchanged; phaser and tremolo lie switched
    // off in the chain and pass it on.
    processor->setRoutingSerial();
    set (ParamIndex::Wah_On, 1.0f);
    set (ParamIndex::Wah_Am, 0.0f);
    set (ParamIndex::Chorus_Am, 0.0f);
    auto output = runAll (constant (0.1f, settleSamples))[0];
    EXPECT_NEAR (output.back(), withMakeup (0.1f), 1e-5f);

    set (ParamIndex::Chorus_On, 0.0f);
    output = runAll (constant (0.1f, settleSamples))[0];
    EXPECT_NEAR (output.back(), 0.1f, 1e-6f);

    const float phase = channel (0).chorusDelay.lfo.getPhase();
    runAll (constant (0.1f, 512));
    EXPECT_EQ (channel (0).chorusDelay.lfo.getPhase(), phase);
}
