#include "dsp/LFO.h"
#include "dsp/LfoTrack.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float pi = 3.14159265f;
constexpr float quarterPi = pi / 4.0f; // slew width at a slew amount of 0.5

// An LFO of pulse width 0.4 and slew width π/4 whose phase steps are tiny.
LFO makeShapeLfo()
{
    LFO lfo { 0.4f };
    lfo.setFrequency (1.0f, 48000.0f);
    lfo.setSlewAmount (0.5f);
    return lfo;
}

// Value of `type` at phase p: one step from just before p.
float valueAt (LFO& lfo, int type, float p)
{
    lfo.setPhase (p - lfo.getPhaseIncrement());
    return lfo.getNextOutSample4Type (type);
}

std::vector<float> run (LFO& lfo, int samples)
{
    std::vector<float> out;

    for (int i = 0; i < samples; ++i)
        out.push_back (lfo.getNextOutSample());

    return out;
}
} // namespace

struct ShapeCase
{
    int type;
    float phase;
    float expected;
};

class LfoShape : public testing::TestWithParam<ShapeCase>
{
};

TEST_P (LfoShape, ValueAtKnownPhase)
{
    auto lfo = makeShapeLfo();
    const auto& c = GetParam();
    EXPECT_NEAR (valueAt (lfo, c.type, c.phase), c.expected, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P (
    LfoWaveforms,
    LfoShape,
    testing::Values (
        ShapeCase { LFO::sine, pi / 2, 1.0f },
        ShapeCase { LFO::sine, pi / 6, 0.5f },
        ShapeCase { LFO::sine, 1.5f * pi, -1.0f },
        ShapeCase { LFO::square, 1.0f, 1.0f },
        ShapeCase { LFO::square, 4.0f, -1.0f },
        // trapezoid: zero crossings at 0 and π, edges of width w
        ShapeCase { LFO::slewSquare, quarterPi / 2, 0.5f },
        ShapeCase { LFO::slewSquare, pi / 2, 1.0f },
        ShapeCase { LFO::slewSquare, pi - quarterPi / 2, 0.5f },
        ShapeCase { LFO::slewSquare, pi + quarterPi / 2, -0.5f },
        ShapeCase { LFO::slewSquare, 1.5f * pi, -1.0f },
        // saw down: rises over w, falls over the rest
        ShapeCase { LFO::sawDown, quarterPi / 2, 0.0f },
        ShapeCase { LFO::sawDown, quarterPi + (2 * pi - quarterPi) / 4, 0.5f },
        ShapeCase { LFO::sawDown, quarterPi + (2 * pi - quarterPi) / 2, 0.0f },
        // saw up: rises over 2π - w, falls over the last w
        ShapeCase { LFO::sawUp, (2 * pi - quarterPi) / 4, -0.5f },
        ShapeCase { LFO::sawUp, (2 * pi - quarterPi) / 2, 0.0f },
        ShapeCase { LFO::sawUp, 2 * pi - quarterPi / 2, 0.0f },
        ShapeCase { LFO::triangle, pi / 4, 0.5f },
        ShapeCase { LFO::triangle, pi / 2, 1.0f },
        ShapeCase { LFO::triangle, 0.75f * pi, 0.5f },
        ShapeCase { LFO::triangle, 1.5f * pi, -1.0f },
        // symmetric pulse of width 0.4π, edges of w × 0.4, at the start of each half cycle
        ShapeCase { LFO::symmetricPulse, 0.4f * quarterPi / 2, 0.5f },
        ShapeCase { LFO::symmetricPulse, 0.8f, 1.0f },
        ShapeCase { LFO::symmetricPulse, 0.4f * pi - 0.4f * quarterPi / 2, 0.5f },
        ShapeCase { LFO::symmetricPulse, 2.0f, 0.0f },
        ShapeCase { LFO::symmetricPulse, pi + 0.8f, -1.0f },
        ShapeCase { LFO::symmetricPulse, pi + 2.0f, 0.0f },
        // ids without a generator are silent
        ShapeCase { LFO::silentA, 1.0f, 0.0f },
        ShapeCase { LFO::silentB, 1.0f, 0.0f },
        ShapeCase { 13, 1.0f, 0.0f },
        ShapeCase { -1, 1.0f, 0.0f }));

TEST (LfoPhase, SilentIdsAndStoppedOscillatorLeaveThePhase)
{
    auto lfo = makeShapeLfo();
    lfo.setPhase (1.0f);

    for (const int type : { 5, 8, 13, -1 })
        lfo.getNextOutSample4Type (type);

    EXPECT_EQ (lfo.getPhase(), 1.0f);

    lfo.setFrequency (0.0f, 48000.0f);
    EXPECT_EQ (lfo.getNextOutSample4Type (LFO::sine), 0.0f);
    EXPECT_EQ (lfo.getPhase(), 1.0f);
}

TEST (LfoPhase, FrequencyZeroFreezesAndResumesFromThePhase)
{
    LFO lfo;
    lfo.setFrequency (2.0f, 48000.0f);
    run (lfo, 300);
    const auto frozen = lfo.getPhase();

    lfo.setFrequency (0.0f, 48000.0f);

    for (const auto v : run (lfo, 300))
        EXPECT_EQ (v, 0.0f);

    EXPECT_EQ (lfo.getPhase(), frozen);

    lfo.setFrequency (2.0f, 48000.0f);
    EXPECT_FLOAT_EQ (lfo.getNextOutSample(), std::sin (frozen + lfo.getPhaseIncrement()));
}

// The wrap (and the random draw it triggers) happens only above 2π in double precision:
// the float just below 2π stays, float(2π), which lies above it, wraps.
TEST (LfoPhase, WrapsOnlyAboveTwoPi)
{
    struct Case
    {
        float landing;
        bool wraps;
    };

    const auto twoPiFloat = 6.28318548f;
    const Case cases[] = { { std::nextafter (twoPiFloat, 0.0f), false }, { twoPiFloat, true } };

    for (const auto& c : cases)
    {
        LFO lfo;
        lfo.setFrequency (1.0f, 4.0f * pi); // a phase step of 0.5
        ASSERT_EQ (lfo.getPhaseIncrement(), 0.5f);
        lfo.setPhase (c.landing - 0.5f);

        const auto held = lfo.getNextOutSample4Type (LFO::randomStep);

        SCOPED_TRACE (c.landing);
        EXPECT_EQ (held != 0.0f, c.wraps);
        EXPECT_EQ (lfo.getPhase() < 1.0f, c.wraps);
    }
}

TEST (LfoPhase, StepsBackwardsWhenPhaseIsNegative)
{
    LFO lfo;
    lfo.setFrequency (1.0f, 48000.0f);
    lfo.setPhase (-0.5f);
    lfo.getNextOutSample4Type (LFO::sine);
    EXPECT_NEAR (lfo.getPhase(), 2.0f * pi - 0.5f + lfo.getPhaseIncrement(), 1e-5f);
}

TEST (LfoSlew, WidthFollowsAmountWithAMinimumOf165Steps)
{
    struct Case
    {
        float amount, hz;
        float expectedWidthInSteps; // < 0: expect amount × π/2 unchanged
    };

    const Case cases[] = {
        { 0.0f, 1.0f, 1.65f },
        { 0.5f, 1.0f, -1.0f },
        { 1.0f, 1.0f, -1.0f },
        { 0.15833f, 1000.0f, 1.65f }, // 1.9 steps: trunc is 1, so the minimum applies
        { 0.17f, 1000.0f, -1.0f },    // 2.04 steps: kept
    };

    for (const auto& c : cases)
    {
        LFO lfo;
        lfo.setFrequency (c.hz, 48000.0f);
        lfo.setSlewAmount (c.amount);
        const auto expected = c.expectedWidthInSteps < 0.0f ? c.amount * pi / 2.0f
                                                             : c.expectedWidthInSteps * lfo.getPhaseIncrement();
        SCOPED_TRACE (c.amount);
        EXPECT_NEAR (lfo.getSlewWidth(), expected, 1e-6f);
    }
}

TEST (LfoRandom, EachLfoDrawsTheStandardSequenceOfItsOwnGenerator)
{
    LFO a, b;
    a.setFrequency (1.0f, 48000.0f);
    b.setFrequency (1.0f, 48000.0f);

    // first output of std::mt19937 seeded 5489 is 3499211612
    EXPECT_NEAR (a.getNextOutSample4Type (LFO::noise), 3499211612.0 * 2.0 / 4294967296.0 - 1.0, 1e-6);

    for (int i = 0; i < 50; ++i)
        a.getNextOutSample4Type (LFO::noise);

    b.getNextOutSample4Type (LFO::noise);

    for (int i = 0; i < 50; ++i)
        b.getNextOutSample4Type (LFO::noise);

    EXPECT_EQ (a.getNextOutSample4Type (LFO::noise), b.getNextOutSample4Type (LFO::noise));
}

// The second draw (581869302) is below one half: over the next w radians the
// level moves linearly from +1 to -1.
TEST (LfoRandom, RandomSquareSlewsToItsNewLevel)
{
    auto lfo = makeShapeLfo();
    lfo.setPhase (2.0f * pi - 0.5f * lfo.getPhaseIncrement());
    EXPECT_EQ (lfo.getNextOutSample4Type (LFO::randomSlewSquare), 1.0f); // first draw keeps +1

    EXPECT_EQ (valueAt (lfo, LFO::randomSlewSquare, 3.0f), 1.0f);
    EXPECT_NEAR (valueAt (lfo, LFO::randomSlewSquare, 2.0f * pi + 0.5f * lfo.getPhaseIncrement()), 1.0f, 1e-3f);
    EXPECT_NEAR (valueAt (lfo, LFO::randomSlewSquare, quarterPi / 2), 0.0f, 1e-3f);
    EXPECT_NEAR (valueAt (lfo, LFO::randomSlewSquare, quarterPi * 0.75f), -0.5f, 1e-3f);
    EXPECT_EQ (valueAt (lfo, LFO::randomSlewSquare, 2.0f), -1.0f);
}

TEST (LfoPulse, DriftsTowardZeroBetweenItsEdges)
{
    LFO lfo { 0.4f };
    lfo.setWaveMorph (LFO::pulse, -1, 0.0f);
    lfo.setFrequency (10.0f, 48000.0f); // 4800 samples per cycle
    run (lfo, 4800);                    // the type fade ends within the first cycle

    const auto cycle = run (lfo, 4800);
    EXPECT_GT (cycle[2], 0.9f);                      // the rising edge
    EXPECT_LT (std::abs (cycle[4800 / 5]), 0.01f);   // middle of the high part
    EXPECT_LT (cycle[1920 + 10], -0.9f);             // the falling edge
    EXPECT_LT (std::abs (cycle[4800 * 7 / 10]), 0.01f); // middle of the low part
}

TEST (LfoMorph, TypeChangeCrossFadesOver1024Samples)
{
    LFO lfo;
    lfo.setFrequency (1.0f, 48000.0f);
    lfo.setWaveMorph (LFO::square, -1, 0.0f); // from sine, near 0 at small phases

    const auto out = run (lfo, 1100);

    for (const int k : { 0, 255, 511, 900 })
    {
        const auto v = (float) (k + 1) / 1024.0f;
        const auto p = (float) (k + 1) * lfo.getPhaseIncrement();
        EXPECT_NEAR (out[(size_t) k], std::sin (p) * (1.0f - v) + v, 1e-5f) << "sample " << k;
    }

    EXPECT_EQ (out[1023], 1.0f);
    EXPECT_EQ (out[1099], 1.0f);
}

TEST (LfoMorph, SecondTypeChangeWaitsForTheRunningFade)
{
    LFO lfo;
    lfo.setFrequency (1.0f, 48000.0f);
    lfo.setWaveMorph (LFO::square, -1, 0.0f);

    for (int block = 0; block < 8; ++block)
    {
        lfo.setWaveMorph (LFO::triangle, -1, 0.0f); // repeated every block, as the owner does
        SCOPED_TRACE (block);
        EXPECT_EQ (lfo.getWaveType(), LFO::square);
        run (lfo, 128);
    }

    lfo.setWaveMorph (LFO::triangle, -1, 0.0f);
    EXPECT_EQ (lfo.getWaveType(), LFO::triangle);
}

TEST (LfoMorph, BlendFractionGlidesOver1024Samples)
{
    LFO lfo;
    lfo.setFrequency (1.0f, 48000.0f);
    lfo.setWaveMorph (LFO::square, -1, 0.0f);
    run (lfo, 1024);

    // a first blend type applies at once; its weight glides from 0 to 1
    lfo.setWaveMorph (LFO::square, LFO::silentA, 1.0f);
    EXPECT_EQ (lfo.getBlendType(), LFO::silentA);

    const auto out = run (lfo, 1100);
    EXPECT_NEAR (out[0], 1.0f - 1.0f / 1024.0f, 1e-5f);
    EXPECT_NEAR (out[511], 0.5f, 1e-4f);
    EXPECT_EQ (out[1023], 0.0f);

    // the blend chain is still evaluated at weight 0
    lfo.setWaveMorph (LFO::square, LFO::silentA, 0.0f);
    EXPECT_EQ (run (lfo, 1024).back(), 1.0f);
}

TEST (LfoMorph, SilentMainTypeWithABlendFreezesThePhase)
{
    LFO lfo;
    lfo.setFrequency (5.0f, 48000.0f);
    lfo.setPhase (1.0f);
    lfo.setWaveMorph (LFO::silentA, LFO::sine, 0.5f);
    run (lfo, 2048);
    EXPECT_NEAR (lfo.getPhase(), 1.0f, 1e-4f);
}

TEST (LfoBounds, LongRunsStayWithinRange)
{
    std::mt19937 random { 1 };
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (int type = 0; type <= 12; ++type)
    {
        LFO lfo { 0.4f };
        const auto blend = (type + 3) % 13;
        lfo.setWaveMorph (type, blend, 0.3f);
        // the DC-blocked pulse overshoots by up to its full edge height
        const auto bound = (type == LFO::pulse || blend == LFO::pulse) ? 2.0f : 1.0f;

        for (int block = 0; block < 200; ++block)
        {
            lfo.setFrequency (unit (random) * 40.0f, 48000.0f);
            lfo.setSlewAmount (unit (random));

            for (int i = 0; i < 256; ++i)
            {
                const auto v = lfo.getNextOutSample();
                ASSERT_TRUE (std::isfinite (v)) << "type " << type;
                ASSERT_LE (std::abs (v), bound + 1e-4f) << "type " << type;
            }
        }
    }
}

// A block rendered ahead, through a track, equals the values asked for one at a time:
// for a lone sine (the fast path), a blend in motion, a type fade and a stateful
// pulse; a track that runs out, or was never started, asks the LFO.
TEST (LfoTrack, RenderedBlockEqualsValuesAskedOneByOne)
{
    struct Case
    {
        const char* name;
        int type, blend;
        float fraction;
    };
    const Case cases[] = { { "sine", LFO::sine, -1, 0.0f },
                           { "sine to triangle", LFO::sine, LFO::triangle, 0.3f },
                           { "pulse", LFO::pulse, -1, 0.0f },
                           { "noise", LFO::noise, LFO::sine, 0.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LFO asked { 0.4f }, rendered { 0.4f };
        LfoTrack track;
        track.prepare (300);
        for (auto* lfo : { &asked, &rendered })
        {
            lfo->setFrequency (700.0f, 48000.0f);
            lfo->setSlewAmount (0.2f);
            lfo->setWaveMorph (LFO::sawUp, -1, 0.0f);
            run (*lfo, 2000); // past the first fade
            lfo->setWaveMorph (c.type, c.blend, c.fraction);
        }

        for (int block : { 300, 300, 200 })
        {
            track.startBlock (rendered, block, LfoTrack::Use::all);
            for (int i = 0; i < block + 5; ++i)
                ASSERT_EQ (track.next (rendered), asked.getNextOutSample()) << "sample " << i;
        }
        EXPECT_EQ (rendered.getPhase(), asked.getPhase());

        // Wanting only each block's last value leaves the LFO where asking for all would.
        for (int block : { 300, 1, 200 })
        {
            track.startBlock (rendered, block, LfoTrack::Use::lastOnly);
            float last = 0.0f, askedLast = 0.0f;
            for (int i = 0; i < block; ++i)
            {
                last = track.next (rendered);
                askedLast = asked.getNextOutSample();
            }
            ASSERT_EQ (last, askedLast);
        }
        EXPECT_EQ (track.next (rendered), asked.getNextOutSample());

        // Skipping values, within a rendered block and past its end, moves the LFO on as asking would.
        track.startBlock (rendered, 100, LfoTrack::Use::lastOnly);
        for (int skip : { 0, -1, 98, 10 })
        {
            track.skip (rendered, skip);
            for (int i = 0; i < std::max (skip, 0); ++i)
                asked.getNextOutSample();
        }
        EXPECT_EQ (track.next (rendered), asked.getNextOutSample());
        EXPECT_EQ (rendered.getPhase(), asked.getPhase());
    }
}

// Tracks started together give what each LFO asked alone gives: lone sines stepped side
// by side in groups of four (at different rates, one wrapping at every few samples),
// with a non-sine, a phase set below 0, a track asked each time and one wanting only its
// last value among them.
TEST (LfoTrack, TracksStartedTogetherEqualLfosAskedAlone)
{
    constexpr int count = 7, block = 256;
    const float rates[count] { 0.4f, 3.0f, 7000.0f, 1.2f, 50.0f, 0.7f, 19.0f };
    const LfoTrack::Use uses[count] { LfoTrack::Use::all, LfoTrack::Use::all, LfoTrack::Use::all,
                                      LfoTrack::Use::eachAsked, LfoTrack::Use::all, LfoTrack::Use::lastOnly,
                                      LfoTrack::Use::all };
    std::vector<LFO> rendered (count, LFO { 0.4f }), asked (count, LFO { 0.4f });
    std::vector<LfoTrack> tracks (count);

    for (int k = 0; k < count; ++k)
        for (auto* lfo : { &rendered[(size_t) k], &asked[(size_t) k] })
        {
            lfo->setFrequency (rates[k], 48000.0f);
            if (k == 4)
                lfo->setWaveMorph (LFO::triangle, -1, 0.0f);
            run (*lfo, 1500); // past the type fade
            if (k == 6)
                lfo->setPhase (-1.0f);
        }
    for (auto& track : tracks)
        track.prepare (block);

    for (int b = 0; b < 3; ++b)
    {
        LfoTrack::startBlocks ({ { tracks[0], rendered[0], uses[0] }, { tracks[1], rendered[1], uses[1] },
                                 { tracks[2], rendered[2], uses[2] }, { tracks[3], rendered[3], uses[3] },
                                 { tracks[4], rendered[4], uses[4] }, { tracks[5], rendered[5], uses[5] },
                                 { tracks[6], rendered[6], uses[6] } },
                               block);
        for (int k = 0; k < count; ++k)
            for (int i = 0; i < block; ++i)
            {
                const float value = tracks[(size_t) k].next (rendered[(size_t) k]);
                const float expected = asked[(size_t) k].getNextOutSample();
                if (uses[k] != LfoTrack::Use::lastOnly || i == block - 1)
                {
                    ASSERT_EQ (value, expected) << "lfo " << k << " block " << b << " sample " << i;
                }
            }
    }
    for (int k = 0; k < count; ++k)
        EXPECT_EQ (rendered[(size_t) k].getPhase(), asked[(size_t) k].getPhase()) << "lfo " << k;
}
