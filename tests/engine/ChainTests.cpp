/*
 * Renders short signals through the whole processor and checks how the four effects are wired: dry
 * paths, chains, panning, gains, fades and the per-block bookkeeping. Each test prepares a layout,
 * sets parameters, renders, and then reads either the output or the internal state of a channel.
 * Levels are read after settleSamples, when the start-up glides are over, while fades are caught
 * by rendering exact parts of their 4096 samples. Tables that need a clean start for each case
 * build a new processor with freshLayout, so parameters have to be set after that call.
 */
#include "support/Diagnostics.h"
#include "engine/Routing.h"
#include "engine/EngineFixture.h"

using Chain = EngineFixture;

namespace
{
// Decibels to an amplitude factor: 6 dB gives about 1.995 and -4 dB about 0.631.
float gainOf (float db) { return std::pow (10.0f, db / 20.0f); }

// The phaser reduced to its mix: no filter, no feedback, so it hands x on and
// contributes Am·10^0.3·x to the main output.
void plainPhaser (QuillfenAudioProcessor& p, float amount = 100.0f)
{
    p.setParameterValue (ParamIndex::Phaser_On, 1.0f);
    p.setParameterValue (ParamIndex::Phaser_NrPoles, 0.0f);
    p.setParameterValue (ParamIndex::Phaser_FeedbackAm, 0.0f);
    p.setParameterValue (ParamIndex::Phaser_Am, amount);
}
} // namespace

TEST_F (Chain, AllEffectsOffGivesTheGainedInput)
{
    // Stereo outputs carry the gained input whatever "Dry Wet" and "Out Gain" say;
    // one output per channel carries it times the output gain.
    const struct { int in, out; float trueStereo; int sources[4]; bool summed; bool withOutGain; } cases[] {
        { 1, 2, 0, { 0, 0 }, false, false },
        { 1, 2, 1, { 0, 0 }, false, false },
        { 2, 2, 1, { 0, 1 }, false, false },
        { 2, 2, 0, {}, true, false },
        { 1, 1, 1, { 0 }, false, true },
        { 4, 4, 0, { 0, 1, 2, 3 }, false, true },
        { 2, 4, 0, { 0, 1, 1, 1 }, false, true },
    };

    // In each case sources[o] names the input that output o must carry. With 2 in and 4 out, the
    // outputs past the last input repeat input 1. A summed case ignores sources and expects the
    // sum of both inputs on each output.
    for (const auto& c : cases)
    {
        freshLayout (c.in, c.out);
        set (ParamIndex::InGain, 6.0f);
        set (ParamIndex::OutGain, -4.0f);
        set (ParamIndex::DryWet, 50.0f);
        set (ParamIndex::TrueStereo, c.trueStereo);

        std::vector<Signal> inputs;
        // Each input gets its own frequency (220, 440, 660, 880 Hz), so a swapped channel cannot
        // pass. At amplitude 0.2 even the summed case peaks below 0.4 * 1.995 = 0.8 and stays
        // clear of the clipping at 1.
        for (int k = 0; k < c.in; ++k)
            inputs.push_back (sine (220.0f * (float) (k + 1), 0.2f, settleSamples));
        const auto outputs = run (inputs);

        const float gain = gainOf (6.0f) * (c.withOutGain ? gainOf (-4.0f) : 1.0f);
        // Only the last 512 samples are compared, since the gains are still gliding to their
        // values before that.
        for (int o = 0; o < c.out; ++o)
            for (int i = settleSamples - 512; i < settleSamples; ++i)
            {
                const float x = c.summed ? inputs[0][(size_t) i] + inputs[1][(size_t) i]
                                         : inputs[(size_t) c.sources[o]][(size_t) i];
                ASSERT_NEAR (outputs[(size_t) o][(size_t) i], gain * x, 1e-5f)
                    << c.in << " in, " << c.out << " out, true stereo " << c.trueStereo << ", output " << o;
            }
    }
}

TEST_F (Chain, StereoInputWithOppositeSidesCancelsWhenNotTrueStereo)
{
    layout (2, 2);
    set (ParamIndex::TrueStereo, 0.0f);
    set (ParamIndex::Phaser_On, 1.0f);
    set (ParamIndex::Chorus_On, 1.0f);

    const auto left = sine (330.0f, 0.5f, 8192);
    Signal right (left.size());
    // Each right sample is the exact negative of the left one, so their sum is exactly zero and
    // not merely small. That allows the comparison with 0.0f over the whole render, start-up
    // glides included.
    std::transform (left.begin(), left.end(), right.begin(), [] (float v) { return -v; });
    const auto outputs = run ({ left, right });

    for (const auto& output : outputs)
        EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float v) { return v == 0.0f; }));
}

