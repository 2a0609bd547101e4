#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What the renderer reports of its output: peak, sum of squares and samples at full
// scale over the finite samples, and where the samples that are not finite are.
struct Levels
{
    float peak = 0;
    double sumSquares = 0;
    juce::int64 atFullScale = 0, notFinite = 0;
    juce::int64 firstNotFinite = -1; // the earliest sample position, and its channel
    int channelNotFinite = -1;
};

inline Levels measure (const juce::AudioBuffer<float>& audio)
{
    Levels levels;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float s = std::abs (audio.getSample (c, i));
            if (! std::isfinite (s))
            {
                if (levels.notFinite++ == 0 || i < levels.firstNotFinite)
                {
                    levels.firstNotFinite = i;
                    levels.channelNotFinite = c;
                }
                continue;
            }
            levels.peak = juce::jmax (levels.peak, s);
            levels.sumSquares += (double) s * s;
            levels.atFullScale += s >= 1.0f ? 1 : 0;
        }
    return levels;
}
