/*
 * Checks how modulation sources and slots become LFO waveforms and rate or depth factors, and how
 * requests from setter threads reach the LFOs. The first tests call the free functions with
 * hand-made settings; the hand-over tests drive LfoHandover on an array of channel states; the
 * last ones go through a whole processor. A waveform or resync request is merely posted by the
 * caller and changes an LFO when the audio side next applies it, so these tests post, run a block
 * and then read the phases or wave types. The thread tests stop and join their setters before
 * checking final values.
 */
#include "engine/LfoHandover.h"
#include "engine/Modulation.h"
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <thread>

// The integer part picks the waveform and x.5 is its pure centre; the distance from that centre is
// the fraction. For 4.2 this gives entry 4 and |4.2 - 4.5| = 0.3, blended with the neighbour on
// the side the value leans to. At either end of the list the blend is -1, yet the fraction is
// still reported.
TEST (ModulationSources, SplitIntoWaveformBlendAndFraction)
{
    // Codes in selector order 0, 2, 4, 1, 3, 7, 5; waveforms 0 sine, 2 saw down (id 3),
    // 4 triangle (id 9), 1 slewed square (id 2), 5 pulse (id 6).
    const struct { float value; int wave, blend; float fraction; } cases[] {
        { 4.5f, 9, 2, 0.0f },  // pure triangle
        { 4.2f, 9, 3, 0.3f },  // 30 % toward the entry before it, saw down
        { 4.9f, 9, 2, 0.4f },  // toward the entry after it, the slewed square
        { 0.2f, 0, -1, 0.3f }, // the first entry has no predecessor
        { 0.7f, 0, 3, 0.2f },
        { 5.9f, 6, -1, 0.4f }, // the last entry has no successor
        { 7.0f, 11, 4, 0.5f },
    };

    for (const auto& c : cases)
    {
        // No case expects -5, so an output the function forgot to write fails the comparison.
        int wave = -5, blend = -5;
        float fraction = -5.0f;
        ASSERT_TRUE (split_modsrc_2_lfotype_and_fraction (c.value, wave, blend, fraction)) << c.value;
        EXPECT_EQ (wave, c.wave) << c.value;
        EXPECT_EQ (blend, c.blend) << c.value;
        EXPECT_NEAR (fraction, c.fraction, 1e-5f) << c.value;
    }

    // The sidechain and MIDI codes have no waveform and leave the outputs alone.
    for (float value : { 8.5f, 9.5f, 12.0f })
    {
        // The same -5 now has to survive: a caller may keep its previous waveform when the
        // function returns false.
        int wave = -5, blend = -5;
        float fraction = -5.0f;
        EXPECT_FALSE (split_modsrc_2_lfotype_and_fraction (value, wave, blend, fraction)) << value;
        EXPECT_EQ (wave, -5);
        EXPECT_EQ (blend, -5);
    }
}

