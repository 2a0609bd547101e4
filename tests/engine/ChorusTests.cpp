#include "engine/Chorus.h"
#include "engine/EngineFixture.h"
#include "engine/WahTremoloUnit.h"

#include <cmath>
#include <functional>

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

// The chorus's steps driven directly, on one channel state.
class ChorusUnitBlock : public EffectUnit
{
protected:
    ChorusSettings settings;
    ChorusChannel channel;

    static float input (int i) { return 0.6f * std::sin (0.013f * (float) i) + 0.3f * std::sin (0.21f * (float) i); }

    // Chained and switched on, the chorus runs sample by sample until its glides arrive.
    void settle (bool handsOver)
    {
        for (auto* fade : { &state.chainFade[chorusEffect], &state.onFade[chorusEffect] })
        {
            fade->state = fadeOn;
            fade->position = fade->length;
        }
        settings = ChorusSettings::fromSnapshot (p, fs, handsOver);
        run (input, 16384,
             [&] (const float* gained, int n) { channel = ChorusUnit::setupChannel (state, p, settings, channelSetup (gained, n)); },
             [&] (int, float x, int i) { ChorusUnit::process (state, settings, channel, sampleAt (i), x, clips); });
    }
};

TEST_F (ChorusUnitBlock, AtRestGivesTheSamplesBits)
{
    // Swept or not, with feedback, saturation and both filters or none, handing over or
    // not: the block gives process's values bit for bit and leaves the line as process does.
    const struct { float depth, feedback, saturation, lowpass, highpass; bool handsOver; } cases[] {
        { 50, 60, 30, 5000, 200, false }, { 50, 60, 30, 5000, 200, true }, { 0, 40, 0, 20000, 50, false },
        { 80, 0, 0, 20000, 50, true },    { 20, 95, 100, 800, 2000, false },
    };

    for (const auto& c : cases)
    {
        state = {};
        set (ParamIndex::Chorus_Time, 12.0f);
        set (ParamIndex::Chorus_Depth, c.depth);
        set (ParamIndex::Chorus_FeedbackAm, c.feedback);
        set (ParamIndex::Chorus_Sat, c.saturation);
        set (ParamIndex::Chorus_LP, c.lowpass);
        set (ParamIndex::Chorus_HP, c.highpass);
        set (ParamIndex::Chorus_Am, 80.0f);
        settle (c.handsOver);
        clips = {};

        SCOPED_TRACE (testing::Message() << "depth " << c.depth << ", hands over " << c.handsOver);
        std::vector<float> in (blockSize);
        for (int i = 0; i < blockSize; ++i)
            in[(size_t) i] = 1.5f * input (16384 + i); // loud enough that the line's input clips
        channel = ChorusUnit::setupChannel (state, p, settings, channelSetup (in.data(), blockSize));
        state.chorusDelay.lfoTrack.startBlock (state.chorusDelay.lfo, blockSize, LfoTrack::Use::all);

        ClipCounts expectedClips;
        auto perSample = expectBlockGivesTheSamplesBits<ChorusUnit> (settings, channel, in, expectedClips);
        EXPECT_EQ (clips.chorus, expectedClips.chorus);
        const auto& line = state.chorusDelay;
        const auto& own = perSample.chorusDelay;
        EXPECT_EQ (line.getLastOut(), own.getLastOut());
        EXPECT_EQ (line.getBufferLength(), own.getBufferLength());
        EXPECT_EQ (line.highpass.section.s1, own.highpass.section.s1);
        auto& track = state.chorusDelay.lfoTrack;
        auto& ownTrack = perSample.chorusDelay.lfoTrack;
        EXPECT_EQ (track.next (state.chorusDelay.lfo), ownTrack.next (perSample.chorusDelay.lfo));
        clips = {};
    }
}

TEST_F (ChorusUnitBlock, LeavesMovingOrModulatedBlocksToTheSamples)
{
    // The conditions under which the block would miss a per-sample change; refused, it
    // leaves the line as it was.
    set (ParamIndex::Chorus_FeedbackAm, 50.0f);
    settle (false);
    std::vector<float> in (blockSize, 0.1f), out (blockSize);
    const auto takesBlock = [&]
    {
        const float lastOut = state.chorusDelay.getLastOut();
        const bool taken = ChorusUnit::processBlock (state, settings, channel, mod, in.data(), out.data(), blockSize, clips);
        if (! taken)
        {
            EXPECT_EQ (state.chorusDelay.getLastOut(), lastOut);
        }
        return taken;
    };
    const auto copy = state;
    ASSERT_TRUE (takesBlock());

    const auto refused = [&] (const char* why, const std::function<void()>& change)
    {
        state = copy;
        mod = {};
        change();
        EXPECT_FALSE (takesBlock()) << why;
    };
    refused ("the chain fade moves", [&] { state.chainFade[chorusEffect].state = fadeOut; });
    refused ("switched off", [&] { state.onFade[chorusEffect].state = fadeOff; });
    refused ("the amount glides", [&] { state.chorusAmount.reset (fs, 0.05); state.chorusAmount.setTargetValue (0.2f); });
    refused ("a slot follows the feedback", [&] { mod.dest1 = ModDest::chorusFeedback; });
    refused ("the feedback glides", [&] { state.chorusDelay.feedback.setTarget (0.1f); });
    refused ("the delay glides", [&] { state.chorusDelay.setDelayTime_ms (30.0f, fs); });
    refused ("the line fills", [&] { state.chorusDelay = Delayline(); state.chorusDelay.setDelayTime_ms (1.5f * 1000.0f / fs, fs); });
}
