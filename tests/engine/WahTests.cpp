#include "engine/EngineFixture.h"
#include "engine/Wah.h"
#include "engine/WahTremoloUnit.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
constexpr float wahMakeup = 3.1622777f;
} // namespace

class Wah : public EffectUnit
{
protected:
    WahSettings settings;
    float sidechainLevelDb = silentLevelDb;
    std::vector<float> out, cutoff;

    void SetUp() override
    {
        set (ParamIndex::Wah_Freq, 2500.0f);
        set (ParamIndex::Wah_LFO_Depth, 100.0f);
        set (ParamIndex::Wah_Lfo_Rate, 1.0f);
    }

    // Runs the wah; records its output and the ladder's design frequency per sample.
    void runWah (const std::function<float (int)>& input, int samples, bool handsOver = false)
    {
        settings = WahSettings::fromSnapshot (p, fs, sidechainLevelDb, handsOver);
        WahChannel channel;
        out.clear();
        cutoff.clear();
        run (input, samples,
             [&] (const float* gained, int n) { channel = WahUnit::setupChannel (state, p, settings, channelSetup (gained, n)); },
             [&] (int, float x, int i)
             {
                 out.push_back (WahUnit::process (state, settings, channel, sampleAt (i), x, clips));
                 cutoff.push_back (state.wahLadder.lastCutoff);
             });
    }

    std::pair<float, float> cutoffRange (int from) const
    {
        const auto [lo, hi] = std::minmax_element (cutoff.begin() + from, cutoff.end());
        return { *lo, *hi };
    }
};

TEST_F (Wah, LfoSweepReachesBaseAndBottomOrRisesWithUpDown)
{
    // A square LFO gives L = +1 and -1. Down: +1 sits at the base, -1 at 0.002·fs (96 Hz);
    // up: -1 rises to (1 + 7W) times the base, W = 1 - 0.002/f0.
    const float f0 = 2500.0f / fs;
    const float w = 1.0f - 0.002f / f0;
    const struct { float upDown, lowest, highest; } cases[] {
        { 0.0f, 96.0f / fs, f0 },
        { 1.0f, f0, f0 * (1.0f + 7.0f * w) },
    };

    for (const auto& c : cases)
    {
        state = {};
        set (ParamIndex::Wah_UpDown, c.upDown);
        wave = pureWave (LFO::square);
        runWah ([] (int) { return 0.0f; }, 3 * (int) fs);

        const auto [lo, hi] = cutoffRange (2048); // after the 1024-sample waveform cross-fade
        EXPECT_NEAR (lo, c.lowest, 1e-6f) << "up/down " << c.upDown;
        EXPECT_NEAR (hi, c.highest, 1e-6f) << "up/down " << c.upDown;
    }
}

TEST_F (Wah, ControllerSourcesFollowTheirMidiValue)
{
    // Source 7 moves the filter by the controller directly; source 6 reads the velocity.
    const float f0 = 2500.0f / fs;
    const struct { float source; int velocity, controller; float expected; } cases[] {
        { 7, 0, 0, f0 },
        { 7, 127, 0, f0 },           // the velocity does not reach source 7
        { 7, 0, 127, 96.0f / fs },   // 127/128 is beyond the range W: the bottom
        { 7, 0, 64, f0 * 0.5f },     // half way
    };

    for (const auto& c : cases)
    {
        state = {};
        set (ParamIndex::Wah_Src, c.source);
        noteVelocity = c.velocity;
        controllerValue = c.controller;
        runWah ([] (int) { return 0.0f; }, 4096); // past the 1024-sample controller glide
        EXPECT_NEAR (cutoff.back(), c.expected, 1e-6f) << c.velocity << " " << c.controller;
    }
}