// Depths are 1 throughout, so with m1 = 1 and m2 = -1 on destination 8 the second slot gives -1 +
// 1.01 = 0.01; with the second slot elsewhere the first gives 1 + 1.01 = 2.01. Two slots on
// destination 12 multiply instead: 2.01/2.01 · 0.01/2.01. A slot aimed elsewhere leaves the factor
// at exactly 1, whereas one aimed here with m = 0 still gives 1.01 for a rate.
TEST (ModulationSlots, BothSlotsOnOneDestination)
{
    // Rate destinations: the second slot wins, m·d + 1.01. Chorus depth: both factors,
    // (m·d + 1.01)/(d + 1.01) each.
    const struct { int dest1, dest2; float m1, m2, rate, depth; } cases[] {
        { 8, 8, 1.0f, -1.0f, 0.01f, 1.0f },
        { 8, 0, 1.0f, -1.0f, 2.01f, 1.0f },
        { 0, 8, 1.0f, 0.0f, 1.01f, 1.0f },
        { 12, 12, 1.0f, -1.0f, 1.0f, 2.01f / 2.01f * 0.01f / 2.01f },
        { 12, 0, -1.0f, 1.0f, 1.0f, 0.01f / 2.01f },
        { 0, 0, 1.0f, 1.0f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        ModulationSettings s;
        s.dest1 = c.dest1;
        s.dest2 = c.dest2;
        s.depth1 = s.depth2 = 1.0f;
        const ModValues m { c.m1, c.m2 };
        EXPECT_NEAR (winningRateFactor (s, m, ModDest::phaserRate), c.rate, 1e-6f) << c.dest1 << " " << c.dest2;
        EXPECT_NEAR (scaledFactor (s, m, ModDest::chorusDepth, 1.01f), c.depth, 1e-6f) << c.dest1 << " " << c.dest2;
    }
}

TEST (ModulationSlots, SidechainSourceFollowsTheRawSampleAndStopsItsLfo)
{
    channelComprStateT state;
    state.modLfo1.setFrequency (5.0f, 48000.0f);
    state.modLfo2.setFrequency (5.0f, 48000.0f);
    ModulationSettings s;
    s.source1 = 8;
    s.dest1 = ModDest::wahRate;
    // The depth must not show up in m1 below: it is applied later, when the factor is formed from
    // the modulation value.
    s.depth1 = 0.7f;

    for (float sample : { 0.25f, -0.8f, 0.0f })
    {
        const auto m = nextModValues (state, s, sample);
        EXPECT_EQ (m.m1, sample);
        EXPECT_EQ (state.modValue1, sample);
    }
    // Slot 1 reads the sample, so its LFO is never stepped and keeps phase 0, while slot 2 still
    // has an LFO source and moves on.
    EXPECT_EQ (state.modLfo1.getPhase(), 0.0f);
    EXPECT_GT (state.modLfo2.getPhase(), 0.0f);

    // Without a sidechain the chain passes 0: a rate destination then runs 1 % fast.
    EXPECT_FLOAT_EQ (winningRateFactor (s, nextModValues (state, s, 0.0f), ModDest::wahRate), 1.01f);
}

namespace
{
// Gives 16 engine channels plus one spare, with their LFOs in motion. A hundred steps at 3 Hz are
// 100 · 3/48000 = 0.00625 of a cycle, so the phases have left zero without wrapping back to it.
// Without this a resync would have nothing visible to do.
std::array<channelComprStateT, 17> runningStates()
{
    std::array<channelComprStateT, 17> states;
    for (auto& s : states)
        for (auto* lfo : { &s.modLfo1, &s.modLfo2, &s.phaserLfo, &s.phaserQLfo, &s.chorusDelay.lfo, &s.wahLfo, &s.tremLfo })
        {
            lfo->setFrequency (3.0f, 48000.0f);
            for (int i = 0; i < 100; ++i)
                lfo->getNextOutSample();
        }
    return states;
}

// The comparison is exact because a resync sets the phase to zero rather than near it. An LFO
// added to the channel state has to be listed here and in runningStates() to be covered.
bool allPhasesZero (const channelComprStateT& s)
{
    for (const auto* lfo : { &s.modLfo1, &s.modLfo2, &s.phaserLfo, &s.phaserQLfo, &s.chorusDelay.lfo, &s.wahLfo, &s.tremLfo })
        if (lfo->getPhase() != 0.0f)
            return false;
    return true;
}
} // namespace

TEST (ModulationHandover, AppliesRequestsAtTheNextBlock)
{
    auto states = runningStates();
    LfoHandover handover;
    // Index 0 addresses modLfo1 and index 1 modLfo2; the values are waveform, blend partner (-1
    // for none) and fraction.
    handover.requestModWave (0, { 9, 3, 0.3f });
    handover.requestModWave (1, { 11, -1, 0.0f });
    handover.requestResync();
    EXPECT_EQ (states[0].modLfo1.getWaveType(), LFO::sine); // nothing before the audio thread applies it
    EXPECT_FALSE (allPhasesZero (states[0]));

    // The two counts differ on purpose: the waveforms go to the first 2 channels, the resync to
    // all 16. Channels 2 to 15 therefore keep their sine but restart.
    handover.apply (states.data(), 16, 2);
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ (states[(size_t) k].modLfo1.getWaveType(), k < 2 ? 9 : LFO::sine) << k;
        EXPECT_EQ (states[(size_t) k].modLfo1.getBlendType(), k < 2 ? 3 : -1) << k;
        EXPECT_EQ (states[(size_t) k].modLfo2.getWaveType(), k < 2 ? 11 : LFO::sine) << k;
        EXPECT_TRUE (allPhasesZero (states[(size_t) k])) << k;
    }
    EXPECT_FALSE (allPhasesZero (states[16])); // the spare state is not the engine's

    // A resync is done once; the phases run on afterwards.
    states[0].wahLfo.getNextOutSample();
    handover.apply (states.data(), 16, 2);
    EXPECT_GT (states[0].wahLfo.getPhase(), 0.0f);
}

