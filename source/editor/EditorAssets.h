#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's pictures and font, compiled into the plug-in (resources/images, drawn by
// tools/pictures). Each picture is decoded the first time it is asked for and kept for
// the life of the process.
namespace EditorAssets
{
// The colour schemes of toggles and knob rings; plain is the wah column's amber.
enum class Look { plain, cyan, red, magenta, purple, green };

// LED colours by number: 0 and 1 mark clipping, 2 the tempo, 3..7 the effects.
enum class LedColour { white, red, yellow, amber, cyan, purple, magenta, green };
enum class LedState { unlit, halfLit, lit };

enum class Waveform { sine, square, sawDown, sawUp, triangle, random, pulse };

constexpr int knobFrameCount = 55;

// Frame 0 points at the minimum (-144 degrees), the last at the maximum (+144), evenly between.
const std::array<juce::Image, knobFrameCount>& knobFrames (bool large);

juce::Image toggleOff();
juce::Image toggleOn (Look);

// Ring dots: the top edge of the picture sits on the ring's outer radius.
juce::Image dotLit (Look);  // the cyan look lights its dots with dotNegative()
juce::Image dotNegative();
juce::Image dotUnlit();

// White and red have no half-lit picture and show lit; amber..green share their unlit
// and half-lit pictures.
juce::Image led (LedColour, LedState);
juce::Image ledNeutral();

juce::Image waveformIcon (Waveform);
juce::Image logo();

juce::Typeface::Ptr getRobotoMediumTypeface();
} // namespace EditorAssets