TEST_F (Wah, MidiValueStoredWithinABlockGlidesFromTheNextSample)
{
    // The system MIDI thread may store a value at any sample; the wah takes it up at the
    // next one and starts the controller glide there, without waiting for the next block.
    const struct { float source; std::atomic<int>& value; } cases[] {
        { 7.0f, controllerValue }, { 8.0f, controllerValue }, { 6.0f, noteVelocity },
    };
    const int storedAt = blockSize + 100; // inside the second block

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.source);
        state = {};
        c.value = 0;
        set (ParamIndex::Wah_Src, c.source);
        settings = WahSettings::fromSnapshot (p, fs, silentLevelDb, false);
        WahChannel channel;
        std::vector<LinearRamp> ramp;
        run ([] (int) { return 0.0f; }, 2 * blockSize,
             [&] (const float* gained, int n) { channel = WahUnit::setupChannel (state, p, settings, channelSetup (gained, n)); },
             [&] (int index, float x, int i)
             {
                 if (index == storedAt)
                     c.value = 64;
                 WahUnit::process (state, settings, channel, sampleAt (i), x, clips);
                 ramp.push_back (state.controllerRamp);
             });

        EXPECT_EQ (ramp[storedAt - 1].target, 0.0f);
        EXPECT_EQ (ramp[storedAt].target, 0.5f);
        EXPECT_FLOAT_EQ (ramp[storedAt].value, 0.5f / 1024.0f); // the glide's first step
    }
}

TEST_F (Wah, VelocitySourceScalesTheLfoSweep)
{
    // Source 6: depth q = velocity/128 limits the LFO sweep, L = -1 gives f0·(1 - q).
    set (ParamIndex::Wah_Src, 6.0f);
    noteVelocity = 32;
    wave = pureWave (LFO::square);
    runWah ([] (int) { return 0.0f; }, 2 * (int) fs);
    const float f0 = 2500.0f / fs;
    EXPECT_NEAR (cutoffRange (4096).first, f0 * (1.0f - 0.25f), 1e-6f);
}

TEST_F (Wah, LevelRiseReachesItsPeakAfterTheAttackAndDecaysOverTheRelease)
{
    // Source 1 at sensitivity 1 (a 1 dB span): a 30 dB step drives v to 1 at once.
    set (ParamIndex::Wah_Src, 1.0f);
    set (ParamIndex::Wah_EnvSens, 1.0f);
    const int attack = (int) (4.0f * fs / 1000.0f);     // "Wah_EnvAtk" 4 ms
    const int release = (int) (100.0f * fs / 1000.0f);  // "Wah_EnvRelease" 100 ms
    const int step = (int) fs;

    settings = WahSettings::fromSnapshot (p, fs, silentLevelDb, false);
    WahChannel channel;
    std::vector<float> value, peak;
    run ([=] (int i) { return i < step ? 0.01f : 0.01f * dbToGain (30.0f); }, step + attack + release + 100,
         [&] (const float* gained, int n) { channel = WahUnit::setupChannel (state, p, settings, channelSetup (gained, n)); },
         [&] (int, float x, int i)
         {
             WahUnit::process (state, settings, channel, sampleAt (i), x, clips);
             value.push_back (state.wahEnvValue);
             peak.push_back (state.wahEnvPeak);
         });

    ASSERT_EQ (channel.attack, attack);
    EXPECT_LT (value[(size_t) step - 1], 0.01f);
    EXPECT_EQ (peak[(size_t) step], 1.0f);
    EXPECT_LT (value[(size_t) (step + attack - 2)], 0.999f);
    EXPECT_NEAR (value[(size_t) (step + attack - 1)], 1.0f, 1e-4f);
    EXPECT_NEAR (value[(size_t) (step + attack + release / 2)], std::pow (0.5f, 0.33f), 1e-3f);
    EXPECT_NEAR (value[(size_t) (step + attack - 1 + release)], std::pow (1.0f / (float) release, 0.33f), 1e-4f);
}

TEST_F (Wah, FilterStaysAtTheBaseWithoutADrive)
{
    // Source 5 without a sidechain (S = -144 under every threshold), and source 12,
    // keep the filter at f0 whatever the input and the LFO do.
    const struct { float source, threshold; } cases[] { { 5, -80 }, { 5, -40 }, { 5, 0 }, { 12, -60 } };

    for (const auto& c : cases)
    {
        state = {};
        set (ParamIndex::Wah_Src, c.source);
        set (ParamIndex::Wah_EnvThresh, c.threshold);
        runWah ([] (int i) { return 0.5f * std::sin (0.05f * (float) i) * (float) ((i / 4000) % 2); }, 48000);
        const auto [lo, hi] = cutoffRange (0);
        EXPECT_EQ (lo, 2500.0f / fs) << c.source << " " << c.threshold;
        EXPECT_EQ (hi, 2500.0f / fs) << c.source << " " << c.threshold;
    }
}

