/*
 * Checks how knobs and toggles are drawn, mostly by painting into an image and reading single
 * pixels. The ring's dots are first tested as plain values through ringDots, turned into a string
 * by describe. For painted knobs, FlatLook swaps the pictures for flat colours, so that the colour
 * found at a point tells which picture was drawn there. The colour variants are compared by the
 * images they hold.
 */
#include "editor/QuillLNF.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
using Dot = QuillLNF::Dot;

// Dots first to last with the given picture: "-" negative, "+" lit, everything else unlit.
std::string describe (const std::array<Dot, QuillLNF::numRingDots>& dots)
{
    // One character for each dot, so a failed comparison shows the whole ring at a glance.
    std::string text;
    for (auto dot : dots)
        text += dot == Dot::lit ? '+' : dot == Dot::negative ? '-' : '.';
    return text;
}

juce::Image solid (juce::Colour colour, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// A look whose pictures are flat colours, so a pixel tells which picture was drawn:
// frame i has red i, the large frames blue 200 and the small ones blue 100.
struct FlatLook : QuillLNF
{
    FlatLook()
    {
        // The frame number fits into the red channel, since the last frame, shown at position 1,
        // is 54.
        for (int i = 0; i < numKnobFrames; ++i)
        {
            knobFramesLarge[(size_t) i] = solid (juce::Colour ((juce::uint8) i, 0, 200), 16, 16);
            knobFramesSmall[(size_t) i] = solid (juce::Colour ((juce::uint8) i, 0, 100), 16, 16);
        }
        // The dot pictures are twice the 11 x 18 size at which a full-size knob draws them.
        dotLitImage = solid (juce::Colours::lime, 22, 36);
        dotUnlitImage = solid (juce::Colours::white, 22, 36);
        dotNegativeImage = solid (juce::Colours::yellow, 22, 36);
    }
};

juce::Image paintKnob (FlatLook& look, int width, int height, double p, const juce::String& style, bool enabled = true)
{
    // The slider's name carries the ring style, such as "mid_is_zero_slider".
    juce::Slider knob (style);
    knob.setLookAndFeel (&look);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // With a range of 0 to 1 the value equals the knob's position.
    knob.setRange (0.0, 1.0);
    knob.setValue (p);
    knob.setEnabled (enabled);
    knob.setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // An opaque black ground makes a half-transparent knob come out darker, which the disabled
    // case relies on.
    g.fillAll (juce::Colours::black);
    knob.paintEntireComponent (g, false);
    knob.setLookAndFeel (nullptr);
    return image;
}
} // namespace

