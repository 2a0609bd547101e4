/*
 * Feeds an oscillator, a delay line and a level window with zero, infinite, NaN and huge values.
 * Settings that cannot be used must leave the earlier setting in place, while finite but excessive
 * ones are reduced to the permitted range. Whatever was passed in, the values read out afterwards
 * must be finite.
 */
#include "dsp/LFO.h"
#include "dsp/LevelDetectors.h"
#include "dsp/QuillAudio.h"

#include <gtest/gtest.h>
#include <limits>

// Values a caller should never pass must not hang or poison the audio thread.
TEST (DspRobustness, LfoIgnoresAnUnusableRateAndReducesHugePhases)
{
    LFO lfo (0.4f);
    lfo.setFrequency (2.0f, 48000.0f);
    // The step of a valid setting is the reference: neither a zero sample rate nor an infinite
    // frequency may change it.
    const float step = lfo.getPhaseIncrement();

    lfo.setFrequency (2.0f, 0.0f);
    lfo.setFrequency (std::numeric_limits<float>::infinity(), 48000.0f);
    EXPECT_EQ (lfo.getPhaseIncrement(), step);

    lfo.setPhase (3.0e9f);
    EXPECT_GE (lfo.getPhase(), 0.0f);
    EXPECT_LE (lfo.getPhase(), 6.2831855f);
    EXPECT_TRUE (std::isfinite (lfo.getNextOutSample()));
}

TEST (DspRobustness, DelayIgnoresNonFiniteAndHugeTimes)
{
    Delayline delay;
    delay.setDelayTime_ms (10.0f, 48000.0f);
    const int target = delay.getDelayTarget();
    delay.setDelayTime_ms (std::numeric_limits<float>::quiet_NaN(), 48000.0f);
    delay.setDelayTime_ms (std::numeric_limits<float>::infinity(), 48000.0f);
    EXPECT_EQ (delay.getDelayTarget(), target);

    delay.setDelayTime_ms (1.0e30f, 48000.0f);
    EXPECT_EQ (delay.getDelayTarget(), delay.getMaxDelaySamples());

    // A sweep far outside -1..+1 (a raw sidechain sample) or NaN reads a stored sample.
    for (int i = 0; i < 100; ++i)
        delay.delay_line_in (0.5f);
    for (float m : { 1.0e30f, -1.0e30f, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_TRUE (std::isfinite (delay.delay_line_out_mod (m))) << m;
}

TEST (DspRobustness, LevelWindowRecoversFromANaNSample)
{
    LevelWindow window;
    window.updateLength (48000.0f);
    window.push (std::numeric_limits<float>::quiet_NaN());
    // 2000 pushes move the NaN out of the 960 values held. A sum kept by adding and subtracting
    // would stay NaN even then, so the window has to recover actively.
    for (int i = 0; i < 2000; ++i)
        window.push (0.01f);
    EXPECT_NEAR (window.getMean(), 0.01f, 1e-6f);
}
