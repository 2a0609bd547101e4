#include "engine/EngineFixture.h"
#include "engine/Tremolo.h"
#include "engine/WahTremoloUnit.h"

#include <cmath>

namespace
{
constexpr float amplitudeMakeup = 1.7782794f;
constexpr float harmonicMakeup = 2.5118864f;

float sineAt (float hz, int i) { return std::sin (6.2831853f * hz * (float) i / 48000.0f); }
} // namespace

class Tremolo : public EffectUnit
{
protected:
    TremoloSettings settings;
    std::vector<float> out;

    // Runs the tremolo with `routedIn` as its input and `channelInput` as the
    // channel's gained input (the source of the harmonic bands).
    void runTremolo (const std::function<float (int)>& channelInput, const std::function<float (int)>& routedIn,
                     int samples)
    {
        settings = TremoloSettings::fromSnapshot (p, fs);
        TremoloChannel channel;
        out.clear();
        run (channelInput, samples,
             [&] (const float* gained, int n)
             {
                 channel = TremoloUnit::setupChannel (state, p, settings, channelSetup (gained, n));
                 splitTremoloBands (&state, &gained, 1, n);
             },
             [&] (int k, float, int i)
             { out.push_back (TremoloUnit::process (state, settings, channel, sampleAt (i), routedIn (k), clips)); });
    }

    void runTremolo (const std::function<float (int)>& input, int samples) { runTremolo (input, input, samples); }
};

TEST_F (Tremolo, DepthZeroLeavesTheScaledInput)
{
    // Amplitude mode without depth: tin × amount, no modulation and no makeup; ring
    // mode without depth is silent; switched off, the input passes unscaled.
    const struct { float mode, amount; bool on; float scale; } cases[] {
        { 0, 100, true, 1.0f }, { 0, 40, true, 0.4f }, { 1, 100, true, 0.0f }, { 0, 40, false, 1.0f },
    };

    for (const auto& c : cases)
    {
        state = {};
        if (c.on)
            switchOn (tremoloEffect);
        set (ParamIndex::Trem_Mode, c.mode);
        set (ParamIndex::Trem_Am, c.amount);
        set (ParamIndex::Trem_Depth, 0.0f);
        const auto input = [] (int i) { return 0.5f * sineAt (440.0f, i); };
        runTremolo (input, 4096);
        for (int i = 2048; i < 4096; ++i)
            ASSERT_FLOAT_EQ (out[(size_t) i], c.scale * input (i)) << "mode " << c.mode << " at " << i;
    }
}

TEST_F (Tremolo, RingModeRunsAHundredTimesTheRate)
{
    set (ParamIndex::Trem_Mode, 1.0f);
    set (ParamIndex::Trem_Rate, 7.0f);
    switchOn (tremoloEffect);
    runTremolo ([] (int) { return 0.5f; }, 4096);
    EXPECT_FLOAT_EQ (state.tremLfo.getPhaseIncrement(), (float) (700.0 * 6.283185307179586 / 48000.0));

    // On a constant input the output is the LFO itself: (1 - d + d·mk)·d·t·tin at d = 1.
    for (int i = 2048; i < 4096; ++i)
        ASSERT_LE (std::abs (out[(size_t) i]), amplitudeMakeup * 0.5f + 1e-6f);
    EXPECT_GT (*std::max_element (out.begin() + 2048, out.end()), amplitudeMakeup * 0.5f * 0.99f);
}

TEST_F (Tremolo, FullDepthSwingsBetweenSilenceAndMakeupGain)
{
    // A square LFO at 2 Hz is +1 for the first 12000 samples of each cycle and -1 after.
    // At d = 1 the gain is mk at t = +1 and 0 at t = -1, the other way round inverted.
    const struct { float inverted, firstHalf, secondHalf; } cases[] {
        { 0, amplitudeMakeup, 0.0f },
        { 1, 0.0f, amplitudeMakeup },
    };
    wave = pureWave (LFO::square);
    set (ParamIndex::Trem_Rate, 2.0f);

    for (const auto& c : cases)
    {
        state = {};
        switchOn (tremoloEffect);
        set (ParamIndex::Trem_PhaseInv, c.inverted);
        runTremolo ([] (int) { return 0.5f; }, 24000);
        EXPECT_NEAR (out[6000], 0.5f * c.firstHalf, 1e-6f) << "inverted " << c.inverted;
        EXPECT_NEAR (out[18000], 0.5f * c.secondHalf, 1e-6f) << "inverted " << c.inverted;
        const auto [lo, hi] = std::minmax_element (out.begin() + 2048, out.end());
        EXPECT_GE (*lo, -1e-6f);
        EXPECT_LE (*hi, 0.5f * amplitudeMakeup + 1e-6f);
    }
}