TEST_F (Chain, OutputGainReachesTheWetPartOnceOnPerChannelOutputs)
{
    for (int channels : { 1, 4 })
    {
        freshLayout (channels, channels);
        plainPhaser (*processor);
        set (ParamIndex::OutGain, 6.0f);

        const auto outputs = runAll (constant (0.1f, settleSamples));
        // The input 0.1 becomes about 0.2 with the makeup gain and about 0.398 with 6 dB on top; a
        // gain applied twice would give about 0.794.
        for (const auto& output : outputs)
            EXPECT_NEAR (output.back(), gainOf (6.0f) * withMakeup (0.1f), 1e-5f) << channels << " channels";
    }
}

TEST_F (Chain, PanLawPlacesEachChannelOfAStereoOutput)
{
    // Mono in, stereo out; each running channel's phaser contributes c = 10^0.3·x.
    const struct { float trueStereo, pan, left, right; } cases[] {
        { 0, 0, 0.5f, 0.5f },   { 0, -50, 0.75f, 0.25f }, { 0, 100, 0.0f, 1.0f },
        { 1, 0, 1.0f, 1.0f },   { 1, 50, 0.5f, 1.5f },    { 1, -50, 1.5f, 0.5f },
        { 1, 100, 0.0f, 2.0f }, { 1, -100, 2.0f, 0.0f },
    };

    // The law is linear: one running channel sends (1 - pan / 100) / 2 of its contribution to the
    // left and the rest to the right, so pan -50 gives 0.75 and 0.25. In true stereo two channels
    // contribute equally and the factors double, which makes left and right add up to 2.
    for (const auto& c : cases)
    {
        freshLayout (1, 2);
        plainPhaser (*processor);
        set (ParamIndex::TrueStereo, c.trueStereo);
        set (ParamIndex::Phaser_Pan_LR, c.pan);

        const auto outputs = runAll (constant (0.1f, settleSamples));
        const float contribution = withMakeup (0.1f);
        EXPECT_NEAR (outputs[0].back(), c.left * contribution, 1e-5f) << "true stereo " << c.trueStereo << " pan " << c.pan;
        EXPECT_NEAR (outputs[1].back(), c.right * contribution, 1e-5f) << "true stereo " << c.trueStereo << " pan " << c.pan;
    }
}

TEST_F (Chain, TrueStereoSpreadsAMonoInputOverTwoChannelsWithTheirOwnLfos)
{
    // TrueStereo is not set here, so the test relies on its default to run two channels for the
    // mono input.
    layout (1, 2);
    set (ParamIndex::Phaser_On, 1.0f);
    set (ParamIndex::Chorus_On, 1.0f);
    set (ParamIndex::Phaser_StereoDelta, 10.0f);
    set (ParamIndex::Chorus_StereoDelta, 10.0f);
    const auto outputs = runAll (sine (440.0f, 0.3f, 4096));

    EXPECT_FLOAT_EQ (channel (1).phaserLfo.getPhaseIncrement(), 0.9f * channel (0).phaserLfo.getPhaseIncrement());
    // A delta of 10 scales the second channel by 0.9, but on different things: in the phaser it
    // slows the LFO, in the chorus it shortens the delay, cut to whole samples, while the chorus
    // LFO keeps its rate.
    EXPECT_EQ (channel (1).chorusDelay.getDelayTarget(), (int) (0.9f * (float) channel (0).chorusDelay.getDelayTarget()));
    EXPECT_EQ (channel (1).chorusDelay.lfo.getPhaseIncrement(), channel (0).chorusDelay.lfo.getPhaseIncrement());
    EXPECT_NE (channel (1).phaserLfo.getPhase(), channel (0).phaserLfo.getPhase());
    EXPECT_NE (outputs[0], outputs[1]);
}