TEST (ModulationHandover, StressFromOtherThreadsWhileTheAudioThreadRuns)
{
    // Two setter threads and the audio thread share only the hand-over: the LFOs stay
    // finite, and the last request lands once the LFO's cross-fade lets it. Run under
    // ThreadSanitizer to see the absence of races.
    auto states = runningStates();
    LfoHandover handover;
    std::atomic<bool> stop { false };
    std::atomic<int> resyncs { 0 };

    std::thread sources ([&]
    {
        for (int i = 0; !stop; ++i)
        {
            // Alternates between the slots while walking through codes 0 to 7, blends -1 to 6 and
            // fractions 0 to 0.4, so successive requests differ in more than one field and a
            // mixture of two would be possible if they were not passed on whole.
            const int code = i % 8;
            handover.requestModWave (i % 2, { code, code - 1, 0.1f * (float) (code % 5) });
        }
    });
    std::thread resync ([&]
    {
        while (!stop)
        {
            handover.requestResync();
            ++resyncs;
            std::this_thread::yield();
        }
    });

    // Failures are gathered in a flag and checked after the joins. A fatal assertion inside the
    // loop would leave the test with joinable threads, and destroying those ends the program.
    bool finite = true;
    for (int block = 0; block < 2000; ++block)
    {
        // The channel count cycles through 1 to 16, so channels keep dropping out of the waveform
        // updates and coming back.
        handover.apply (states.data(), 16, 1 + block % 16);
        for (auto& s : states)
            for (int i = 0; i < 64; ++i)
            {
                const float v = s.modLfo1.getNextOutSample() + s.modLfo2.getNextOutSample();
                finite = finite && std::isfinite (v);
            }
    }
    stop = true;
    sources.join();
    resync.join();
    EXPECT_TRUE (finite);
    // Shows that the resync thread really ran beside the audio loop.
    EXPECT_GT (resyncs.load(), 0);

    // Posted after the joins, so no setter can replace it.
    handover.requestModWave (0, { 4, -1, 0.5f });
    // Applies repeatedly, with 8 · 512 = 4096 samples in between, because a waveform held back by
    // a running cross-fade needs a later call to land.
    for (int block = 0; block < 8; ++block)
    {
        handover.apply (states.data(), 16, 16);
        for (auto& s : states)
            for (int i = 0; i < 512; ++i)
                s.modLfo1.getNextOutSample();
    }
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (states[(size_t) k].modLfo1.getWaveType(), 4) << k;
}

using TempoSync = ProcessorFixture;

TEST_F (TempoSync, BeatFractionsFollowTheTempoExceptTheSecondSlot)
{
    processor->setParameterValue (ParamIndex::BPM, 120.0f);
    processor->setLFOBeatFracNr (ParamIndex::Wah_LFOFrac, 8, ParamIndex::Wah_Lfo_Rate);   // one beat
    processor->setLFOBeatFracNr (ParamIndex::LFO1Frac, 4, ParamIndex::LFO1Freq);         // one bar
    processor->setLFOBeatFracNr (ParamIndex::LFO2Frac, 1, ParamIndex::LFO2Freq);         // four bars
    // Setting a frequency directly also puts the fraction to 0, which is why the later tempo
    // change leaves this rate alone.
    processor->setLFOFreq (ParamIndex::Trem_LFOFrac, 3.3f, ParamIndex::Trem_Rate);       // free
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::Wah_Lfo_Rate), 2.0f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::LFO1Freq), 0.5f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::LFO2Freq), 0.125f);

    processor->setParameterValue (ParamIndex::BPM, 90.0f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::Wah_Lfo_Rate), 1.5f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::LFO1Freq), 0.375f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::LFO2Freq), 0.125f);
    EXPECT_FLOAT_EQ (processor->getParameterValue (ParamIndex::Trem_Rate), 3.3f);
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Trem_LFOFrac), 0.0f);
}

