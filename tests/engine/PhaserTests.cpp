/*
 * Checks the phaser's sound against small reference models, and its side-by-side channel
 * processing against its sample-by-sample form. The first fixture runs the whole engine with the
 * phaser as the sole effect, mostly settling on silence before a signal so that glides and filter
 * memories do not disturb the comparison. The second calls PhaserUnit directly: it sets up the
 * channels, copies their states, processes one copy as a block and the other per sample, and
 * demands identical bits. The last test lists conditions that make the block form decline, leaving
 * the work to the per-sample path.
 */
#include "engine/EngineFixture.h"
#include "engine/Phaser.h"
#include "engine/WahTremoloUnit.h"

#include <array>

// The phaser alone on one input and one output, so the output is its main-output
// contribution: 10^0.3·(x + s·y)/2 at amount 100, y being the cascade's output.
class Phaser : public EngineFixture
{
protected:
    void SetUp() override
    {
        layout (1, 1);
        set (ParamIndex::Phaser_On, 1.0f);
        // Without feedback the output is a plain series of filters, which the reference cascade
        // can reproduce; the clipping test turns the feedback up itself.
        set (ParamIndex::Phaser_FeedbackAm, 0.0f);
    }

    // Lets every glide arrive on silence, so the filters start the signal from rest.
    void settleOnSilence() { runAll (constant (0.0f, settleSamples)); }

    // The cascade's output recovered from the contribution.
    static Signal cascadeOutput (const Signal& input, const Signal& output, float sign)
    {
        Signal y (input.size());
        // Solves the contribution for y. As the sign is ±1, multiplying by it undoes it: x = 0.1,
        // y = 0.2 and s = -1 give output/makeup = -0.05, and (-0.1 - 0.1) · -1 = 0.2. This holds
        // at amount 100, since no other amount is divided out.
        for (size_t i = 0; i < input.size(); ++i)
            y[i] = (2.0f * output[i] / makeupGain - input[i]) * sign;
        return y;
    }
};

namespace
{
// Second-order all-passes (ρ + c·z⁻¹ + z⁻²) / (1 + c·z⁻¹ + ρ·z⁻²) in series, c = -cos(2πf)·(1 + ρ).
Signal allPassCascade (const Signal& x, const std::vector<double>& frequencies, double rho)
{
    // Computed in double precision, so the reference adds next to no rounding error of its own to
    // the tolerance.
    std::vector<double> signal (x.begin(), x.end());
    for (double f : frequencies)
    {
        // f is a fraction of the sample rate, not a frequency in Hz.
        const double c = -std::cos (2.0 * juce::MathConstants<double>::pi * f) * (1.0 + rho);
        // Each filter starts from rest, which matches an engine that has settled on silence.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto& v : signal)
        {
            const double y = rho * v + c * x1 + x2 - c * y1 - rho * y2;
            // The older values have to be moved on before the newer ones are overwritten; swapping
            // the pairs would lose one sample of delay.
            x2 = x1, x1 = v, y2 = y1, y1 = y;
            // Written in place, so the next filter takes this one's output as its input.
            v = y;
        }
    }
    return Signal (signal.begin(), signal.end());
}
} // namespace

