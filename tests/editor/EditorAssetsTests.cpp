/*
 * Checks the editor's pictures and typeface as the accessor functions return them, by measuring
 * pixels instead of comparing with stored images. One helper gathers the pictures with their
 * expected sizes, and the first test compares the number of separate pixel buffers with the number
 * of PNG files compiled in. Other helpers reduce a picture to one number, an angle, a brightness
 * or a hue, which later tests hold against a tolerance. Where two requests should share a picture,
 * juce::Image's equality decides: it compares the underlying pixel object, not the colours.
 */
#include "editor/EditorAssets.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace EditorAssets;

namespace
{
// These three lists are kept by hand: a new enumerator has to be added here too, or the tests
// below pass over its pictures.
constexpr Look allLooks[] { Look::plain, Look::cyan, Look::red, Look::magenta, Look::purple, Look::green };
constexpr LedColour allLedColours[] { LedColour::white, LedColour::red,    LedColour::yellow,  LedColour::amber,
                                      LedColour::cyan,  LedColour::purple, LedColour::magenta, LedColour::green };
constexpr LedState allLedStates[] { LedState::unlit, LedState::halfLit, LedState::lit };

struct Sized
{
    juce::String what;
    juce::Image image;
    int width, height;
};

// Every picture the accessor hands out, with the size the editor lays it out at.
std::vector<Sized> everyPicture()
{
    // Requests that lead to the same picture, such as the cyan lit dot and the negative dot, are
    // both kept; the size test sorts out duplicates by pixel address.
    std::vector<Sized> all;
    for (bool large : { true, false })
        for (int i = 0; i < knobFrameCount; ++i)
            all.push_back ({ "knob frame " + juce::String (i), knobFrames (large)[(size_t) i],
                             large ? 168 : 136, large ? 168 : 136 });
    all.push_back ({ "toggle off", toggleOff(), 108, 108 });
    for (auto look : allLooks)
    {
        all.push_back ({ "toggle on " + juce::String ((int) look), toggleOn (look), 108, 108 });
        all.push_back ({ "lit dot " + juce::String ((int) look), dotLit (look), 22, 36 });
    }
    all.push_back ({ "negative dot", dotNegative(), 22, 36 });
    all.push_back ({ "unlit dot", dotUnlit(), 22, 36 });
    for (auto colour : allLedColours)
        for (auto state : allLedStates)
            all.push_back ({ "led " + juce::String ((int) colour) + "/" + juce::String ((int) state), led (colour, state), 48, 48 });
    all.push_back ({ "neutral led", ledNeutral(), 48, 48 });
    const std::pair<Waveform, juce::Point<int>> icons[] {
        { Waveform::sine, { 124, 68 } }, { Waveform::square, { 124, 68 } },    { Waveform::sawDown, { 124, 68 } },
        { Waveform::sawUp, { 124, 68 } }, { Waveform::triangle, { 259, 194 } }, { Waveform::random, { 291, 173 } },
        { Waveform::pulse, { 151, 69 } } };
    for (auto [waveform, size] : icons)
        all.push_back ({ "waveform " + juce::String ((int) waveform), waveformIcon (waveform), size.x, size.y });
    all.push_back ({ "logo", logo(), 480, 100 });
    return all;
}

int compiledPictureCount()
{
    // Goes by the original file name, so resources of other kinds don't count. The match is
    // case-sensitive: a name ending in .PNG would be left out.
    int count = 0;
    for (int i = 0; i < QuillfenAssets::namedResourceListSize; ++i)
        count += juce::String (QuillfenAssets::originalFilenames[i]).endsWith (".png") ? 1 : 0;
    return count;
}

// Where the knob's pointer points, in degrees clockwise from straight up: the direction
// of the centre of its light pixels (nothing else on the knob is that light).
float pointerDegrees (const juce::Image& frame)
{
    double sumX = 0, sumY = 0;
    int count = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            if (const auto c = frame.getPixelAt (x, y); c.getFloatAlpha() > 0.9f && c.getBrightness() > 0.85f)
            {
                // The 0.5 moves from the pixel's corner to its centre, to match the picture's
                // centre subtracted below.
                sumX += x + 0.5;
                sumY += y + 0.5;
                ++count;
            }
    // NaN makes EXPECT_NEAR fail, so a frame without light pixels can't pass for one pointing
    // straight up.
    if (count == 0)
        return std::nanf ("");
    const double dx = sumX / count - 0.5 * frame.getWidth();
    const double dy = sumY / count - 0.5 * frame.getHeight();
    // Image y grows downwards, hence -dy, and dx comes first to measure from the vertical: (dx,
    // dy) = (0, -40) gives 0 degrees, (40, 0) gives 90 and (-40, 0) gives -90.
    return (float) juce::radiansToDegrees (std::atan2 (dx, -dy));
}

float lensBrightness (const juce::Image& ledImage)
{
    // Samples the middle pixel only, (24, 24) in a 48 x 48 picture.
    return ledImage.getPixelAt (ledImage.getWidth() / 2, ledImage.getHeight() / 2).getBrightness();
}

// The hue, in degrees, of the picture's pixels averaged by their opacity.
float averageHueDegrees (const juce::Image& image)
{
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            r += c.getFloatRed() * c.getFloatAlpha();
            g += c.getFloatGreen() * c.getFloatAlpha();
            b += c.getFloatBlue() * c.getFloatAlpha();
        }
    // Dividing by the sum brings the channels into 0 to 1 without changing their ratios, which
    // alone set the hue: sums of 300, 100 and 0 become 0.75, 0.25 and 0, a hue of 20 degrees.
    const auto total = r + g + b;
    return juce::Colour::fromFloatRGBA ((float) (r / total), (float) (g / total), (float) (b / total), 1.0f).getHue() * 360.0f;
}
} // namespace