TEST (QuillLNFTest, RingDotsByStyleAndPosition)
{
    struct Case { const char* style; float p; const char* dots; };
    // There are 27 dots, with number 13 in the middle. Positions 0.49 and 0.5 come to 13.23 and
    // 13.5 dots, and both light 13. In the centred style the middle dot belongs to both halves: it
    // is negative just below 0.5 and lit from 0.5 on, so either end shows 14 dots.
    const Case cases[] {
        { "normal_slider", 0.0f, "..........................." },
        { "normal_slider", 0.49f, "+++++++++++++.............." },
        { "normal_slider", 0.5f, "+++++++++++++.............." },
        { "normal_slider", 1.0f, "+++++++++++++++++++++++++++" },
        { "right_is_zero_slider", 0.0f, "+++++++++++++++++++++++++++" },
        { "right_is_zero_slider", 0.49f, ".............++++++++++++++" },
        { "right_is_zero_slider", 0.5f, ".............++++++++++++++" },
        { "right_is_zero_slider", 1.0f, "..........................." },
        { "mid_is_zero_slider", 0.0f, "--------------............." },
        { "mid_is_zero_slider", 0.49f, ".............-............." },
        { "mid_is_zero_slider", 0.5f, ".............+............." },
        { "mid_is_zero_slider", 1.0f, ".............++++++++++++++" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describe (QuillLNF::ringDots (c.style, c.p)), c.dots) << c.style << " at " << c.p;
}

TEST (QuillLNFTest, APaintedKnobShowsItsFrameAndRing)
{
    FlatLook look;
    // A 108-wide knob is drawn at full size: an 88 square frame from y 12 (the height
    // left below the gap), dots 11 x 18 with their top on the ring's outer edge.
    const float centreX = 54.0f, centreY = 12.0f + 44.0f, radius = centreY - 9.0f;
    // Angles run clockwise from the top, starting at -144 degrees with 288 degrees shared among 26
    // steps. Dot 13 therefore has angle 0 and lies at x 54, y 56 - 47 = 9, the middle of an 18
    // high dot.
    const auto dotPixel = [&] (const juce::Image& image, int i) {
        const float angle = -2.5132742f + 0.19332878f * (float) i;
        return image.getPixelAt ((int) (centreX + radius * std::sin (angle)), (int) (centreY - radius * std::cos (angle)));
    };

    struct Case { double p; int frame; int litDots; };
    // Position 0.5 picks frame 0.5 * 54 = 27 and lights 13 dots.
    for (const auto& c : { Case { 0.0, 0, 0 }, Case { 0.5, 27, 13 }, Case { 1.0, 54, 27 } })
    {
        const auto image = paintKnob (look, 108, 100, c.p, "normal_slider");
        const auto centre = image.getPixelAt ((int) centreX, (int) centreY);
        EXPECT_EQ (centre.getRed(), c.frame) << c.p;
        EXPECT_EQ (centre.getBlue(), 200) << "large frames at " << c.p;
        for (int i = 0; i < QuillLNF::numRingDots; ++i)
            EXPECT_EQ (dotPixel (image, i), i < c.litDots ? juce::Colours::lime : juce::Colours::white)
                << "dot " << i << " at " << c.p;
    }

    const auto negative = paintKnob (look, 108, 100, 0.0, "mid_is_zero_slider");
    // At the lower end dots 0 to 13 are negative, so 13 and 14 lie on either side of the border.
    EXPECT_EQ (dotPixel (negative, 13), juce::Colours::yellow);
    EXPECT_EQ (dotPixel (negative, 14), juce::Colours::white);

    const auto small = paintKnob (look, 80, 100, 1.0, "normal_slider");
    EXPECT_EQ (small.getPixelAt (40, 60).getBlue(), 100) << "a knob under 90 wide takes the small frames";

    const auto disabled = paintKnob (look, 108, 100, 0.0, "normal_slider", false);
    // Disabled, the knob is drawn at 60 percent over black, so blue 200 becomes about 120.
    EXPECT_NEAR (disabled.getPixelAt ((int) centreX, (int) centreY).getBlue(), 0.6 * 200, 2);
}

TEST (QuillLNFTest, OnlyAHeldMomentaryToggleShowsItsColouredOutline)
{
    QuillLNF look;
    for (const bool toggles : { false, true })
    {
        juce::ToggleButton button ("cyan");
        button.setClickingTogglesState (toggles);
        button.setSize (60, 40);
        juce::Image image (juce::Image::ARGB, 60, 40, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // The last argument says the button is down, so no mouse event is needed to hold it.
        look.drawToggleButton (g, button, false, true);

        // The toggle picture sits in the centred 40 x 40 square; the edge at x 0 is free.
        const auto edge = image.getPixelAt (0, 20);
        // The outline colour has alpha 0x99, which is 0.6, so its 200 green and blue come to about
        // 120 over black.
        const auto expected = toggles ? juce::Colours::black : juce::Colours::black.overlaidWith (juce::Colour (0x9900c8c8));
        EXPECT_NEAR (edge.getGreen(), expected.getGreen(), 1) << toggles;
        EXPECT_NEAR (edge.getBlue(), expected.getBlue(), 1) << toggles;
        EXPECT_EQ (edge.getRed(), 0) << toggles;
    }
}

TEST (QuillLNFTest, ColourVariantsDifferOnlyInToggleAndLitDot)
{
    ForcePopupsInParentWindow plain;
    QuillLNF_Purple purple;
    QuillLNF_Cyan cyan;
    // juce::Image compares whether two images share the same pixel data, not whether they look
    // alike. Equal here means that the looks use one and the same picture.
    EXPECT_NE (purple.toggleOnImage, plain.toggleOnImage);
    EXPECT_NE (purple.dotLitImage, plain.dotLitImage);
    EXPECT_EQ (purple.toggleOffImage, plain.toggleOffImage);
    EXPECT_EQ (purple.knobFramesLarge[10], plain.knobFramesLarge[10]);
    EXPECT_EQ (cyan.dotLitImage, cyan.dotNegativeImage); // both halves of a centred ring alike
}