TEST_F (Wah, HighPassModeIgnoresResonance)
{
    // Fixed at 2500 Hz (source 12): the high-pass passes 8 kHz and cuts 100 Hz, and
    // its output is the same at every resonance, unlike the ladder's.
    set (ParamIndex::Wah_Src, 12.0f);
    const auto peakOf = [this] (float mode, float resonance, float hz)
    {
        state = {};
        switchOn (wahEffect);
        set (ParamIndex::Wah_Mode, mode);
        set (ParamIndex::Wah_Reson, resonance);
        runWah ([hz] (int i) { return 0.5f * std::sin (6.2831853f * hz * (float) i / fs); }, 16384);
        return std::vector<float> (out.end() - 4096, out.end());
    };
    const auto level = [] (const std::vector<float>& v)
    { return *std::max_element (v.begin(), v.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }); };

    EXPECT_EQ (peakOf (2, 0.5f, 440.0f), peakOf (2, 9.0f, 440.0f));
    EXPECT_NE (peakOf (0, 0.5f, 440.0f), peakOf (0, 9.0f, 440.0f));
    EXPECT_GT (std::abs (level (peakOf (2, 7, 8000.0f))), 0.5f * wahMakeup * 0.9f);
    EXPECT_LT (std::abs (level (peakOf (2, 7, 100.0f))), 0.5f * wahMakeup * 0.01f);
}

TEST_F (Wah, AmountCrossFadesWhenHandedOnAndScalesTheMainOutput)
{
    const auto input = [] (int i) { return 0.3f * std::sin (0.02f * (float) i); };
    const struct { float amount; bool handsOver; bool on; bool plainInput; float scale; } cases[] {
        { 0, true, true, true, 1.0f },     // the receiver gets the plain input
        { 0, false, true, true, 0.0f },    // nothing reaches the output
        { 50, false, false, true, 0.5f },  // switched off: the amount is a level on the input
        { 100, true, true, false, 0.0f },  // fully filtered
    };

    for (const auto& c : cases)
    {
        state = {};
        if (c.on)
            switchOn (wahEffect);
        set (ParamIndex::Wah_Am, c.amount);
        runWah (input, 8192, c.handsOver);
        for (int i = 4096; i < 8192; ++i)
        {
            if (c.plainInput)
                ASSERT_FLOAT_EQ (out[(size_t) i], c.scale * input (i)) << c.amount << " at " << i;
            else
                ASSERT_NE (out[(size_t) i], input (i)) << c.amount << " at " << i;
        }
    }
}

using WahInChain = EngineFixture;

TEST_F (WahInChain, HandOverWithoutAmountGivesTheChorusThePlainInput)
{
    // Wah on at "Wah_Am" 0 into the chorus sounds like the chorus on its own.
    const auto input = sine (330.0f, 0.4f, 4 * settleSamples);
    const auto render = [&] (float wahOn)
    {
        freshLayout (1, 1);
        set (ParamIndex::Wah_OutDest, 1.0f);
        set (ParamIndex::Wah_On, wahOn);
        set (ParamIndex::Wah_Am, 0.0f);
        set (ParamIndex::Chorus_On, 1.0f);
        return tail (runAll (input)[0], 4096);
    };

    const auto withWah = render (1.0f);
    const auto chorusAlone = render (0.0f);
    for (size_t i = 0; i < withWah.size(); ++i)
        ASSERT_NEAR (withWah[i], chorusAlone[i], 1e-5f) << i;
}

TEST_F (WahInChain, EverySourceStaysFiniteWithASidechain)
{
    // The sources that need no MIDI, each mode, a loud sidechain and a busy input.
    const auto input = sine (220.0f, 0.9f, 24000);
    auto key = sine (3.0f, 1.0f, 24000);
    for (auto& v : key)
        v = v > 0.0f ? 0.8f * v : 0.0f;

    for (float source : { 0, 1, 2, 3, 4, 5, 9, 10 })
        for (float mode : { 0, 1, 2 })
        {
            freshLayout (1, 1, 1);
            set (ParamIndex::Wah_On, 1.0f);
            set (ParamIndex::Wah_Src, source);
            set (ParamIndex::Wah_Mode, mode);
            set (ParamIndex::Wah_Reson, 10.0f);
            set (ParamIndex::Wah_UpDown, 1.0f);
            set (ParamIndex::Wah_EnvSens, 1.0f);
            const auto out = run ({ input }, 512, &key)[0];
            ASSERT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return std::isfinite (v) && std::abs (v) <= 1.0f; }))
                << "source " << source << " mode " << mode;
            EXPECT_GT (*std::max_element (out.begin(), out.end()), 0.01f) << "source " << source << " mode " << mode;
        }
}