TEST_F (Phaser, FiltersSitAtTheirRangeFrequenciesMovedByTheModeAndSweep)
{
    // The sweep LFO is held at L = 0 (rate 0) or at ±1 (a square parked mid-level);
    // with "Phaser_Q_Rate" 0 the pole radius is 0.933.
    struct Case
    {
        float poles, range, mode, sweep;
        std::array<double, 6> hz;
        double factor;
    };
    // The factor multiplies the listed frequencies. Mode 1 fits 1 + 0.9·L, giving 0.1 and 1.9 at L
    // = -1 and 1, and mode 3 fits 4^L, giving 0.25 and 4. At L = 0 the filters stay on their range
    // frequencies. The case with 32 poles expects just six filters.
    const Case cases[] {
        { 3, 0, 2, 0, { 1000, 250, 4000 }, 1.0 },
        { 32, 1, 2, 0, { 50, 100, 200, 300, 400, 500 }, 1.0 },
        { 6, 7, 2, 0, { 1000, 250, 4000, 65, 8000, 2500 }, 1.0 },
        { 6, 2, 1, -1, { 500, 1000, 2000, 3000, 4000, 5000 }, 0.1 },
        { 2, 3, 1, 1, { 2000, 4000 }, 1.9 },
        { 2, 3, 2, -1, { 2000, 4000 }, 1.0 / 1.9 },
        { 2, 2, 3, -1, { 500, 1000 }, 0.25 },
        { 2, 2, 3, 1, { 500, 1000 }, 4.0 },
        { 2, 2, 0, 1, { 500, 1000 }, 4.0 },
        { 2, 2, 4, -1, { 500, 1000 }, 1.0 / 1.9 },
    };

    for (const auto& c : cases)
    {
        restart();
        set (ParamIndex::Phaser_NrPoles, c.poles);
        set (ParamIndex::Phaser_FreqRange, c.range);
        set (ParamIndex::PhaserMode, c.mode);
        set (ParamIndex::Phaser_Q_Rate, 0.0f);
        // At 0.001 Hz the 2048 test samples cover about 0.00004 of a cycle, so the square stays on
        // its level while the LFO still counts as running.
        set (ParamIndex::Phaser_Rate, c.sweep == 0 ? 0.0f : 0.001f);
        set (ParamIndex::Phaser_LFOWave, 2.5f); // a pure slew-limited square
        settleOnSilence();
        // A quarter and three quarters of a cycle in radians: the middles of the high and low
        // halves, far from the slewed edges. Set after settling, so the silence cannot move the
        // phase on.
        if (c.sweep != 0)
            channel (0).phaserLfo.setPhase (c.sweep > 0 ? 1.5707964f : 4.712389f);

        const auto input = sine (1500.0f, 0.3f, 2048);
        const auto y = cascadeOutput (input, runAll (input)[0], 1.0f);

        std::vector<double> frequencies;
        // Missing table entries are zero, so the loop must stop at the pole count, and at six for
        // the case with 32.
        for (int k = 0; k < std::min (6, (int) c.poles); ++k)
            frequencies.push_back (c.hz[(size_t) k] * c.factor / 48000.0);
        const auto expected = allPassCascade (input, frequencies, 0.933);

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (y[i], expected[i], 2e-4f) << "poles " << c.poles << " range " << c.range << " mode "
                                                   << c.mode << " sweep " << c.sweep << " sample " << i;
    }
}

TEST_F (Phaser, WithoutFiltersTheFeedbackLoopIsClippedAndCounted)
{
    // With no filter y is the input plus fed-back output, clipped to ±1.
    for (float phase : { 0.0f, 1.0f })
    {
        restart();
        set (ParamIndex::Phaser_NrPoles, 0.0f);
        set (ParamIndex::Phaser_FeedbackAm, 60.0f);
        set (ParamIndex::Phaser_Phase, phase);
        // The largest output is about 0.5 · 1.995 · (0.7 + 1)/2 = 0.85.
        set (ParamIndex::Phaser_Am, 50.0f); // keeps the output below full scale
        settleOnSilence();

        const auto input = sine (200.0f, 0.7f, 4096);
        const auto output = runAll (input)[0];

        float fedBack = 0.0f;
        int clipped = 0;
        for (size_t i = 0; i < input.size(); ++i)
        {
            // The loop gain of 0.6 would raise a slow 0.7 peak towards 0.7/(1 - 0.6) = 1.75, so
            // the clipper is bound to act.
            const float v = input[i] + 0.6f * fedBack;
            // The clipped value is both the output y and what is fed back for the next sample.
            fedBack = juce::jlimit (-1.0f, 1.0f, v);
            clipped += fedBack != v ? 1 : 0;
            // The phase switch inverts y in the mix with the input, not in the feedback path, so
            // the loop and its clip count are the same for both phases.
            const float sign = phase > 0.5f ? -1.0f : 1.0f;
            ASSERT_NEAR (output[i], 0.5f * makeupGain * (input[i] + sign * fedBack) / 2.0f, 2e-5f) << "phase " << phase << " sample " << i;
        }
        // Guards the next line, which would also hold if neither side ever clipped.
        EXPECT_GT (clipped, 0);
        EXPECT_EQ (processor->phaserClipCount, clipped);
    }
}

TEST_F (Phaser, AmountIsAWetShareIntoTheTremoloAndALevelToTheOutput)
{
    // No filter and no feedback: y = x. Into the tremolo the hand-over is
    // 10^0.3·(x + |A|·x)/(1 + |A|) whatever the sign; to the output |A|·10^0.3·(x + s·x)/2.
    const struct { float dest, amount, factor; } cases[] {
        { 3, 100, 1.0f }, { 3, -100, 1.0f }, { 3, 50, 1.0f }, { 3, 0, 1.0f },
        { 0, 100, 1.0f }, { 0, -100, 0.0f }, { 0, 50, 0.5f },
    };

    // Into the tremolo at amount 50: (x + 0.5·x)/1.5 = x, so the level never changes. At the
    // output, -100 also turns the sign, and x - x cancels to 0, while 50 gives 0.5 · 2x/2 = 0.5·x.
    for (const auto& c : cases)
    {
        restart();
        set (ParamIndex::Phaser_NrPoles, 0.0f);
        set (ParamIndex::Phaser_OutDest, c.dest);
        set (ParamIndex::Phaser_Am, c.amount);

        // A constant input lets the last sample be read as the settled level once the glides are
        // over.
        const auto output = runAll (constant (0.1f, settleSamples))[0];
        EXPECT_NEAR (output.back(), c.factor * withMakeup (0.1f), 1e-5f) << "destination " << c.dest << " amount " << c.amount;
    }
}