TEST_F (Chain, ResolvesChainsAndDryInputsFromSwitchesAndDestinations)
{
    struct Case
    {
        const char* name;
        bool on[4];
        float dest[3]; // wah, chorus, phaser
        bool inChain[4], dry[4];
        int chains;
    };
    // The arrays run wah, chorus, phaser, tremolo. An effect is in a chain when it is on or when
    // something feeds it, and it takes the dry input when nothing feeds it. The chain count is the
    // number of effects for which both hold: with wah and chorus both feeding the tremolo, those
    // two start a chain each, so the count is 2.
    const Case cases[] {
        { "serial, all on", { 1, 1, 1, 1 }, { 1, 4, 3 }, { 1, 1, 1, 1 }, { 1, 0, 0, 0 }, 1 },
        { "parallel, all on", { 1, 1, 1, 1 }, { 0, 0, 0 }, { 1, 1, 1, 1 }, { 1, 1, 1, 1 }, 4 },
        { "serial, phaser alone", { 0, 0, 1, 0 }, { 1, 4, 3 }, { 0, 0, 1, 1 }, { 1, 1, 1, 0 }, 1 },
        { "serial, wah and tremolo", { 1, 0, 0, 1 }, { 1, 4, 3 }, { 1, 1, 1, 1 }, { 1, 0, 0, 0 }, 1 },
        { "wah into tremolo past two others", { 1, 1, 0, 0 }, { 3, 3, 0 }, { 1, 1, 0, 1 }, { 1, 1, 1, 0 }, 2 },
        { "unoffered codes mean the main output", { 1, 1, 1, 0 }, { 2, 7, 4 }, { 1, 1, 1, 0 }, { 1, 1, 1, 1 }, 3 },
    };

    for (const auto& c : cases)
    {
        freshLayout (1, 1);
        const int switches[] { ParamIndex::Wah_On, ParamIndex::Chorus_On, ParamIndex::Phaser_On, ParamIndex::Trem_On };
        for (int e = 0; e < 4; ++e)
            set (switches[e], c.on[e] ? 1.0f : 0.0f);
        set (ParamIndex::Wah_OutDest, c.dest[0]);
        set (ParamIndex::Chorus_OutDest, c.dest[1]);
        set (ParamIndex::Phaser_OutDest, c.dest[2]);
        // One block of 64 samples is enough to resolve the routing and short enough that a fade of
        // 4096 samples is still on its way. That is why fadeIn below stands for "wanted"; after a
        // longer render the state would be fadeOn.
        runAll (constant (0.0f, 64));

        for (int e = 0; e < 4; ++e)
        {
            EXPECT_EQ (channel (0).chainFade[e].state == fadeIn, c.inChain[e]) << c.name << ", effect " << e;
            EXPECT_EQ (channel (0).dryFade[e].state == fadeIn, c.dry[e]) << c.name << ", effect " << e;
        }
        // The target is checked because the gain itself is still gliding towards it.
        EXPECT_FLOAT_EQ (channel (0).parallelGain.target, 1.0f / (float) c.chains) << c.name;
    }
}

TEST_F (Chain, SerialAndParallelRoutingSetTheDestinations)
{
    processor->setRoutingSerial();
    // The codes do not follow the order of the chain: 1 leads into the chorus, 4 into the phaser
    // and 3 into the tremolo.
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Wah_OutDest), 1.0f);
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Chorus_OutDest), 4.0f);
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Phaser_OutDest), 3.0f);

    // Runs after the serial call, so the zeros below must come from this call and cannot be
    // leftover defaults.
    processor->setRoutingParallel();
    for (int index : { ParamIndex::Wah_OutDest, ParamIndex::Chorus_OutDest, ParamIndex::Phaser_OutDest })
        EXPECT_EQ (processor->getParameterValue (index), 0.0f);
}

TEST_F (Chain, OutDestCodesOutsideTheOfferedOnesSendToTheMainOutput)
{
    // The chorus on a constant input contributes 10^0.3·x to the main output; the
    // phaser at amount 50, 0.5·10^0.3·x (into the tremolo it would hand on 10^0.3·x).
    const struct { int effectSwitch, dest; float value, expected; } cases[] {
        { ParamIndex::Chorus_On, ParamIndex::Chorus_OutDest, 2.0f, 1.0f },
        { ParamIndex::Chorus_On, ParamIndex::Chorus_OutDest, 7.0f, 1.0f },
        { ParamIndex::Phaser_On, ParamIndex::Phaser_OutDest, 4.0f, 0.5f },
        { ParamIndex::Phaser_On, ParamIndex::Phaser_OutDest, 1.0f, 0.5f },
    };

    for (const auto& c : cases)
    {
        freshLayout (1, 1);
        plainPhaser (*processor, 50.0f);
        // plainPhaser also switches the phaser on. Switching it off first and then turning on the
        // effect of the case leaves just one of the two sounding; in the phaser cases the next
        // line turns it on again.
        set (ParamIndex::Phaser_On, 0.0f);
        set (c.effectSwitch, 1.0f);
        set (c.dest, c.value);

        const auto outputs = runAll (constant (0.1f, settleSamples));
        EXPECT_NEAR (outputs[0].back(), c.expected * withMakeup (0.1f), 1e-5f) << "destination value " << c.value;
    }
}