TEST_F (Wah, BlockGivesTheSamplesBits)
{
    // Each filter, up or down, handing over or not, switched on or off, on the plain LFO
    // source: the block gives process's values bit for bit and leaves the filters and
    // the LFO where process leaves them.
    const struct { float mode, upDown; bool handsOver, on; } cases[] {
        { 0, 0, false, true }, { 0, 1, true, true }, { 1, 0, false, true }, { 2, 1, true, true }, { 0, 0, false, false },
    };
    const auto input = [] (int i) { return 0.7f * std::sin (0.02f * (float) i) + 0.4f * std::sin (0.3f * (float) i); };

    for (const auto& c : cases)
    {
        state = {};
        set (ParamIndex::Wah_Mode, c.mode);
        set (ParamIndex::Wah_UpDown, c.upDown);
        set (ParamIndex::Wah_Reson, 7.0f);
        auto& fade = state.onFade[wahEffect];
        fade.state = c.on ? fadeOn : fadeOff;
        fade.position = c.on ? fade.length : 0;
        runWah (input, 8192, c.handsOver); // until the ramps arrive

        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", up " << c.upDown << ", hands over " << c.handsOver
                                          << ", on " << c.on);
        std::vector<float> in (blockSize);
        for (int i = 0; i < blockSize; ++i)
            in[(size_t) i] = input (8192 + i);
        const auto channel = WahUnit::setupChannel (state, p, settings, channelSetup (in.data(), blockSize));
        state.wahTrack.startBlock (state.wahLfo, blockSize, LfoTrack::Use::all);

        auto perSample = expectBlockGivesTheSamplesBits<WahUnit> (settings, channel, in, clips);
        EXPECT_EQ (state.wahLadderOut, perSample.wahLadderOut);
        EXPECT_EQ (state.wahLadder.lastCutoff, perSample.wahLadder.lastCutoff);
        EXPECT_EQ (state.wahTrack.next (state.wahLfo), perSample.wahTrack.next (perSample.wahLfo));
    }
}

TEST_F (Wah, BlockLeavesMovingModulatedOrFollowingSourcesToTheSamples)
{
    // The conditions under which the block would miss a per-sample change or input.
    settings = WahSettings::fromSnapshot (p, fs, silentLevelDb, false);
    state.wahAmount.step = state.wahLfoDepth.step = 0.0f;
    state.onFade[wahEffect].state = fadeOn;
    const float in[4] {};
    float blockOut[4] {};
    const auto takesBlock = [&]
    {
        const auto channel = WahUnit::setupChannel (state, p, settings, channelSetup (in, 4));
        return WahUnit::processBlock (state, settings, channel, mod, in, blockOut, 4, clips);
    };
    ASSERT_TRUE (takesBlock());

    state.onFade[wahEffect].state = fadeIn;
    EXPECT_FALSE (takesBlock()) << "the switch fade moves";
    state.onFade[wahEffect].state = fadeOn;
    state.wahAmount.step = 0.001f;
    EXPECT_FALSE (takesBlock()) << "the amount glides";
    state.wahAmount.step = 0.0f;
    state.wahLfoDepth.step = 0.001f;
    EXPECT_FALSE (takesBlock()) << "the LFO depth glides";
    state.wahLfoDepth.step = 0.0f;
    for (const int dest : { ModDest::wahFrequency, ModDest::wahDepth, ModDest::wahRate })
    {
        mod.dest2 = dest;
        EXPECT_FALSE (takesBlock()) << "a slot points at " << dest;
    }
    mod = {};
    for (const float source : { 1.0f, 3.0f, 5.0f, 6.0f, 7.0f, 10.0f })
    {
        set (ParamIndex::Wah_Src, source);
        settings = WahSettings::fromSnapshot (p, fs, silentLevelDb, false);
        EXPECT_FALSE (takesBlock()) << "source " << source;
    }
}
