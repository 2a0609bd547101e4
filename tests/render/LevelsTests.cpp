#include "../../tools/render/Levels.h" // the renderer is a program, not a library target

#include <gtest/gtest.h>
#include <limits>

// A render fails on output samples that are not finite; the plug-in no longer makes
// any, so the measurement that finds them is tested on its own.
TEST (RenderLevels, SamplesThatAreNotFiniteAreCountedAndLocatedAndLeftOutOfTheLevels)
{
    juce::AudioBuffer<float> audio (2, 100);
    audio.clear();
    audio.setSample (0, 10, -0.5f);
    audio.setSample (1, 20, 1.0f);
    audio.setSample (0, 80, std::numeric_limits<float>::quiet_NaN());
    audio.setSample (1, 70, -std::numeric_limits<float>::infinity());
    audio.setSample (1, 90, std::numeric_limits<float>::infinity());

    const auto levels = measure (audio);
    EXPECT_EQ (levels.notFinite, 3);
    EXPECT_EQ (levels.firstNotFinite, 70);
    EXPECT_EQ (levels.channelNotFinite, 1);
    EXPECT_EQ (levels.peak, 1.0f);
    EXPECT_DOUBLE_EQ (levels.sumSquares, 1.25);
    EXPECT_EQ (levels.atFullScale, 1);
}