TEST_F (Tremolo, HarmonicModeUsesTheChannelsOwnBands)
{
    // The output is mk·((1-a)·low + a·high) of the channel's own input; what is routed
    // into the tremolo does not matter. At depth 0, a = 1: the high band alone, which
    // at the 300 Hz crossover keeps 5 kHz and drops 100 Hz.
    set (ParamIndex::Trem_Mode, 2.0f);
    set (ParamIndex::Trem_Depth, 0.0f);
    const auto runWith = [&] (float hz, const std::function<float (int)>& routedIn)
    {
        state = {};
        switchOn (tremoloEffect);
        runTremolo ([hz] (int i) { return 0.25f * sineAt (hz, i); }, routedIn, 16384);
        return out;
    };
    const auto peak = [] (const std::vector<float>& v)
    {
        float highest = 0.0f;
        for (size_t i = v.size() - 4096; i < v.size(); ++i)
            highest = std::max (highest, std::abs (v[i]));
        return highest;
    };

    const auto high = runWith (5000.0f, [] (int) { return 0.0f; });
    EXPECT_EQ (high, runWith (5000.0f, [] (int i) { return 0.9f * sineAt (1000.0f, i); }));
    EXPECT_NEAR (peak (high), harmonicMakeup * 0.25f, 0.02f * harmonicMakeup * 0.25f);
    EXPECT_LT (peak (runWith (100.0f, [] (int) { return 0.5f; })), 0.15f * harmonicMakeup * 0.25f);
}

TEST_F (Tremolo, LevelGatesOpenOverTheirRanges)
{
    // The inverting switch reads as every switch does: on above 0.5.
    const struct { float threshold, inverted, level, depth; } cases[] {
        { -40, 0, -50, 0.0f }, { -40, 0, -30, 0.5f }, { -40, 0, -20, 1.0f }, { -40, 0, -144, 0.0f },
        { -100, 0, -144, 1.0f }, { -100, 0, -60, 1.0f },
        { -40, 1, -30, 0.0f }, { -40, 1, -50, 0.5f }, { -40, 1, -60, 1.0f }, { -40, 1, -144, 1.0f },
        { 0, 1, -90, 1.0f }, // an inverted gate at 0 dB never acts
        { -40, 0.5f, -50, 0.0f }, { -40, 0.51f, -50, 0.5f },
    };

    for (const auto& c : cases)
    {
        set (ParamIndex::Trem_Thresh, c.threshold);
        set (ParamIndex::Trem_ThreshInv, c.inverted);
        EXPECT_FLOAT_EQ (tremoloGate (TremoloSettings::fromSnapshot (p, fs), c.level), c.depth)
            << c.threshold << " inverted " << c.inverted << " at " << c.level;
    }
}

TEST_F (Tremolo, RingModeClosedByTheGateIsSilent)
{
    // A -60 dB input under a -40 dB threshold: d = 0, so the ring product is 0.
    set (ParamIndex::Trem_Mode, 1.0f);
    set (ParamIndex::Trem_Thresh, -40.0f);
    switchOn (tremoloEffect);
    runTremolo ([] (int) { return 0.001f; }, 16384);
    for (int i = 4096; i < 16384; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << i;
}

TEST_F (Tremolo, BlockAtRestGivesTheSamplesBits)
{
    // Every mode, inverted or not, switched on or off, and a modulation slot that
    // leaves the tremolo alone: the block path gives process's values bit for bit
    // and leaves the LFO where process leaves it.
    const struct { float mode, inverted; bool on; } cases[] {
        { 0, 0, true }, { 0, 1, true }, { 1, 0, true }, { 1, 1, true }, { 2, 0, true }, { 2, 1, true }, { 0, 0, false },
    };
    mod.dest1 = ModDest::phaserRate;
    const auto input = [] (int i) { return 0.5f * sineAt (440.0f, i) + 0.2f * sineAt (3000.0f, i); };

    for (const auto& c : cases)
    {
        state = {};
        if (c.on)
            switchOn (tremoloEffect);
        set (ParamIndex::Trem_Mode, c.mode);
        set (ParamIndex::Trem_PhaseInv, c.inverted);
        set (ParamIndex::Trem_Depth, 70.0f);
        set (ParamIndex::Trem_Am, 80.0f);
        runTremolo (input, 4096); // until the ramps arrive

        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", inverted " << c.inverted << ", on " << c.on);
        std::vector<float> in (blockSize);
        for (int i = 0; i < blockSize; ++i)
            in[(size_t) i] = input (4096 + i);
        const float* gained = in.data();
        state.updateLevelDetectors (fs, blockSize);
        const auto channel = TremoloUnit::setupChannel (state, p, settings, channelSetup (gained, blockSize));
        splitTremoloBands (&state, &gained, 1, blockSize);
        state.tremTrack.startBlock (state.tremLfo, blockSize, LfoTrack::Use::all);

        auto perSample = expectBlockGivesTheSamplesBits<TremoloUnit> (settings, channel, in, clips);
        EXPECT_EQ (state.tremTrack.next (state.tremLfo), perSample.tremTrack.next (perSample.tremLfo))
            << "mode " << c.mode;
    }
}

