/*
 * Checks the processing state of one channel: the glides it starts with, the fixed tremolo
 * crossover, what reset clears or keeps, and that processing allocates no memory. runBlock drives
 * the state as the effects do, first setting detectors, targets and filters for the block and then
 * going sample by sample. The state must be prepared for at least the block length before it runs.
 * The reset and allocation tests both rely on runBlock, so a new part of the state is covered by
 * them only once it is used there.
 */
#include "dsp/ChannelState.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <array>
#include <memory>
#include <vector>

namespace
{
constexpr float sampleRate = 48000.0f;

std::array<LFO*, 7> allLfos (channelComprStateT& s)
{
    return { &s.modLfo1, &s.modLfo2, &s.phaserLfo, &s.phaserQLfo, &s.chorusDelay.lfo, &s.wahLfo, &s.tremLfo };
}

// One block through every per-block and per-sample path of the channel state,
// the way the effects drive them.
void runBlock (channelComprStateT& s, SidechainDetector& sidechain, std::vector<float>& input)
{
    const auto n = (int) input.size();
    sidechain.process (input.data(), n, sampleRate);
    // The detectors are updated from samples pushed during earlier blocks, as this block's own are
    // pushed further down.
    s.updateLevelDetectors (sampleRate, n);

    for (auto* lfo : allLfos (s))
    {
        lfo->setFrequency (3.0f, sampleRate);
        lfo->setWaveMorph (LFO::randomSlewSquare, LFO::noise, 0.5f);
        lfo->setSlewAmount (0.3f);
    }

    s.chorusDelay.setDelayTime_ms (20.0f, sampleRate);
    s.chorusDelay.depth.setTarget (0.5f);
    s.chorusDelay.feedback.setTarget (0.5f);
    s.chorusDelay.saturation.setTarget (0.5f);
    s.chorusDelay.lp_freq = 8000.0f;
    s.chorusDelay.lowpass.glideTo (designButterworth (lowPassType, 8000.0f / sampleRate));
    s.tremLowpass.setCutoff (0.01f);
    s.tremHighpass.glideTo (designButterworth (highPassType, 0.01f));

    for (int i = 0; i < n; ++i)
    {
        // Both bands are filled for the whole block ahead of the main loop, so they need room for
        // n samples.
        s.tremLowBand[(size_t) i] = s.tremLowpass.process (input[(size_t) i]);
        s.tremHighBand[(size_t) i] = s.tremHighpass.process (input[(size_t) i]);
    }

    for (auto* smoother : { &s.phaserAmount, &s.phaserFeedback, &s.chorusAmount, &s.dryWet })
        smoother->setTargetValue (0.7f);

    for (int i = 0; i < n; ++i)
    {
        const auto x = input[(size_t) i];
        s.pushLevelSample (x);

        // The sum collects the outputs and ends up in the buffer, so the block is processed in
        // place and later blocks do not depend on it.
        auto sum = s.modLfo1.getNextOutSample() + s.modLfo2.getNextOutSample();
        sum += s.phaserAmount.getNextValue() + s.phaserFeedback.getNextValue();
        sum += s.chorusAmount.getNextValue() + s.dryWet.getNextValue();
        sum += s.parallelGain.tick() + s.wahAmount.tick() + s.pan[tremoloEffect].tick();

        s.wahLadder.setCutoff (0.01f + 0.005f * s.wahLfo.getNextOutSample());
        // The ladder's previous output is fed back into its input, so wahLadderOut carries over
        // between samples and blocks, and reset has to clear it.
        s.wahLadderOut = s.wahLadder.process (x - 0.5f * s.wahLadderOut);
        s.wahFilter.setCutOff (bandPassType, 0.02f, 3.0f);
        sum += s.wahFilter.process (x);

        const auto sweep = s.phaserLfo.getNextOutSample() + s.phaserQLfo.getNextOutSample();

        for (auto& allPass : s.allPass)
        {
            // An all-pass has the denominator's coefficients in reverse order as its numerator,
            // hence the mirrored values. With both LFOs within -1 to 1, the middle one stays
            // between -1.7 and -1.3. That is inside the stable range, which for 0.9 ends at 1.9
            // either way.
            allPass.prototype = { 0.9f, -1.5f + 0.1f * sweep, 1.0f, -1.5f + 0.1f * sweep, 0.9f };
            allPass.nStages = 1;
            allPass.setCoefficients();
            s.phaserFeedbackState = allPass.process (x + 0.3f * s.phaserFeedbackState);
        }

        s.chorusDelay.delay_line_in (x);
        sum += s.chorusDelay.delay_line_out() + s.tremLfo.getNextOutSample();
        input[(size_t) i] = sum;
    }
}
} // namespace

struct ChannelStateTest : testing::Test
{
    // The test framework builds a new fixture for each test, so each begins with an untouched
    // state.
    std::unique_ptr<channelComprStateT> state = std::make_unique<channelComprStateT>();
};

