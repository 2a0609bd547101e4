#include "engine/EngineFixture.h"

// The engine at every rate it accepts: delays and level windows keep their length in
// time, so that a setting sounds the same at 44.1 kHz and at 384 kHz.
class SampleRates : public EngineFixture
{
};

TEST_F (SampleRates, ChorusDelayAndLevelWindowKeepTheirTime)
{
    // "Chorus_Time" 100 ms, doubled by the first slot following a full-scale sidechain:
    // 200 ms. The channel's level window holds 20 ms.
    const struct { double rate; int delay, window; } cases[] {
        { 44100.0, 8820, 882 }, { 96000.0, 19200, 1920 }, { 192000.0, 38400, 3840 }, { 384000.0, 76800, 7680 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        freshLayout (1, 1, 1, 512, c.rate);
        set (ParamIndex::Chorus_On, 1.0f);
        set (ParamIndex::Chorus_Time, 100.0f);
        set (ParamIndex::Mod1Source, (float) sidechainModSource);
        set (ParamIndex::Mod1Dest, (float) ModDest::chorusTime);

        // The slot's value reaches the time at the next block.
        const auto sidechain = constant (1.0f, 1024);
        run ({ constant (0.1f, 1024) }, 512, &sidechain);

        EXPECT_EQ (channel (0).chorusDelay.getDelayTarget(), c.delay);
        EXPECT_EQ (channel (0).rmsWindow.getLength(), c.window);
    }
}

TEST_F (SampleRates, ChorusIsAnExactDelayAt384kHz)
{
    // Without sweep, feedback or saturation the line is a plain delay, here of 100 ms.
    const float rate = 384000.0f;
    layout (1, 1, 0, 512, rate);
    set (ParamIndex::Chorus_On, 1.0f);
    set (ParamIndex::Chorus_Depth, 0.0f);
    set (ParamIndex::Chorus_Time, 100.0f);
    set (ParamIndex::Chorus_LP, 20000.0f);
    set (ParamIndex::Chorus_HP, 50.0f);

    const int delay = 38400;
    const auto input = sine (300.0f, 0.4f, delay + settleSamples + 4096, rate);
    const auto output = runAll (input)[0];
    ASSERT_EQ (channel (0).chorusDelay.getDelayTarget(), delay);

    // Once the line holds the whole delay, it reads t - 1 samples behind the newest.
    for (size_t i = delay + settleSamples; i < input.size(); ++i)
    {
        const float w = input[i - (size_t) delay + 1];
        ASSERT_NEAR (output[i], makeupGain * (w + input[i]) / 2.0f, 1e-5f) << "sample " << i;
    }
}
