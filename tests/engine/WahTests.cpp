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

    // A moving switch fade and a gliding amount or LFO depth leave the block to the
    // samples, whichever block path takesBlock asks; each is undone after its check.
    void expectMovingFadeOrRampsRefused (const std::function<bool()>& takesBlock)
    {
        state.onFade[wahEffect].state = fadeIn;
        EXPECT_FALSE (takesBlock()) << "the switch fade moves";
        state.onFade[wahEffect].state = fadeOn;
        state.wahAmount.step = 0.001f;
        EXPECT_FALSE (takesBlock()) << "the amount glides";
        state.wahAmount.step = 0.0f;
        state.wahLfoDepth.step = 0.001f;
        EXPECT_FALSE (takesBlock()) << "the LFO depth glides";
        state.wahLfoDepth.step = 0.0f;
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

    expectMovingFadeOrRampsRefused (takesBlock);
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

class WahChannels : public Wah
{
protected:
    // Channel k of n some way into a sound on the plain LFO source, with its ramps
    // arrived and its ladder gliding, each channel at its own point of the glide.
    WahChannel warm (channelComprStateT& channelState, int k, int n, const std::vector<float>& in, bool on)
    {
        channelState.growBlockBuffers (blockSize);
        auto& fade = channelState.onFade[wahEffect];
        fade.state = on ? fadeOn : fadeOff;
        fade.position = on ? fade.length : 0;
        const EffectChannelSetup setup { mod, &wave, k, n, 0.3f, in.data(), blockSize, { noteVelocity, controllerValue } };
        auto channel = WahUnit::setupChannel (channelState, p, settings, setup);
        for (int i = 0; i < 4500 + 97 * k; ++i)
        {
            WahUnit::tickRamps (channelState);
            WahUnit::process (channelState, settings, channel, sampleAt (0), in[(size_t) (i % blockSize)], clips);
        }
        channel = WahUnit::setupChannel (channelState, p, settings, setup);
        channelState.wahTrack.startBlock (channelState.wahLfo, blockSize, LfoTrack::Use::all);
        return channel;
    }

    static void expectSameLadder (const channelComprStateT& laned, const channelComprStateT& own)
    {
        const auto& a = laned.wahLadder;
        const auto& b = own.wahLadder;
        EXPECT_EQ (laned.wahLadderOut, own.wahLadderOut);
        EXPECT_EQ (a.lastCutoff, b.lastCutoff);
        EXPECT_EQ (a.glide.rampCount, b.glide.rampCount);
        const auto coefficients = [] (const FilterCoefficients& c) { return std::vector<float> { c.b0, c.b1, c.b2, c.a1, c.a2 }; };
        EXPECT_EQ (coefficients (a.glide.section.c), coefficients (b.glide.section.c));
        EXPECT_EQ (coefficients (a.prototype), coefficients (b.prototype));
        EXPECT_EQ (std::vector<float> (a.glide.delta, a.glide.delta + 5), std::vector<float> (b.glide.delta, b.glide.delta + 5));
        EXPECT_EQ (std::vector<float> (a.states, a.states + 4), std::vector<float> (b.states, b.states + 4));
    }
};

TEST_F (WahChannels, LaddersSideBySideGiveEachChannelsSamplesBits)
{
    // Channel counts that fill the registers partly and wholly, handing over or not, up
    // or down, switched on or off, swept or resting (depth 0, where the design stays and
    // each channel's glide ends at its own sample of the block). Channel 1's input drives
    // the ladder's feedback into its limits.
    const struct { int channels; bool handsOver; float upDown, depth; bool on; } cases[] {
        { 1, false, 0, 100, true }, { 2, true, 0, 100, true }, { 3, false, 1, 60, true }, { 4, false, 0, 0, true },
        { 5, true, 1, 100, false }, { 9, false, 0, 100, true }, { 16, true, 0, 80, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channels, hands over " << c.handsOver << ", up "
                                          << c.upDown << ", depth " << c.depth << ", on " << c.on);
        set (ParamIndex::Wah_UpDown, c.upDown);
        set (ParamIndex::Wah_LFO_Depth, c.depth);
        set (ParamIndex::Wah_Reson, 9.0f);
        settings = WahSettings::fromSnapshot (p, fs, silentLevelDb, c.handsOver);

        std::vector<channelComprStateT> states ((size_t) c.channels);
        std::vector<WahChannel> channels;
        std::vector<std::vector<float>> inputs, outputs;
        for (int k = 0; k < c.channels; ++k)
        {
            auto& in = inputs.emplace_back ((size_t) blockSize);
            for (int i = 0; i < blockSize; ++i)
                in[(size_t) i] = (k == 1 ? 4.0f : 0.6f) * std::sin (0.013f * (float) ((k + 1) * i));
            outputs.emplace_back ((size_t) blockSize);
            channels.push_back (warm (states[(size_t) k], k, c.channels, in, c.on));
            if (c.depth == 0.0f)
                states[(size_t) k].wahLadder.glide.rampCount = 50 + 100 * k;
        }

        auto perSample = states;
        std::vector<EffectChannelBlock> blocks;
        for (int k = 0; k < c.channels; ++k)
            blocks.push_back ({ &states[(size_t) k], inputs[(size_t) k].data(), outputs[(size_t) k].data(), false });
        WahUnit::processChannels (blocks.data(), c.channels, blockSize, settings, mod, clips);

        for (int k = 0; k < c.channels; ++k)
        {
            SCOPED_TRACE (testing::Message() << "channel " << k);
            ASSERT_TRUE (blocks[(size_t) k].done);
            auto& own = perSample[(size_t) k];
            for (int i = 0; i < blockSize; ++i)
            {
                const float expected = WahUnit::process (own, settings, channels[(size_t) k], sampleAt (i),
                                                         inputs[(size_t) k][(size_t) i], clips);
                ASSERT_EQ (outputs[(size_t) k][(size_t) i], expected) << "sample " << i;
            }
            auto& laned = states[(size_t) k];
            expectSameLadder (laned, own);
            EXPECT_EQ (laned.wahTrack.next (laned.wahLfo), own.wahTrack.next (own.wahLfo));
        }
    }
}

TEST_F (WahChannels, LeaveOtherFiltersSourcesAndMovingBlocksToTheBlockOrTheSamples)
{
    // The conditions under which the lanes would miss a per-sample change or input.
    const std::vector<float> in ((size_t) blockSize, 0.1f);
    std::vector<float> blockOut ((size_t) blockSize);
    settings = WahSettings::fromSnapshot (p, fs, silentLevelDb, false);
    warm (state, 0, 1, in, true);
    const auto takesBlock = [&]
    {
        EffectChannelBlock block { &state, in.data(), blockOut.data(), false };
        WahUnit::processChannels (&block, 1, blockSize, settings, mod, clips);
        return block.done;
    };
    ASSERT_TRUE (takesBlock());

    expectMovingFadeOrRampsRefused (takesBlock);
    state.wahLadder.nStages = 6;
    EXPECT_FALSE (takesBlock()) << "a ladder of six stages";
    state.wahLadder.nStages = 4;
    state.wahLadder.glide.section.c.b2 = -0.0f;
    EXPECT_FALSE (takesBlock()) << "b2 is not +0";
    state.wahLadder.glide.section.c.b2 = 0.0f;
    mod.dest1 = ModDest::wahDepth;
    EXPECT_FALSE (takesBlock()) << "a slot on the depth";
    mod = {};
    for (const float mode : { 1.0f, 2.0f })
    {
        set (ParamIndex::Wah_Mode, mode);
        settings = WahSettings::fromSnapshot (p, fs, silentLevelDb, false);
        EXPECT_FALSE (takesBlock()) << "mode " << mode;
    }
    set (ParamIndex::Wah_Mode, 0.0f);
    set (ParamIndex::Wah_Src, 8.0f);
    settings = WahSettings::fromSnapshot (p, fs, silentLevelDb, false);
    EXPECT_FALSE (takesBlock()) << "the controller's LFO source";
}