TEST_F (Phaser, HandOverIgnoresTheSignOfTheAmountWhileTheSweepRuns)
{
    std::vector<Signal> outputs;
    for (float amount : { 100.0f, -100.0f })
    {
        // Both runs start afresh, so their sweeps begin at the same point and the outputs can be
        // compared bit for bit.
        restart();
        processor->setRoutingSerial();
        set (ParamIndex::Phaser_Rate, 5.0f);
        set (ParamIndex::Phaser_Am, amount);
        outputs.push_back (runAll (sine (700.0f, 0.3f, 8192))[0]);
    }
    EXPECT_EQ (outputs[0], outputs[1]);
}

// Phaser channels driven directly, as the chain hands them a block.
class PhaserChannels : public EffectUnit
{
protected:
    // Channel c's states some way into a sound, so that none is zero.
    static void warm (channelComprStateT& state, int c)
    {
        for (int k = 0; k < PhaserSettings::maxFilters; ++k)
        {
            // The values depend on both channel and filter, so lanes that were mixed up would show
            // in the comparison.
            state.allPass[k].stages[0].s1 = 0.01f * (float) ((c + 1) * (k + 1));
            state.allPass[k].stages[0].s2 = -0.005f * (float) (c + k);
            state.allPass[k].stages[1].s1 = 0.02f; // unused, cleared only by a restart
        }
        state.phaserFeedbackState = 0.1f * (float) c - 0.3f;
    }
};

TEST_F (PhaserChannels, SideBySideGiveEachChannelsSamplesBits)
{
    // Channel counts that fill the registers partly and wholly, handing over or not,
    // inverted or not, switched on or off. Channel 1 clips its feedback input and the
    // cascade of channel 2 diverges and restarts from rest.
    const struct { int channels; bool handsOver; float phase, poles; bool on; } cases[] {
        { 1, false, 0, 6, true }, { 2, true, 1, 6, true }, { 3, false, 1, 4, true }, { 4, false, 0, 0, true },
        { 5, true, 0, 6, false }, { 9, false, 0, 2, true }, { 16, true, 0, 6, true },
    };
    const std::vector<ModValues> m ((size_t) blockSize);

    for (const auto& c : cases)
    {
        set (ParamIndex::Phaser_NrPoles, c.poles);
        set (ParamIndex::Phaser_Phase, c.phase);
        set (ParamIndex::Phaser_FeedbackAm, 90.0f);
        set (ParamIndex::Phaser_Am, 70.0f);
        // Both ways of processing share these settings, so a difference can come only from the
        // processing itself.
        const auto settings = PhaserSettings::fromSnapshot (p, fs, c.handsOver);

        std::vector<channelComprStateT> states ((size_t) c.channels);
        std::vector<PhaserChannel> channels;
        std::vector<std::vector<float>> inputs, outputs;
        for (int k = 0; k < c.channels; ++k)
        {
            auto& channelState = states[(size_t) k];
            channelState.growBlockBuffers (blockSize);
            warm (channelState, k);
            auto& fade = channelState.onFade[phaserEffect];
            // A fade resting at either end keeps the block eligible; a moving one would be left to
            // the per-sample path.
            fade.state = c.on ? fadeOn : fadeOff;
            fade.position = c.on ? fade.length : 0;
            // Close to the largest float, so the filter soon overflows. With 0 poles no filter
            // runs and nothing restarts.
            if (k == 2)
                channelState.allPass[0].stages[0].s1 = 3e38f;

            // The setup below keeps in.data(). It stays valid as inputs grows, because moving a
            // vector keeps its heap buffer; the reference itself is used in this round only.
            auto& in = inputs.emplace_back ((size_t) blockSize);
            for (int i = 0; i < blockSize; ++i)
                in[(size_t) i] = (k == 1 ? 1.5f : 0.6f) * std::sin (0.01f * (float) ((k + 1) * i));
            outputs.emplace_back ((size_t) blockSize);

            const EffectChannelSetup setup { mod, &wave, k, c.channels, 0.3f, in.data(), blockSize,
                                             { noteVelocity, controllerValue } };
            channels.push_back (PhaserUnit::setupChannel (channelState, p, settings, setup));
            // A ramp still gliding would make processChannels decline the block.
            for (auto* ramp : { &channelState.phaserAmount, &channelState.phaserFeedback }) // as if arrived
                ramp->setCurrentAndTargetValue (ramp->getTargetValue());
            // The LFO values for the block are laid down once, before the states are copied, so
            // both paths read the same sweep.
            channelState.phaserTrack.startBlock (channelState.phaserLfo, blockSize, LfoTrack::Use::all);
            channelState.phaserQTrack.startBlock (channelState.phaserQLfo, blockSize, LfoTrack::Use::all);
            PhaserUnit::startSamples (channelState, settings, channels.back(), mod, m.data(), blockSize);
        }

        // Copied after the setup and before the block runs: any later and the per-sample path
        // would start from states already advanced.
        auto perSample = states;
        ClipCounts expectedClips;
        std::vector<EffectChannelBlock> blocks;
        for (int k = 0; k < c.channels; ++k)
            blocks.push_back ({ &states[(size_t) k], inputs[(size_t) k].data(), outputs[(size_t) k].data(), false });
        PhaserUnit::processChannels (blocks.data(), c.channels, blockSize, settings, mod, clips);

        for (int k = 0; k < c.channels; ++k)
        {
            // A declined block would leave the outputs unwritten, so the comparison makes no sense
            // without this.
            ASSERT_TRUE (blocks[(size_t) k].done) << c.channels << " channels, channel " << k;
            auto& own = perSample[(size_t) k];
            for (int i = 0; i < blockSize; ++i)
            {
                const float expected = PhaserUnit::process (own, settings, channels[(size_t) k], sampleAt (i),
                                                            inputs[(size_t) k][(size_t) i], expectedClips);
                ASSERT_EQ (outputs[(size_t) k][(size_t) i], expected)
                    << c.channels << " channels, channel " << k << ", sample " << i;
            }
            // The memories must match as well as the samples, or the next block would continue
            // differently.
            const auto& laned = states[(size_t) k];
            EXPECT_EQ (laned.phaserFeedbackState, own.phaserFeedbackState) << "channel " << k;
            for (int f = 0; f < PhaserSettings::maxFilters; ++f)
            {
                EXPECT_EQ (laned.allPass[f].stages[0].s1, own.allPass[f].stages[0].s1) << "channel " << k;
                EXPECT_EQ (laned.allPass[f].stages[0].s2, own.allPass[f].stages[0].s2) << "channel " << k;
                EXPECT_EQ (laned.allPass[f].stages[1].s1, own.allPass[f].stages[1].s1) << "channel " << k;
            }
        }
        // The second stage takes no part in the filtering, so its warmed 0.02 survives unless the
        // filter restarts; a zero here proves that the divergence really happened.
        if (c.channels > 2 && c.poles > 0)
        {
            EXPECT_EQ (perSample[2].allPass[0].stages[1].s1, 0.0f) << "channel 2 restarted";
        }
        EXPECT_EQ (clips.phaser, expectedClips.phaser) << c.channels << " channels";
        // Channel 1 is the one driven into clipping, so a single channel is not required to clip.
        EXPECT_GT (expectedClips.phaser, c.channels > 1 ? 0 : -1);
        // The fixture's counter would otherwise carry over, while the expected one starts anew
        // with each case.
        clips = {};
    }
}