TEST_F (Chain, SwitchingTheWahOffInASerialChainFadesItsPartThenItsHandOver)
{
    layout (1, 1);
    processor->setRoutingSerial();
    set (ParamIndex::Wah_On, 1.0f);
    set (ParamIndex::Chorus_On, 1.0f);
    runAll (constant (0.1f, settleSamples));

    auto& s = channel (0);
    set (ParamIndex::Wah_On, 0.0f);
    // The switched-off wah first fades its own part while it still hands the signal on. Were both
    // fades to start together, the chorus would lose its feed while the wah is still sounding.
    runAll (constant (0.1f, 512));
    EXPECT_EQ (s.onFade[wahEffect].state, fadeOut);
    EXPECT_EQ (s.chainFade[wahEffect].state, fadeOn);
    EXPECT_EQ (s.dryFade[chorusEffect].state, fadeOff);

    // Completes 4096 samples since the switch, so the wah's part ends exactly with this block. The
    // hand-over still reads fadeOn because its fade begins in the following block.
    runAll (constant (0.1f, 4096 - 512));
    EXPECT_EQ (s.onFade[wahEffect].state, fadeOff);
    EXPECT_EQ (s.chainFade[wahEffect].state, fadeOn);

    // The chorus is now the first active effect, so its dry input fades in while the wah's
    // hand-over fades out.
    runAll (constant (0.1f, 512));
    EXPECT_EQ (s.chainFade[wahEffect].state, fadeOut);
    EXPECT_EQ (s.dryFade[chorusEffect].state, fadeIn);

    runAll (constant (0.1f, 4096 - 512));
    EXPECT_EQ (s.chainFade[wahEffect].state, fadeOff);
    EXPECT_EQ (s.dryFade[chorusEffect].state, fadeOn);
}

TEST_F (Chain, ParallelChainsShareTheOutputOverFourThousandSamples)
{
    // Chorus and plain phaser each contribute 10^0.3·x on a constant input, the
    // tremolo at depth 0 passes x.
    layout (1, 1);
    plainPhaser (*processor);
    set (ParamIndex::Trem_Depth, 0.0f);
    runAll (constant (0.1f, settleSamples));
    // The glide below must start from the gain of a single chain, which is 1.
    ASSERT_EQ (channel (0).parallelGain.value, 1.0f);

    set (ParamIndex::Chorus_On, 1.0f);
    set (ParamIndex::Trem_On, 1.0f);
    runAll (constant (0.1f, 2048));
    // Halfway through a linear glide from 1 to 1/3: 1 - (2/3) / 2 = 2/3.
    EXPECT_NEAR (channel (0).parallelGain.value, 2.0f / 3.0f, 1e-4f);
    runAll (constant (0.1f, 2048));
    EXPECT_FLOAT_EQ (channel (0).parallelGain.value, 1.0f / 3.0f);

    const auto outputs = runAll (constant (0.1f, settleSamples));
    // Two parts of about 0.1995 and the tremolo's 0.1, divided by three chains, come to about
    // 0.166.
    EXPECT_NEAR (outputs[0].back(), (2.0f * withMakeup (0.1f) + 0.1f) / 3.0f, 1e-5f);
}

TEST_F (Chain, SettingAStereoDeltaToZeroRealignsThePhasesInThatBlock)
{
    layout (2, 2);
    set (ParamIndex::Phaser_On, 1.0f);
    set (ParamIndex::Chorus_On, 1.0f);
    set (ParamIndex::Phaser_Rate, 3.0f);
    set (ParamIndex::Chorus_StereoDelta, 30.0f);
    set (ParamIndex::Phaser_StereoDelta, 30.0f);
    runAll (sine (200.0f, 0.2f, 4096));
    // Without an offset to remove, the equalities below would prove nothing.
    ASSERT_NE (channel (0).phaserLfo.getPhase(), channel (1).phaserLfo.getPhase());

    set (ParamIndex::Phaser_StereoDelta, 0.0f);
    set (ParamIndex::Chorus_StereoDelta, 0.0f);
    runAll (sine (200.0f, 0.2f, 256));
    EXPECT_EQ (channel (0).phaserLfo.getPhase(), channel (1).phaserLfo.getPhase());
    EXPECT_EQ (channel (0).phaserQLfo.getPhase(), channel (1).phaserQLfo.getPhase());
    EXPECT_EQ (channel (0).chorusDelay.lfo.getPhase(), channel (1).chorusDelay.lfo.getPhase());
    // Equal rates alone would keep the old offset. The phases restart from zero at the head of the
    // block, so after 256 samples they stand at 256 increments.
    EXPECT_NEAR (channel (0).phaserLfo.getPhase(), 256.0f * channel (0).phaserLfo.getPhaseIncrement(), 1e-4f);
}