using ModulationProcessor = EngineFixture;

TEST_F (ModulationProcessor, ResyncRestartsEveryLfoAtTheNextBlockAndCounts)
{
    layout (2, 2);
    set (ParamIndex::TrueStereo, 1.0f);
    for (int index : { ParamIndex::Wah_On, ParamIndex::Chorus_On, ParamIndex::Phaser_On, ParamIndex::Trem_On })
        set (index, 1.0f);
    runAll (sine (220.0f, 0.3f, 8192));
    // A precondition: the phase must be beyond one increment, or the check at the end would pass
    // without any restart.
    ASSERT_GT (channel (0).modLfo1.getPhase(), channel (0).modLfo1.getPhaseIncrement());

    const int before = processor->resyncCount;
    // The count rises during the call itself, before any block has run.
    processor->ResyncPhases();
    EXPECT_EQ (processor->resyncCount, before + 1);

    runAll (sine (220.0f, 0.3f, 1), 1); // one sample after the restart
    for (int f : { 0, 1 })
    {
        auto& s = channel (f);
        // After the restart an LFO has taken at most one step, so its phase is at most one
        // increment. The factor 1.0001 allows for rounding.
        for (const auto* lfo : { &s.modLfo1, &s.modLfo2, &s.phaserLfo, &s.phaserQLfo, &s.chorusDelay.lfo, &s.wahLfo, &s.tremLfo })
            EXPECT_LE (lfo->getPhase(), lfo->getPhaseIncrement() * 1.0001f) << "channel " << f;
    }
}

TEST_F (ModulationProcessor, SourceChangesAndResyncsFromOtherThreadsWhileAudioRuns)
{
    // The setting threads call the processor as the editor and the MIDI paths do.
    layout (2, 2, 0, 256);
    set (ParamIndex::Mod1Dest, 8.0f);
    set (ParamIndex::Phaser_On, 1.0f);
    std::atomic<bool> stop { false };

    std::thread sources ([&]
    {
        for (int i = 0; !stop; ++i)
        {
            // The sources run over 0 to 7.9 and 0 to 7.2, below the sidechain codes. As 80 and 73
            // share no factor, the two slots meet in ever different pairs.
            processor->setParameterValue (ParamIndex::Mod1Source, (float) (i % 80) * 0.1f);
            processor->setParameterValue (ParamIndex::Mod2Source, (float) (i % 73) * 0.1f);
        }
    });
    std::thread resync ([&]
    {
        while (!stop)
        {
            processor->ResyncPhases();
            std::this_thread::yield();
        }
    });

    // The test's own thread plays the audio thread here; the setters run until it is through.
    const auto outputs = runAll (sine (330.0f, 0.5f, 48000), 256);
    stop = true;
    sources.join();
    resync.join();
    for (const auto& output : outputs)
        EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float v) { return std::isfinite (v) && std::abs (v) <= 1.0f; }));

    // Both values are entry centres, x.5, so they ask for pure waveforms without a blend.
    set (ParamIndex::Mod1Source, 4.5f);
    set (ParamIndex::Mod2Source, 2.5f);
    runAll (sine (330.0f, 0.5f, 8192), 256); // past any running waveform cross-fade
    for (int f : { 0, 1 })
    {
        EXPECT_EQ (channel (f).modLfo1.getWaveType(), LFO::triangle) << f;
        EXPECT_EQ (channel (f).modLfo2.getWaveType(), LFO::sawDown) << f;
    }
}