TEST_F (Tremolo, BlockPathLeavesMovingOrModulatedBlocksToTheSamples)
{
    // The conditions under which the block path would miss a per-sample change.
    const float in[4] {};
    float blockOut[4] {};
    const auto blockSettings = TremoloSettings::fromSnapshot (p, fs);
    const auto takesBlock = [&] { return TremoloUnit::processBlock (state, blockSettings, {}, mod, in, blockOut, 4, clips); };

    switchOn (tremoloEffect);
    state.tremDepth.step = state.tremAmount.step = 0.0f;
    ASSERT_TRUE (takesBlock());

    state.onFade[tremoloEffect].state = fadeOut;
    EXPECT_FALSE (takesBlock()) << "the switch fade moves";
    switchOn (tremoloEffect);
    state.tremDepth.step = 0.001f;
    EXPECT_FALSE (takesBlock()) << "the depth glides";
    state.tremDepth.step = 0.0f;
    for (const int dest : { ModDest::tremoloRate, ModDest::tremoloDepth })
    {
        mod.dest2 = dest;
        EXPECT_FALSE (takesBlock()) << "a slot points at " << dest;
    }
}

using TremoloInChain = EngineFixture;

TEST_F (TremoloInChain, HarmonicModeAtTheEndOfASerialChainCarriesTheDryBands)
{
    // What the phaser hands over is not heard: the output is the same with the phaser off.
    const auto input = sine (2000.0f, 0.3f, 3 * settleSamples);
    const auto render = [&] (float phaserOn)
    {
        freshLayout (1, 1);
        processor->setRoutingSerial();
        set (ParamIndex::Phaser_On, phaserOn);
        set (ParamIndex::Trem_On, 1.0f);
        set (ParamIndex::Trem_Mode, 2.0f);
        return tail (runAll (input)[0], 4096);
    };

    const auto withPhaser = render (1.0f);
    const auto alone = render (0.0f);
    for (size_t i = 0; i < withPhaser.size(); ++i)
        ASSERT_NEAR (withPhaser[i], alone[i], 1e-5f) << i;
    EXPECT_GT (*std::max_element (alone.begin(), alone.end()), 0.1f);
}

// The band split gives each channel what its own two filters give sample by sample,
// while they glide and once they rest (in the lanes once the low-pass rests), for
// channel counts that fill lanes partly and wholly, with channels that start their
// glides at different blocks.
TEST (TremoloBands, SplitEqualsEachChannelsFiltersSampleBySample)
{
    for (const int numChannels : { 1, 3, 16 })
    {
        std::vector<channelComprStateT> states ((size_t) numChannels);
        std::vector<channelComprStateT> filters ((size_t) numChannels); // only the tremolo filters are used
        std::vector<std::vector<float>> inputs ((size_t) numChannels, std::vector<float> (700));
        std::vector<const float*> inputPointers;
        for (auto& input : inputs)
            inputPointers.push_back (input.data());

        for (int block = 0; block < 8; ++block)
        {
            for (int k = 0; k < numChannels; ++k)
            {
                // Every third channel starts a new glide at block 4, while the others rest.
                if (block == (k % 3 == 0 ? 4 : 0) || block == 0)
                    for (auto* s : { &states[(size_t) k], &filters[(size_t) k] })
                        s->startFixedFilterGlides();
                for (size_t i = 0; i < 700; ++i)
                    inputs[(size_t) k][i] = 0.3f * sineAt (90.0f + 700.0f * (float) block + 50.0f * (float) k, (int) i)
                                            + (i % (13 + (size_t) k) == 0 ? 0.2f : 0.0f);
            }

            splitTremoloBands (states.data(), inputPointers.data(), numChannels, 700);
            for (int k = 0; k < numChannels; ++k)
            {
                const auto& state = states[(size_t) k];
                auto& own = filters[(size_t) k];
                for (size_t i = 0; i < 700; ++i)
                {
                    const float x = inputs[(size_t) k][i];
                    ASSERT_EQ (state.tremLowBand[i], own.tremLowpass.process (x))
                        << numChannels << " channels, channel " << k << ", block " << block << ", sample " << i;
                    ASSERT_EQ (state.tremHighBand[i], own.tremHighpass.process (x))
                        << numChannels << " channels, channel " << k << ", block " << block << ", sample " << i;
                }
            }
        }
        EXPECT_TRUE (states.back().tremLowpass.rests());
    }
}
