/*
 * Synthesises a stereo signal sample by sample: decaying chord partials, tuned slightly apart in
 * the two channels, plus one bass sine common to both. Every value follows from the sample index
 * alone, so the same length gives the same audio.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <cmath>

// The renderer's built-in demo input.
constexpr double kDemoRate = 48000.0;
constexpr double kDemoSeconds = 8.0;

// Eight bars of plucked, slightly detuned chords over a bass line at 120 BPM.
inline juce::AudioBuffer<float> makeDemo (int length)
{
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();

    const double beat = 0.5; // seconds
    const int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 48, 52, 55 }, { 55, 59, 62 } };
    // Equal-tempered note number to frequency: 69 gives 440 Hz, 57 gives 220 Hz.
    const auto hz = [] (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); };

    for (int i = 0; i < length; ++i)
    {
        const double t = i / kDemoRate;
        // A bar lasts 2 seconds, so t = 5 picks chord 2 and t = 8 wraps to chord 0.
        const int bar = (int) (t / (4 * beat)) % 4;
        const double sinceBeat = std::fmod (t, beat);
        const double pluck = std::exp (-sinceBeat * 5.0);
        float left = 0, right = 0;

        for (int v = 0; v < 3; ++v)
            for (int h = 1; h <= 10; ++h)
            {
                const double f = hz (chords[bar][v]) * h;
                // Partials rise with h, so none after this one would fit.
                if (f > 16000.0) break;
                const double amp = 0.05 * pluck / h;
                left += (float) (amp * std::sin (juce::MathConstants<double>::twoPi * f * 0.999 * t));
                right += (float) (amp * std::sin (juce::MathConstants<double>::twoPi * f * 1.001 * t));
            }

        const double bass = 0.25 * std::exp (-sinceBeat * 3.0) * std::sin (juce::MathConstants<double>::twoPi * hz (chords[bar][0] - 24) * t);
        audio.setSample (0, i, left + (float) bass);
        audio.setSample (1, i, right + (float) bass);
    }
    return audio;
}