TEST (EditorAssets, EveryPictureDecodesAtItsSizeAndEveryCompiledPictureIsReachable)
{
    std::set<const juce::uint8*> distinct;
    // The vector lives until the loop ends and keeps its images alive, so two different pictures
    // can't turn up at the same address.
    for (const auto& p : everyPicture())
    {
        SCOPED_TRACE (p.what);
        ASSERT_TRUE (p.image.isValid());
        EXPECT_EQ (p.image.getWidth(), p.width);
        EXPECT_EQ (p.image.getHeight(), p.height);
        EXPECT_TRUE (p.image.hasAlphaChannel());
        distinct.insert (juce::Image::BitmapData (p.image, juce::Image::BitmapData::readOnly).data);
    }
    // Fewer buffers than files points to a PNG that nothing in everyPicture() asked for, more to a
    // picture decoded again for a repeated request.
    EXPECT_EQ ((int) distinct.size(), compiledPictureCount());
}

TEST (EditorAssets, KnobPointerTurnsEvenlyFromLowerLeftToLowerRight)
{
    for (bool large : { true, false })
        for (int frame : { 0, 9, 27, 40, 54 })
        {
            SCOPED_TRACE (juce::String (large ? "large " : "small ") + juce::String (frame));
            // Gives -144 degrees for frame 0, 0 for frame 27 and 144 for frame 54. One frame is
            // about 5.3 degrees, so the tolerance of 3 is less than a frame's turn.
            const float expected = -144.0f + 288.0f * (float) frame / 54.0f;
            EXPECT_NEAR (pointerDegrees (knobFrames (large)[(size_t) frame]), expected, 3.0f);
        }
}

// The ring of dots around the knob needs the outer part of the square.
TEST (EditorAssets, KnobBodyLeavesRoomForTheDotRing)
{
    for (bool large : { true, false })
    {
        const auto& frame = knobFrames (large)[0];
        const int middle = frame.getHeight() / 2;
        int opaque = 0;
        for (int x = 0; x < frame.getWidth(); ++x)
            opaque += frame.getPixelAt (x, middle).getAlpha() == 255 ? 1 : 0;
        // The bounds allow 115 to 129 opaque pixels across the large knob's 168, and 93 to 104
        // across the small one's 136.
        const float share = (float) opaque / (float) frame.getWidth();
        EXPECT_GT (share, 0.68f) << (large ? "large" : "small");
        EXPECT_LT (share, 0.77f) << (large ? "large" : "small");
    }
}

TEST (EditorAssets, LedsGetBrighterFromUnlitToLit)
{
    for (auto colour : allLedColours)
    {
        SCOPED_TRACE ((int) colour);
        const float unlit = lensBrightness (led (colour, LedState::unlit));
        const float lit = lensBrightness (led (colour, LedState::lit));
        EXPECT_GT (lit, unlit + 0.4f);
        // The >= follows the declaration order of LedColour, so moving or inserting enumerators
        // changes which colours get the half-lit check.
        if (colour == LedColour::yellow || colour >= LedColour::amber)
        {
            const float half = lensBrightness (led (colour, LedState::halfLit));
            EXPECT_GT (half, unlit + 0.1f);
            EXPECT_LT (half, lit - 0.1f);
        }
    }
    EXPECT_EQ (led (LedColour::cyan, LedState::unlit), led (LedColour::green, LedState::unlit));
    EXPECT_NE (led (LedColour::yellow, LedState::halfLit), led (LedColour::amber, LedState::halfLit));
}

TEST (EditorAssets, EachLookGlowsInItsOwnColour)
{
    const std::pair<Look, float> hues[] { { Look::plain, 35 },    { Look::cyan, 197 },   { Look::red, 5 },
                                          { Look::magenta, 322 }, { Look::purple, 265 }, { Look::green, 147 } };
    for (auto [look, hue] : hues)
        for (const auto& image : { toggleOn (look), dotLit (look) })
        {
            SCOPED_TRACE ((int) look);
            const float difference = std::abs (averageHueDegrees (image) - hue);
            // Hue is a circle, so the shorter way round counts: 358 measured against red's 5
            // differs by 353 one way and 7 the other, and passes.
            EXPECT_LT (std::min (difference, 360.0f - difference), 12.0f);
        }
    EXPECT_EQ (dotLit (Look::cyan), dotNegative());
}

TEST (EditorAssets, RobotoMediumLoadsOnce)
{
    const auto typeface = getRobotoMediumTypeface();
    ASSERT_NE (typeface, nullptr);
    // FreeType reports family and style apart; Windows' font loader names the face whole.
   #if JUCE_WINDOWS
    EXPECT_EQ (typeface->getName(), "Roboto Medium");
   #else
    EXPECT_EQ (typeface->getName(), "Roboto");
    EXPECT_EQ (typeface->getStyle(), "Medium");
   #endif
    // The first pointer is still held here, so equal addresses mean the same typeface object was
    // handed out twice.
    EXPECT_EQ (typeface.get(), getRobotoMediumTypeface().get());
}