TEST_F (Chain, TransportStartResetsTheChannelsAndCountsOneResync)
{
    layout (2, 2);
    set (ParamIndex::Phaser_On, 1.0f);
    runAll (sine (200.0f, 0.2f, 8192), 256);
    // Makes sure the phase is beyond what one block from zero can reach, so that the check after
    // the restart can tell a reset from a phase that just ran on.
    ASSERT_GT (channel (0).phaserLfo.getPhase(), 300.0f * channel (0).phaserLfo.getPhaseIncrement());

    playHead.playing = true;
    runAll (sine (200.0f, 0.2f, 256), 256);
    EXPECT_EQ (processor->resyncCount, 1);
    for (int f : { 0, 1 })
        EXPECT_NEAR (channel (f).phaserLfo.getPhase(), 256.0f * channel (f).phaserLfo.getPhaseIncrement(), 1e-4f);

    // Four more blocks with the transport still running: only the change from stopped to playing
    // counts as a resync.
    runAll (sine (200.0f, 0.2f, 1024), 256);
    EXPECT_EQ (processor->resyncCount, 1);
}

TEST_F (Chain, AnEmptyBlockOnlyFollowsTheTempo)
{
    layout (2, 2, 0, 256);
    runAll (constant (0.1f, 256), 256);
    const auto snapshot = processor->parameters;
    const float phase = channel (0).phaserLfo.getPhase();

    // Transport start and new tempo arrive together with a block of no samples. The tempo is taken
    // over, but wasPlaying stays 0, so the start is not used up by a block that renders nothing.
    playHead.playing = true;
    playHead.bpm = 90.0;
    auto empty = makeBlock (0);
    juce::MidiBuffer midi;
    processor->processBlock (empty, midi);

    EXPECT_EQ (processor->hostBpm, 90.0f);
    EXPECT_EQ (processor->getParameterValue (ParamIndex::BPM), 90.0f);
    EXPECT_EQ (processor->blockSize, 256);
    EXPECT_EQ (processor->wasPlaying, 0);
    EXPECT_EQ (processor->resyncCount, 0);
    // The BPM parameter already reads 90, yet the snapshots the engine works from must not have
    // moved on.
    EXPECT_EQ (processor->parameters.current, snapshot.current);
    EXPECT_EQ (processor->parameters.previous, snapshot.previous);
    EXPECT_EQ (channel (0).phaserLfo.getPhase(), phase);
}

TEST_F (Chain, BookkeepingLinesAppearOnlyWhenALengthOrCountChanges)
{
    layout (2, 2, 0, 256);
    Diagnostics::Capture log;
    // The processor was prepared for 256, so the first two blocks are silent in the log, the first
    // 100 writes one line and its repeats none.
    for (int length : { 256, 256, 100, 100, 100 })
        runAll (constant (0.1f, length), length);

    EXPECT_EQ (log.countNoticesContaining ("Quillfen processBlock blocksize changed to 100  (was 256)  !!!!!!!!!!!  (mode 0)"), 1);
    EXPECT_EQ (log.notices().size(), 1u);

    processor->numInChannels = 0; // as after a layout change the callback has not yet seen
    runAll (constant (0.1f, 100), 100);
    runAll (constant (0.1f, 100), 100);
    // The first block stores the channel count again, so the second has nothing to report.
    EXPECT_EQ (log.countNoticesContaining ("Quillfen processBlock  In chan 2  total In 2 "), 1);
}

TEST_F (Chain, CountsClippedOutputSamples)
{
    layout (1, 1);
    set (ParamIndex::InGain, 12.0f);
    // 12 dB is a factor of about 3.98, which lifts the 0.9 peak to about 3.58, well past the limit
    // of 1.
    const auto outputs = runAll (sine (100.0f, 0.9f, settleSamples));
    EXPECT_EQ (*std::max_element (outputs[0].begin(), outputs[0].end()), 1.0f);
    // Samples limited at either end count, hence the absolute value.
    EXPECT_EQ (processor->outputClipCount,
               std::count_if (outputs[0].begin(), outputs[0].end(), [] (float v) { return std::abs (v) == 1.0f; }));
}