// A new channel fades its amounts, depths and parallel gain in over 1024 samples
// and its dry/wet over 4800, so that the first block does not start with a click.
TEST_F (ChannelStateTest, StartsWithItsGlidesRunning)
{
    auto& s = *state;
    for (auto* ramp : { &s.wahAmount, &s.wahLfoDepth, &s.tremAmount, &s.tremDepth, &s.parallelGain })
    {
        // After 1023 steps the ramp is still below its target, and step 1024 must hit exactly 1,
        // without a rounding remainder.
        for (int i = 0; i < 1023; ++i)
            ramp->tick();

        EXPECT_LT (ramp->value, 1.0f);
        EXPECT_EQ (ramp->tick(), 1.0f);
    }

    s.dryWet.setTargetValue (1.0f);
    // 4800 samples are 100 ms at 48 kHz, and here too the last step lands exactly on the target.
    for (int i = 0; i < 4799; ++i)
        s.dryWet.getNextValue();
    EXPECT_LT (s.dryWet.getCurrentValue(), 1.0f);
    EXPECT_EQ (s.dryWet.getNextValue(), 1.0f);
}

// The fixed crossover glides reach 300 Hz at 48 kHz: -3 dB for the high band
// and the ladder's design for 0.00625 for the low band.
TEST_F (ChannelStateTest, FixedFilterGlidesAimAtTheTremoloCrossover)
{
    state->startFixedFilterGlides();

    // 300 / 48000 = 0.00625.
    EXPECT_EQ (state->tremLowpass.lastCutoff, 0.00625f);
    EXPECT_EQ (state->tremHighpass.rampCount, RampedSection::rampLength);

    // The coefficients move with each processed sample whatever the input is, so silence is enough
    // to finish the glide.
    for (int i = 0; i < RampedSection::rampLength; ++i)
        state->tremHighpass.process (0.0f);

    const auto target = designButterworth (highPassType, 0.00625f);
    EXPECT_NEAR (state->tremHighpass.section.c.b0, target.b0, 1e-4f);
    EXPECT_NEAR (state->tremHighpass.section.c.a1, target.a1, 1e-4f);
    // The design gives 1 - 4.8 * 0.00625 = 0.97, stored with a negative sign.
    EXPECT_NEAR (state->tremLowpass.prototype.a1, -(1.0f - 4.8f * 0.00625f), 1e-6f);
}

TEST_F (ChannelStateTest, ResetClearsRunningStateAndKeepsTheRest)
{
    auto& s = *state;
    SidechainDetector sidechain;
    s.prepare (48000.0f, 512);
    s.startFixedFilterGlides();

    // 20 blocks of 512 make 10240 samples, well past the longest start-up fade of 4800.
    for (int b = 0; b < 20; ++b)
    {
        std::vector<float> block (512, 0.3f);
        runBlock (s, sidechain, block);
    }

    // Remembers the values that reset must leave alone: gain history, smoothed amounts and the
    // tremolo filter's state.
    const auto autoGain = s.blockHistory.getAutoGain();
    const auto wahAmount = s.wahAmount.value;
    const auto dryWet = s.dryWet.getCurrentValue();
    const auto tremState = s.tremLowpass.states[0];
    // If these were already zero, the checks after reset would prove nothing.
    ASSERT_NE (s.phaserFeedbackState, 0.0f);
    ASSERT_NE (s.wahLadderOut, 0.0f);

    s.reset();

    for (auto* lfo : allLfos (s))
        EXPECT_EQ (lfo->getPhase(), 0.0f);

    EXPECT_EQ (s.phaserFeedbackState, 0.0f);
    EXPECT_EQ (s.wahLadderOut, 0.0f);
    EXPECT_EQ (s.rmsWindow.size(), 0);
    EXPECT_EQ (s.rmsWindow.getMean(), 0.0f);

    for (auto& allPass : s.allPass)
        EXPECT_EQ (allPass.stages[0].s1, 0.0f);

    for (int i = 0; i < s.wahLadder.nStages; ++i)
        EXPECT_EQ (s.wahLadder.states[i], 0.0f);

    EXPECT_EQ (s.blockHistory.getAutoGain(), autoGain);
    EXPECT_EQ (s.wahAmount.value, wahAmount);
    EXPECT_EQ (s.dryWet.getCurrentValue(), dryWet);
    EXPECT_EQ (s.tremLowpass.states[0], tremState);

    // a running chorus keeps its delayed signal
    s.chorusDelay.depth.setTarget (0.0f);
    s.chorusDelay.delay_line_in (0.0f);
    // The sample just written is silent, so a non-zero output can only come from what the delay
    // line held before reset.
    EXPECT_NE (s.chorusDelay.delay_line_out(), 0.0f);
}

TEST_F (ChannelStateTest, PreparedStateRunsBlocksWithoutAllocating)
{
    SidechainDetector sidechain;
    state->prepare (48000.0f, 512);
    sidechain.prepare (48000.0f, 512);
    state->startFixedFilterGlides();

    {
        // Shows first that the counter notices an allocation at all; otherwise a count of 0
        // further down could just mean that it does not work.
        ScopedAllocationCounter control;
        sidechain.prepare (48000.0f, 1024); // longer than prepared: grows
        ASSERT_GT (control.getCount(), 0) << "the counter must see allocations";
    }

    std::vector<float> block (512);
    // The fixed seed gives the same samples on each run, so a failing block can be reproduced.
    std::mt19937 random { 7 };
    std::uniform_real_distribution<float> audio (-1.0f, 1.0f);

    for (int b = 0; b < 50; ++b)
    {
        for (auto& x : block)
            x = audio (random);

        // shorter blocks than prepared for must not allocate either
        const auto length = b % 2 == 0 ? 512 : 100;
        // This copy allocates, so it has to be made before the counter starts.
        std::vector<float> input (block.begin(), block.begin() + length);

        ScopedAllocationCounter allocations;
        runBlock (*state, sidechain, input);

        ASSERT_EQ (allocations.getCount(), 0) << "block " << b;
    }
}