TEST_F (PhaserChannels, LeaveMovingOrModulatedBlocksToTheSamples)
{
    // The conditions under which the lanes would miss a per-sample change.
    const float in[4] {};
    float out[4] {};
    state.growBlockBuffers (4);
    const auto settings = PhaserSettings::fromSnapshot (p, fs, false);
    // Captures by reference, so it sees every change made to the state and slots below. The flag
    // starts false, and a true result means that processChannels took the block.
    const auto takesBlock = [&]
    {
        EffectChannelBlock block { &state, in, out, false };
        PhaserUnit::processChannels (&block, 1, 4, settings, mod, clips);
        return block.done;
    };

    switchOn (phaserEffect);
    ASSERT_TRUE (takesBlock());

    // Each condition is undone before the next is set, so a refusal has a single cause.
    state.onFade[phaserEffect].state = fadeIn;
    EXPECT_FALSE (takesBlock()) << "the switch fade moves";
    switchOn (phaserEffect);
    // Gives the ramp a length, so the new target starts a glide instead of being reached at once.
    state.phaserFeedback.reset (fs, 0.05);
    state.phaserFeedback.setTargetValue (0.7f);
    EXPECT_FALSE (takesBlock()) << "the feedback glides";
    state.phaserFeedback.setCurrentAndTargetValue (0.7f);
    state.phaserAmount.reset (fs, 0.05);
    state.phaserAmount.setTargetValue (-0.7f);
    EXPECT_FALSE (takesBlock()) << "the amount glides";
    state.phaserAmount.setCurrentAndTargetValue (-0.7f);
    // Eligible again, which shows that the refusals came from the glides and that the next one
    // comes from the slot.
    ASSERT_TRUE (takesBlock());
    mod.dest2 = ModDest::phaserFeedback;
    EXPECT_FALSE (takesBlock()) << "a slot points at the feedback";
}
