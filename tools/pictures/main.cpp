// quillfen-make-pictures: draws the editor's pictures (knob frames, toggles, ring dots,
// LEDs, waveform icons and the logo) and the application icon at each of its sizes, and
// writes them as PNG files under images/ and icons/<size>/ of the given folder. Every
// colour and size sits in the table below, and a run writes the same bytes every time.
//
//   quillfen-make-pictures <resources folder>

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using juce::Colour;

//==============================================================================
// The table
namespace table
{
// Effect colours, shared by toggles, ring dots and LEDs.
const Colour amber { 0xffffa42e }, cyan { 0xff2cc6ff }, red { 0xffff4a3d }, magenta { 0xffff45bd },
             purple { 0xffa974ff }, green { 0xff4ee38f }, white { 0xfff2f4ff }, yellow { 0xffffe24d };

const Colour ink { 0xfff3f1ec };           // pointer, waveform lines, lettering
const Colour shadow { 0xff000000 };
const Colour unlitGrey { 0xff4c4d54 };
const Colour neutralGrey { 0xff8d8e95 };

// Every picture is painted this many times larger and averaged down.
constexpr int oversampling = 4;

// Frames run from -sweepDegrees to +sweepDegrees. An odd count puts one frame straight up: with
// 55, frame 27 is upright and neighbours differ by 288 / 54 = 5.33 degrees.
struct Knob
{
    int largeSize = 168, smallSize = 136, frames = 55;
    float sweepDegrees = 144.0f;  // either side of straight up
    float bodyShare = 0.72f;      // body diameter over picture size
    // The rest are fractions of the body radius.
    float shadowDrop = 0.09f, shadowReach = 1.2f;
    // The pointer must end inside capRadius and the ridges start outside it, since the cap is
    // painted over the ridges and the pointer over the cap.
    float capRadius = 0.8f, capShadowWidth = 0.09f;
    float pointerFrom = 0.26f, pointerTo = 0.72f, pointerWidth = 0.085f;
    float sheen = 0.012f;  // opacity of each wedge of the cap's sheen
    int ridges = 40;
    float ridgeFrom = 0.84f, ridgeWidth = 0.03f;
    Colour skirtTop { 0xff5e5f67 }, skirtBottom { 0xff141417 };
    Colour capLight { 0xff5b5c65 }, capMid { 0xff2d2e34 }, capEdge { 0xff18181c };
};
const Knob knob {};

// The housing leaves a border for its glow: 108 * 0.7 = 75.6 leaves 16.2 on each side, which holds
// the glow radius of 14. cornerShare and capInset are fractions of the housing's width.
struct Toggle
{
    int size = 108;
    float housingShare = 0.7f, cornerShare = 0.22f, capInset = 0.055f;
    int glowRadius = 14, shadowRadius = 5;
    Colour housingTop { 0xff4b4c53 }, housingBottom { 0xff161619 };
    Colour capTop { 0xff3b3c43 }, capBottom { 0xff222226 };
};
const Toggle toggle {};

// The glow fills the top 22 x 22 square: its radius equals both centreY and half the width, so
// enlarging it alone would clip it at three edges. The lower 14 rows stay empty.
struct Dot
{
    int width = 22, height = 36;
    float centreY = 11.0f, capsuleWidth = 7.5f, capsuleHeight = 11.0f, glowRadius = 11.0f;
};
const Dot dot {};

struct Led
{
    int size = 48;
    float bezelRadius = 14.0f, recessRadius = 11.6f, lensRadius = 10.0f;
    Colour bezelTop { 0xff6d6e76 }, bezelBottom { 0xff19191c };
    Colour recessTop { 0xff101013 }, recessBottom { 0xff45464d };
};
const Led led {};

struct Waveforms
{
    float strokeShare = 0.05f;  // of the icon's width, so all read alike at the same shown width
    float glowShare = 0.9f;     // glow radius over stroke width
    juce::Point<int> sine { 124, 68 }, square { 124, 68 }, sawDown { 124, 68 }, sawUp { 124, 68 },
                     triangle { 259, 194 }, random { 291, 173 }, pulse { 151, 69 };
    // Must not be empty: randomShape reads the first entry and divides by the count.
    std::vector<float> randomSteps { 0.55f, 0.1f, 0.8f, 0.35f, 0.95f, 0.2f, 0.65f };  // 0 at the top
};
const Waveforms waveforms {};

// The quill, in lengths of the feather from its tip (0) to its nib (1).
struct QuillShape
{
    // bow is the spine's largest sideways offset, reached halfway down. The widths are measured
    // from the vane's inner edge.
    float bow = 0.05f, vaneEnd = 0.74f, leftWidth = 0.15f, rightWidth = 0.1f, barbSlant = 0.07f;
    // In ascending order, more than cutGap apart and inside 0..vaneEnd, because Quill::shape pairs
    // the resulting ends in sequence.
    std::vector<float> leftCuts { 0.3f, 0.5f }, rightCuts { 0.42f };
    // shaftGap and quillWidth are offsets to one side of the spine, so the full widths are twice
    // these: 0.018 and 0.028.
    float cutGap = 0.014f, shaftGap = 0.009f, quillWidth = 0.014f;
};

const Colour featherTip { 0xffffd68a }, featherBase { 0xffff9b2a };

struct Logo
{
    int width = 480, height = 100;
    juce::String text = "Quillfen";
    float textHeight = 62.0f, kerning = 0.015f, gap = 12.0f;
    Colour textTop { 0xffffffff }, textBottom { 0xffe6dcef };
    float featherHeightShare = 0.84f, featherTiltDegrees = 36.0f;
    QuillShape quill {};
};
const Logo logo {};

// The application icon: the logo's feather on a rounded square of the editor's purple,
// drawn for each size the desktop asks for rather than scaled from one picture.
struct Icon
{
    std::vector<int> sizes { 16, 32, 48, 64, 128, 256 };
    Colour background { 0xff643264 };
    float cornerShare = 0.22f, margin = 0.08f;  // of the side
    float featherLengthShare = 1.0f, featherTiltDegrees = 45.0f;  // tip to nib, of the side
    // Gaps narrower than a pixel blur into the vanes and a thinner quill fades, so each is
    // at least this wide. Below cutsFrom pixels the vanes are left whole, below shaftFrom
    // the two are one, and below shadowFrom the feather casts no shadow: the lone
    // silhouette reads best there.
    float minimumLinePixels = 1.0f;
    // shadowFrom has to stay at 32 or more, since paintIcon's blur radius is size / 32 in whole
    // numbers and would be 0 below that.
    int cutsFrom = 48, shaftFrom = 32, shadowFrom = 48;
};
const Icon icon {};
} // namespace table

//==============================================================================
// Painting helpers

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}

// A radial gradient from centre to radius with colour stops at proportions 0..1.
juce::ColourGradient radial (juce::Point<float> centre, float radius,
                             std::initializer_list<std::pair<float, Colour>> stops)
{
    // The first and last stops become the gradient's two ends whatever their proportions say, so
    // the list must be in order, start at 0 and end at 1. Only stops strictly between are added:
    // of 0, 0.55 and 1, just 0.55.
    juce::ColourGradient gradient (stops.begin()->second, centre,
                                   (stops.end() - 1)->second, centre.translated (radius, 0.0f), true);
    for (auto& [proportion, colour] : stops)
        if (proportion > 0.0f && proportion < 1.0f)
            gradient.addColour (proportion, colour);
    return gradient;
}

juce::ColourGradient vertical (Colour top, Colour bottom, juce::Rectangle<float> area)
{
    return { top, area.getTopLeft(), bottom, area.getBottomLeft(), false };
}

// A round shadow, solid out to one radius and fading to nothing at another.
void circleShadow (juce::Graphics& g, juce::Point<float> centre, float solidRadius, float fadeRadius, float alpha)
{
    // solidRadius has to be below fadeRadius to leave room for the fade. Under the knob, 0.85 /
    // 1.2 keeps full alpha out to 0.71 of the radius.
    g.setGradientFill (radial (centre, fadeRadius, { { 0.0f, table::shadow.withAlpha (alpha) },
                                                     { solidRadius / fadeRadius, table::shadow.withAlpha (alpha) },
                                                     { 1.0f, table::shadow.withAlpha (0.0f) } }));
    g.fillEllipse (circle (centre, fadeRadius));
}

// A soft halo of the shape's outline (DropShadow blurs it).
void glow (juce::Graphics& g, const juce::Path& shape, Colour colour, float radius)
{
    // The empty offset keeps the halo even on all sides. DropShadow takes a whole radius, so 5.58
    // becomes 6.
    juce::DropShadow (colour, juce::roundToInt (radius), {}).drawForPath (g, shape);
}

//==============================================================================
// Knob

void paintKnob (juce::Graphics& g, float size, float angle)
{
    // angle is in radians, clockwise from straight up. Layers go from back to front, each covering
    // part of what lies below, so their order matters: shadow, skirt, ridges, cap shadow, cap,
    // sheen, rim, pointer.
    const auto& k = table::knob;
    const juce::Point<float> centre (size * 0.5f, size * 0.5f);
    const float r = size * k.bodyShare * 0.5f;
    const float capR = r * k.capRadius;
    const auto body = circle (centre, r);
    // Shapes built around the origin and pointing up are rotated there first and then moved to the
    // centre; the other order would swing them around the picture's corner.
    const auto turn = juce::AffineTransform::rotation (angle).translated (centre);

    // The lowest point of the shadow is 0.09 + 1.2 = 1.29 body radii below the centre, or 0.46 of
    // the picture's size, so it still fits inside the half size.
    circleShadow (g, centre.translated (0.0f, r * k.shadowDrop), 0.85f * r, r * k.shadowReach, 0.6f);

    // Skirt: lit from above, with grip ridges that turn with the knob.
    g.setGradientFill (vertical (k.skirtTop, k.skirtBottom, body));
    g.fillEllipse (body);
    juce::Path ridge;
    // One ridge at the top, from the body's edge in to ridgeFrom; the loop repeats it every 360 /
    // 40 = 9 degrees and then applies the knob's turn.
    ridge.addRectangle (-0.5f * r * k.ridgeWidth, -r, r * k.ridgeWidth, r * (1.0f - k.ridgeFrom));
    g.setColour (table::shadow.withAlpha (0.42f));
    for (int i = 0; i < k.ridges; ++i)
        g.fillPath (ridge, juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * (float) i / (float) k.ridges)
                               .followedBy (turn));
    g.setColour (table::shadow.withAlpha (0.6f));
    g.drawEllipse (body.reduced (0.4f), 0.8f);

    // The cap casts a narrow shadow on the skirt.
    circleShadow (g, centre.translated (0.0f, r * 0.03f), capR, capR + r * k.capShadowWidth, 0.75f);

    const auto cap = circle (centre, capR);
    // The highlight sits up and to the left. From there the cap's far rim is about 1.61 capR away,
    // so a radius of 1.6 brings capEdge to the lower right.
    g.setGradientFill (radial (centre.translated (-0.35f * capR, -0.5f * capR), 1.6f * capR,
                               { { 0.0f, k.capLight }, { 0.55f, k.capMid }, { 1.0f, k.capEdge } }));
    g.fillEllipse (cap);

    // Spun-metal sheen: two opposite fans of faint wedges, brightest in the middle, that
    // stay put while the knob turns.
    for (float towards : { -0.75f, 0.75f + juce::MathConstants<float>::pi })
        for (float spread = 0.08f; spread < 0.6f; spread += 0.08f)
        {
            juce::Path wedge;
            // The wedges of a fan share one axis and spread in steps of 0.08 up to 0.56, so the
            // axis is covered by seven layers and the outermost strip by one. This way the fan has
            // no hard edge.
            wedge.addPieSegment (cap, towards - spread, towards + spread, 0.0f);
            g.setGradientFill (radial (centre, capR, { { 0.0f, juce::Colours::white.withAlpha (0.0f) },
                                                      { 0.7f, juce::Colours::white.withAlpha (k.sheen) },
                                                      { 1.0f, juce::Colours::white.withAlpha (0.5f * k.sheen) } }));
            g.fillPath (wedge);
        }

    // Bevelled rim: bright on top, dark underneath.
    juce::ColourGradient rim (juce::Colours::white.withAlpha (0.4f), cap.getTopLeft(),
                              table::shadow.withAlpha (0.5f), cap.getBottomLeft(), false);
    // Nearly clear halfway, so the highlight and the shade stay at the top and bottom instead of
    // mixing to a grey at the sides.
    rim.addColour (0.5f, juce::Colours::white.withAlpha (0.04f));
    g.setGradientFill (rim);
    g.drawEllipse (cap.reduced (0.5f), 1.1f);

    // Pointer: an inlaid light line with its groove shadow cast downwards.
    juce::Path pointer;
    const float w = r * k.pointerWidth;
    pointer.addRoundedRectangle (-0.5f * w, -r * k.pointerTo, w, r * (k.pointerTo - k.pointerFrom), 0.5f * w);
    // Turned here rather than in fillPath, so that the groove shadow below can be moved straight
    // down after the rotation and falls downwards in every frame.
    pointer.applyTransform (turn);
    g.setColour (table::shadow.withAlpha (0.6f));
    g.fillPath (pointer, juce::AffineTransform::translation (0.0f, 0.9f));
    glow (g, pointer, table::ink.withAlpha (0.35f), 3.0f);
    g.setColour (table::ink);
    g.fillPath (pointer);
}

//==============================================================================
// Toggle

void paintToggle (juce::Graphics& g, std::optional<Colour> light)
{
    // Without a light the toggle is painted as off. The light changes the glow, the cap's fill,
    // the gloss strength and the edge colour; the housing is the same in both states.
    const auto& t = table::toggle;
    const auto whole = juce::Rectangle<float> ((float) t.size, (float) t.size);
    const auto housing = whole.withSizeKeepingCentre (t.size * t.housingShare, t.size * t.housingShare);
    const float corner = housing.getWidth() * t.cornerShare;
    juce::Path housingShape;
    housingShape.addRoundedRectangle (housing, corner);

    juce::DropShadow (table::shadow.withAlpha (0.6f), t.shadowRadius, { 0, 2 }).drawForPath (g, housingShape);
    if (light)
    {
        // Two halos of radius 14 and 7 overlap, which makes the light strongest next to the
        // housing and lets it thin out further away.
        glow (g, housingShape, *light, (float) t.glowRadius);
        glow (g, housingShape, *light, 0.5f * (float) t.glowRadius);
    }

    g.setGradientFill (vertical (t.housingTop, t.housingBottom, housing));
    g.fillPath (housingShape);
    g.setColour (table::shadow.withAlpha (0.55f));
    g.drawRoundedRectangle (housing.reduced (0.4f), corner, 0.8f);

    // The well is the dark groove around the cap: 75.6 * 0.055 = 4.16 inside the housing, with the
    // cap another 1.2 further in.
    const auto well = housing.reduced (housing.getWidth() * t.capInset);
    const auto capArea = well.reduced (1.2f);
    const float capCorner = corner * capArea.getWidth() / housing.getWidth();
    g.setColour (table::shadow.withAlpha (0.7f));
    g.fillRoundedRectangle (well, corner * well.getWidth() / housing.getWidth());

    if (light)
        g.setGradientFill (radial (capArea.getCentre().translated (0.0f, -0.08f * capArea.getHeight()),
                                   0.78f * capArea.getWidth(),
                                   { { 0.0f, light->interpolatedWith (juce::Colours::white, 0.6f) },
                                     { 0.45f, *light },
                                     { 1.0f, light->darker (0.7f) } }));
    else
        g.setGradientFill (vertical (t.capTop, t.capBottom, capArea));
    g.fillRoundedRectangle (capArea, capCorner);

    // Gloss on the upper half of the cap.
    const auto gloss = capArea.reduced (2.0f).withTrimmedBottom (capArea.getHeight() * 0.45f);
    g.setGradientFill (vertical (juce::Colours::white.withAlpha (light ? 0.3f : 0.11f),
                                 juce::Colours::white.withAlpha (0.0f), gloss));
    g.fillRoundedRectangle (gloss, capCorner * 0.8f);

    g.setColour (light ? light->darker (1.2f).withAlpha (0.6f) : table::shadow.withAlpha (0.45f));
    g.drawRoundedRectangle (capArea.reduced (0.4f), capCorner, 0.8f);
}

//==============================================================================
// Ring dot

void paintDot (juce::Graphics& g, std::optional<Colour> light)
{
    const auto& d = table::dot;
    const juce::Point<float> centre (0.5f * (float) d.width, d.centreY);
    const auto capsuleArea = juce::Rectangle<float> (d.capsuleWidth, d.capsuleHeight).withCentre (centre);
    juce::Path capsule;
    capsule.addRoundedRectangle (capsuleArea, 0.5f * d.capsuleWidth);

    if (light)
    {
        g.setGradientFill (radial (centre, d.glowRadius, { { 0.0f, light->withAlpha (0.55f) },
                                                          { 0.5f, light->withAlpha (0.18f) },
                                                          { 1.0f, light->withAlpha (0.0f) } }));
        g.fillEllipse (circle (centre, d.glowRadius));
        // The bright centre is 1.1 above the capsule's, and the radius of 6.82 just passes its
        // lower end, 6.6 away, so full colour is reached at the bottom.
        g.setGradientFill (radial (centre.translated (0.0f, -0.1f * d.capsuleHeight), 0.62f * d.capsuleHeight,
                                   { { 0.0f, light->interpolatedWith (juce::Colours::white, 0.8f) },
                                     { 0.45f, light->interpolatedWith (juce::Colours::white, 0.2f) },
                                     { 1.0f, *light } }));
        g.fillPath (capsule);
        g.setColour (light->darker (0.8f).withAlpha (0.7f));
    }
    else
    {
        g.setGradientFill (vertical (table::unlitGrey.brighter (0.15f), table::unlitGrey.darker (0.35f), capsuleArea));
        g.fillPath (capsule);
        g.setColour (table::shadow.withAlpha (0.55f));
    }
    g.strokePath (capsule, juce::PathStrokeType (0.7f));
}

//==============================================================================
// LED

struct LedLight
{
    Colour colour;
    float level;  // 0 unlit, 1 fully lit
    // Chooses between a glow and a drop shadow under the bezel. It is separate from level, since
    // led_neutral has a level of 0.6 and no glow.
    bool glows;
};

void paintLed (juce::Graphics& g, LedLight light)
{
    const auto& l = table::led;
    const juce::Point<float> centre (0.5f * (float) l.size, 0.5f * (float) l.size);

    if (light.glows)
    {
        g.setGradientFill (radial (centre, 0.5f * (float) l.size,
                                   { { 0.0f, light.colour.withAlpha (0.9f * light.level) },
                                     { 0.45f, light.colour.withAlpha (0.4f * light.level) },
                                     { 1.0f, light.colour.withAlpha (0.0f) } }));
        g.fillEllipse (circle (centre, 0.5f * (float) l.size));
    }
    else
    {
        circleShadow (g, centre.translated (0.0f, 1.0f), l.bezelRadius, l.bezelRadius + 2.5f, 0.55f);
    }

    const auto bezel = circle (centre, l.bezelRadius);
    g.setGradientFill (vertical (l.bezelTop, l.bezelBottom, bezel));
    g.fillEllipse (bezel);
    const auto recess = circle (centre, l.recessRadius);
    g.setGradientFill (vertical (l.recessTop, l.recessBottom, recess));
    g.fillEllipse (recess);

    // Darker and greyer as the light goes out.
    const auto base = light.colour.withMultipliedSaturation (0.6f + 0.4f * light.level)
                          .withMultipliedBrightness (0.22f + 0.78f * light.level);
    // base loses saturation and brightness with level: at 0 they are multiplied by 0.6 and 0.22,
    // at 0.5 by 0.8 and 0.61, at 1 they are unchanged. The same level sets how white the hot spot
    // is, from 0.1 up to 0.75.
    g.setGradientFill (radial (centre.translated (0.0f, -0.8f), l.lensRadius,
                               { { 0.0f, base.interpolatedWith (juce::Colours::white, 0.1f + 0.65f * light.level) },
                                 { 0.5f, base.interpolatedWith (juce::Colours::white, 0.15f * light.level) },
                                 { 1.0f, base.darker (0.5f) } }));
    g.fillEllipse (circle (centre, l.lensRadius));

    // Reflection of the room light, upper left.
    const auto glint = juce::Rectangle<float> (1.0f * l.lensRadius, 0.6f * l.lensRadius)
                           .withCentre (centre.translated (-0.3f * l.lensRadius, -0.5f * l.lensRadius));
    g.setGradientFill (radial (glint.getCentre(), 0.5f * glint.getWidth(),
                               { { 0.0f, juce::Colours::white.withAlpha (0.35f + 0.3f * light.level) },
                                 { 1.0f, juce::Colours::white.withAlpha (0.0f) } }));
    g.fillEllipse (glint);
}

//==============================================================================
// Waveform icons, drawn in a unit square (y down) and stretched to the picture.

juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    path.startNewSubPath (*points.begin());
    for (auto p = points.begin() + 1; p != points.end(); ++p)
        path.lineTo (*p);
    return path;
}

juce::Path sineShape()
{
    juce::Path path;
    constexpr int steps = 96;
    // Runs to steps inclusive, giving 97 points from x = 0 to x = 1. The count divides by four, so
    // the crest at i = 24 and the trough at i = 72 each get a point.
    for (int i = 0; i <= steps; ++i)
    {
        const float x = (float) i / steps;
        const juce::Point<float> p (x, 0.5f - 0.5f * std::sin (juce::MathConstants<float>::twoPi * x));
        i == 0 ? path.startNewSubPath (p) : path.lineTo (p);
    }
    return path;
}

juce::Path randomShape()
{
    juce::Path path;
    const auto& steps = table::waveforms.randomSteps;
    const float width = 1.0f / (float) steps.size();
    path.startNewSubPath (0.0f, steps.front());
    for (size_t i = 0; i < steps.size(); ++i)
    {
        // The first lineTo is the vertical jump to the new level, the second holds it for one
        // width. Step 1 goes from 0.55 to 0.1 at x = 0.143 and holds until 0.286. Step 0 needs no
        // jump, since the path starts at its level.
        if (i > 0)
            path.lineTo ((float) i * width, steps[i]);
        path.lineTo ((float) (i + 1) * width, steps[i]);
    }
    return path;
}

void paintWaveform (juce::Graphics& g, int width, int height, juce::Path line)
{
    const auto& w = table::waveforms;
    const float stroke = (float) width * w.strokeShare;
    const float glowRadius = stroke * w.glowShare;
    // Leaves room for half the stroke and the glow on every side. At 124 x 68 the stroke is 6.2
    // and the glow 5.58, so 8.68 goes from each edge and 106.64 x 50.64 remains.
    const auto area = juce::Rectangle<float> ((float) width, (float) height).reduced (0.5f * stroke + glowRadius);

    // The line is stretched before it is stroked. Stretching the finished outline would make the
    // stroke thicker one way than the other.
    line.applyTransform (juce::AffineTransform::scale (area.getWidth(), area.getHeight()).translated (area.getTopLeft()));
    juce::Path outline;
    juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, line);

    glow (g, outline, table::ink.withAlpha (0.45f), glowRadius);
    g.setGradientFill (vertical (table::ink, table::ink.darker (0.12f), area));
    g.fillPath (outline);
}

//==============================================================================
// Logo

// The quill of the logo, tip at the top and nib at the bottom of a unit length, its spine
// bowed to the right. Each vane is cut into pieces along its barbs, and the gap between
// the vanes shows the shaft; below the vanes the bare quill tapers to the nib.
class Quill
{
public:
    // Keeps a reference, not a copy, so the shape has to outlive the Quill. A temporary shape
    // works only within one expression, as in paintIcon.
    explicit Quill (const table::QuillShape& shapeToDraw) : q (shapeToDraw) {}

    juce::Path shape() const
    {
        juce::Path path;
        for (int side : { -1, 1 })
        {
            // Pairs of start and end along the spine, one pair for each piece. The left cuts give
            // 0..0.293, 0.307..0.493 and 0.507..0.74; the count is even, so the loop below steps
            // by two.
            std::vector<float> ends { 0.0f };
            for (float cut : side < 0 ? q.leftCuts : q.rightCuts)
                ends.insert (ends.end(), { cut - 0.5f * q.cutGap, cut + 0.5f * q.cutGap });
            ends.push_back (q.vaneEnd);
            for (size_t i = 0; i + 1 < ends.size(); i += 2)
                addVanePiece (path, ends[i], ends[i + 1], side);
        }
        addBareQuill (path);
        return path;
    }

private:
    static constexpr int samples = 24;
    const table::QuillShape& q;

    juce::Point<float> spine (float t) const { return { q.bow * 4.0f * t * (1.0f - t), t }; }

    // Unit vector to the right of the spine at t.
    juce::Point<float> across (float t) const
    {
        // dx/dt of the spine. Its direction is (slope, 1), so (1, -slope) stands at a right angle
        // to it; the division makes the length 1.
        const float slope = q.bow * 4.0f * (1.0f - 2.0f * t);
        return juce::Point<float> (1.0f, -slope) / std::hypot (1.0f, slope);
    }

    // Width of a vane at t: nothing at the tip and where the bare quill begins.
    float vaneWidth (float t, int side) const
    {
        const float u = t / q.vaneEnd;
        // Also keeps pow away from a sine that rounding has pushed just below zero at u = 1, which
        // would yield NaN.
        if (u <= 0.0f || u >= 1.0f)
            return 0.0f;
        const float widest = side < 0 ? q.leftWidth : q.rightWidth;
        // The inner power moves the widest point towards the tip: the sine peaks where u ^ 0.75 =
        // 0.5, at u = 0.397 or t = 0.29. The outer power makes the vane fuller.
        return widest * std::pow (std::sin (juce::MathConstants<float>::pi * std::pow (u, 0.75f)), 0.7f);
    }

    juce::Point<float> besideSpine (float t, float offset) const { return spine (t) + across (t) * offset; }

    // The part of a vane between two barbs that leave the spine at t0 and t1; a barb
    // reaches the vane's edge barbSlant nearer the tip.
    void addVanePiece (juce::Path& path, float t0, float t1, int side) const
    {
        // The outline goes down the inner edge from t0 to t1 and back up the outer edge, so that
        // closing the path draws the barb at t0.
        const float inner = (float) side * q.shaftGap;
        path.startNewSubPath (besideSpine (t0, inner));
        for (int i = 1; i <= samples; ++i)
            path.lineTo (besideSpine (juce::jmap ((float) i / samples, t0, t1), inner));
        for (int i = samples; i >= 0; --i)
        {
            // The clamp keeps the outer edge from passing the tip. In the piece that starts at 0,
            // every sample up to 0.07 lands on t = 0, where the width is 0, so the edge starts at
            // a point.
            const float t = juce::jmax (0.0f, juce::jmap ((float) i / samples, t0, t1) - q.barbSlant);
            path.lineTo (besideSpine (t, inner + (float) side * vaneWidth (t, side)));
        }
        path.closeSubPath();
    }

    void addBareQuill (juce::Path& path) const
    {
        // Needs vaneEnd below 1. The value is 0.014 at 0.74, 0.0092 at 0.87 and 0 at the nib.
        auto halfWidth = [this] (float t) { return q.quillWidth * std::pow ((1.0f - t) / (1.0f - q.vaneEnd), 0.6f); };
        path.startNewSubPath (besideSpine (q.vaneEnd, halfWidth (q.vaneEnd)));
        for (int i = 1; i <= samples; ++i)
        {
            const float t = juce::jmap ((float) i / samples, q.vaneEnd, 1.0f);
            path.lineTo (besideSpine (t, halfWidth (t)));
        }
        for (int i = samples - 1; i >= 0; --i)
        {
            const float t = juce::jmap ((float) i / samples, q.vaneEnd, 1.0f);
            path.lineTo (besideSpine (t, -halfWidth (t)));
        }
        path.closeSubPath();
    }
};

// Null when the file cannot be read; main checks this before anything is painted.
juce::Typeface::Ptr loadLogoTypeface()
{
    juce::MemoryBlock data;
    if (! juce::File (QUILLFEN_LOGO_FONT).loadFileAsData (data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

void paintLogo (juce::Graphics& g, juce::Typeface::Ptr typeface)
{
    const auto& l = table::logo;
    juce::Font font (typeface);
    font.setHeight (100.0f);
    font.setExtraKerningFactor (l.kerning);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, l.text, 0.0f, 0.0f);
    juce::Path text;
    glyphs.createPath (text);

    // Scale so the letters without the Q's tail stand textHeight tall.
    const float capHeight = font.getAscent() * 0.711f;  // Roboto's cap height over its ascent
    const float scale = l.textHeight / capHeight;
    text.applyTransform (juce::AffineTransform::scale (scale));

    auto feather = Quill (l.quill).shape();
    // Tilted before it is measured, so that featherHeightShare applies to the height as it
    // appears: 0.84 * 100 = 84 after the tilt. Scaling to that height first would leave another
    // height after the turn.
    feather.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (l.featherTiltDegrees)));
    feather.applyTransform (juce::AffineTransform::scale (l.featherHeightShare * (float) l.height
                                                          / feather.getBounds().getHeight()));

    const float groupWidth = feather.getBounds().getWidth() + l.gap + text.getBounds().getWidth();
    const float left = 0.5f * ((float) l.width - groupWidth);
    // Centres the capitals alone: 0.5 * (100 + 62) = 81, which puts them between 19 and 81, and
    // the Q's tail hangs below.
    const float baseline = 0.5f * ((float) l.height + l.textHeight);
    // Subtracting the bounds' own x removes the side bearing, so the gap is measured to the
    // visible edge of the first letter.
    text.applyTransform (juce::AffineTransform::translation (left + feather.getBounds().getWidth() + l.gap
                                                                 - text.getBounds().getX(), baseline));
    const auto fb = feather.getBounds();
    feather.applyTransform (juce::AffineTransform::translation (left - fb.getX(),
                                                                0.5f * (float) l.height - fb.getCentreY()));

    // Both shadows are drawn before either fill, so the feather's shadow cannot darken the
    // letters.
    juce::DropShadow (table::shadow.withAlpha (0.45f), 3, { 0, 2 }).drawForPath (g, text);
    juce::DropShadow (table::shadow.withAlpha (0.45f), 3, { 0, 2 }).drawForPath (g, feather);

    g.setGradientFill (vertical (table::featherTip, table::featherBase, feather.getBounds()));
    g.fillPath (feather);
    g.setGradientFill (vertical (l.textTop, l.textBottom, text.getBounds()));
    g.fillPath (text);
}

//==============================================================================
// Application icon

// The logo's quill as it reads at `size` pixels: gaps and quill of at least the minimum
// width, and no cuts or shaft where they would only blur.
table::QuillShape iconQuill (int size)
{
    const auto& i = table::icon;
    auto quill = table::logo.quill;
    // One pixel expressed in feather lengths: 1 / 32 = 0.031 at 32 pixels, 0.0039 at 256.
    const float minimumLine = i.minimumLinePixels / (i.featherLengthShare * (float) size);
    // Half the minimum is enough here and for quillWidth, since both count from the spine to one
    // side. At 32 pixels 0.009 grows to 0.0156, a full gap of one pixel; at 64 the logo's 0.009
    // already exceeds 0.0078 and stays.
    quill.shaftGap = size < i.shaftFrom ? 0.0f : juce::jmax (quill.shaftGap, 0.5f * minimumLine);
    quill.cutGap = juce::jmax (quill.cutGap, minimumLine);
    quill.quillWidth = juce::jmax (quill.quillWidth, 0.5f * minimumLine);
    if (size < i.cutsFrom)
    {
        quill.leftCuts.clear();
        quill.rightCuts.clear();
    }
    return quill;
}

void paintIcon (juce::Graphics& g, int size)
{
    const auto& i = table::icon;
    const float side = (float) size;
    const auto square = juce::Rectangle<float> (side, side).reduced (i.margin * side);
    g.setColour (i.background);
    g.fillRoundedRectangle (square, i.cornerShare * side);

    auto feather = Quill (iconQuill (size)).shape();
    feather.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (i.featherTiltDegrees))
                                .scaled (i.featherLengthShare * side));
    const auto fb = feather.getBounds();
    feather.applyTransform (juce::AffineTransform::translation (square.getCentre() - fb.getCentre()));

    // The shadow's numbers come from whole-number division: 48 gives blur 1 and no drop, 64 gives
    // 2 and 1, 256 gives 8 and 4.
    if (size >= i.shadowFrom)
        juce::DropShadow (table::shadow.withAlpha (0.45f), size / 32, { 0, size / 64 }).drawForPath (g, feather);
    g.setGradientFill (vertical (table::featherTip, table::featherBase, feather.getBounds()));
    g.fillPath (feather);
}

//==============================================================================
// Output

struct Picture
{
    // Path below the output folder, without the extension, which main appends.
    juce::String name;
    int width, height;
    std::function<void (juce::Graphics&)> paint;
};

// Averages each factor x factor block; premultiplied pixels average correctly.
juce::Image shrink (const juce::Image& big, int factor)
{
    // The big image's sides must be multiples of factor, as render makes them, or the division
    // would drop the last rows and columns.
    juce::Image small (juce::Image::ARGB, big.getWidth() / factor, big.getHeight() / factor, true,
                       juce::SoftwareImageType());
    const juce::Image::BitmapData in (big, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (small, juce::Image::BitmapData::writeOnly);
    const int count = factor * factor;

    for (int y = 0; y < small.getHeight(); ++y)
        for (int x = 0; x < small.getWidth(); ++x)
        {
            int sum[4] = {};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                {
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (x * factor + dx, y * factor + dy));
                    sum[0] += p->getAlpha();
                    sum[1] += p->getRed();
                    sum[2] += p->getGreen();
                    sum[3] += p->getBlue();
                }
            auto* q = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
            // Adding half the count rounds to the nearest. With 8 of 16 samples opaque white and
            // the rest clear, each sum is 2040 and (2040 + 8) / 16 = 128: half-transparent white,
            // with no dark fringe.
            q->setARGB ((juce::uint8) ((sum[0] + count / 2) / count), (juce::uint8) ((sum[1] + count / 2) / count),
                        (juce::uint8) ((sum[2] + count / 2) / count), (juce::uint8) ((sum[3] + count / 2) / count));
        }
    return small;
}

juce::Image render (const Picture& picture)
{
    const int factor = table::oversampling;
    juce::Image big (juce::Image::ARGB, picture.width * factor, picture.height * factor, true,
                     juce::SoftwareImageType());
    {
        // Lives in its own scope so that drawing has ended before shrink reads the pixels.
        juce::Graphics g (big);
        // Lets the painters work in final pixels: a knob of 168 is drawn across 672.
        g.addTransform (juce::AffineTransform::scale ((float) factor));
        picture.paint (g);
    }
    return shrink (big, factor);
}

juce::Path squareShape() { return polyline ({ { 0, 1 }, { 0, 0 }, { 0.5f, 0 }, { 0.5f, 1 }, { 1, 1 }, { 1, 0 } }); }
juce::Path sawDownShape() { return polyline ({ { 0, 1 }, { 0, 0 }, { 0.5f, 1 }, { 0.5f, 0 }, { 1, 1 } }); }
juce::Path sawUpShape() { return polyline ({ { 0, 1 }, { 0.5f, 0 }, { 0.5f, 1 }, { 1, 0 }, { 1, 1 } }); }
juce::Path triangleShape() { return polyline ({ { 0, 0.5f }, { 0.25f, 0 }, { 0.75f, 1 }, { 1, 0.5f } }); }
juce::Path pulseShape() { return polyline ({ { 0, 1 }, { 0.42f, 1 }, { 0.42f, 0 }, { 0.58f, 0 }, { 0.58f, 1 }, { 1, 1 } }); }

std::vector<Picture> allPictures (juce::Typeface::Ptr logoTypeface)
{
    using namespace table;
    // Only collects names, sizes and closures; nothing is painted until render. With the table as
    // it stands the list has 147 interface pictures and 6 icons.
    std::vector<Picture> pictures;

    for (const auto& [label, side] : { std::pair ("large", knob.largeSize), std::pair ("small", knob.smallSize) })
        for (int frame = 0; frame < knob.frames; ++frame)
        {
            // Maps frame 0 to -1, frame 27 to 0 and frame 54 to 1. frames must be at least 2, or
            // the divisor is 0.
            const float turn = -1.0f + 2.0f * (float) frame / (float) (knob.frames - 1);
            const float angle = juce::degreesToRadians (knob.sweepDegrees * turn);
            // A plain copy, because a structured binding cannot be captured by a lambda before
            // C++20. colour does the same for hue further down.
            const int size = side;
            pictures.push_back ({ juce::String ("knob_") + label + "_" + juce::String (frame).paddedLeft ('0', 2),
                                  size, size, [size, angle] (juce::Graphics& g) { paintKnob (g, (float) size, angle); } });
        }

    pictures.push_back ({ "toggle_off", toggle.size, toggle.size, [] (juce::Graphics& g) { paintToggle (g, {}); } });
    for (const auto& [look, hue] : { std::pair ("plain", amber), std::pair ("cyan", cyan), std::pair ("red", red),
                                     std::pair ("magenta", magenta), std::pair ("purple", purple), std::pair ("green", green) })
    {
        const Colour colour = hue;
        pictures.push_back ({ juce::String ("toggle_on_") + look, toggle.size, toggle.size,
                              [colour] (juce::Graphics& g) { paintToggle (g, colour); } });
    }

    // The cyan look's lit dot is the negative one.
    const std::pair<const char*, std::optional<Colour>> dots[] {
        { "dot_lit_plain", amber }, { "dot_negative", cyan }, { "dot_unlit", std::nullopt }, { "dot_lit_red", red },
        { "dot_lit_magenta", magenta }, { "dot_lit_purple", purple }, { "dot_lit_green", green } };
    for (const auto& entry : dots)
    {
        // Copied out so that the closure does not refer to the local array, which is gone when it
        // runs.
        const auto colour = entry.second;
        pictures.push_back ({ entry.first, dot.width, dot.height, [colour] (juce::Graphics& g) { paintDot (g, colour); } });
    }

    // Colours 3..7 (the effects') share one unlit and one half-lit picture.
    const std::pair<const char*, LedLight> leds[] {
        { "led_white_lit", { white, 1.0f, true } },      { "led_white_unlit", { white, 0.0f, false } },
        { "led_red_lit", { red, 1.0f, true } },          { "led_red_unlit", { red, 0.0f, false } },
        { "led_yellow_lit", { yellow, 1.0f, true } },    { "led_yellow_half", { yellow, 0.5f, true } },
        { "led_yellow_unlit", { yellow, 0.0f, false } }, { "led_amber_lit", { amber, 1.0f, true } },
        { "led_cyan_lit", { cyan, 1.0f, true } },        { "led_purple_lit", { purple, 1.0f, true } },
        { "led_magenta_lit", { magenta, 1.0f, true } },  { "led_green_lit", { green, 1.0f, true } },
        { "led_effect_half", { white, 0.5f, true } },    { "led_effect_unlit", { neutralGrey, 0.0f, false } },
        { "led_neutral", { neutralGrey, 0.6f, false } } };
    for (const auto& entry : leds)
    {
        const auto light = entry.second;
        pictures.push_back ({ entry.first, led.size, led.size, [light] (juce::Graphics& g) { paintLed (g, light); } });
    }

    const std::tuple<const char*, juce::Point<int>, juce::Path (*)()> icons[] {
        { "wave_sine", waveforms.sine, sineShape },           { "wave_square", waveforms.square, squareShape },
        { "wave_saw_down", waveforms.sawDown, sawDownShape }, { "wave_saw_up", waveforms.sawUp, sawUpShape },
        { "wave_triangle", waveforms.triangle, triangleShape }, { "wave_random", waveforms.random, randomShape },
        { "wave_pulse", waveforms.pulse, pulseShape } };
    for (const auto& entry : icons)
    {
        const auto size = std::get<1> (entry);
        const auto shape = std::get<2> (entry);
        pictures.push_back ({ std::get<0> (entry), size.x, size.y,
                              [size, shape] (juce::Graphics& g) { paintWaveform (g, size.x, size.y, shape()); } });
    }

    pictures.push_back ({ "logo", logo.width, logo.height, [logoTypeface] (juce::Graphics& g) { paintLogo (g, logoTypeface); } });

    // Has to run before the icons are added, since their names already carry a folder of their
    // own.
    for (auto& picture : pictures)
        picture.name = "images/" + picture.name;
    for (const int size : icon.sizes)
    {
        const auto name = juce::String ("icons/") + juce::String (size) + "x" + juce::String (size) + "/quillfen";
        pictures.push_back ({ name, size, size, [size] (juce::Graphics& g) { paintIcon (g, size); } });
    }
    return pictures;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    // Exit codes: 2 for wrong usage, 1 for an unreadable font or a failed write, 0 when all
    // pictures are written.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: quillfen-make-pictures <resources folder>\n");
        return 2;
    }

    const auto typeface = loadLogoTypeface();
    if (typeface == nullptr)
    {
        std::fprintf (stderr, "cannot read the logo font %s\n", QUILLFEN_LOGO_FONT);
        return 1;
    }

    // A relative argument is taken from the working directory; an absolute one is used as it is.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto pictures = allPictures (typeface);
    for (const auto& picture : pictures)
    {
        const auto file = folder.getChildFile (picture.name + ".png");
        // Stops at the first failure, leaving the pictures already written. The folder is created
        // first, and if that fails the picture is not rendered at all.
        if (! file.getParentDirectory().createDirectory() || ! writePng (render (picture), file))
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    std::printf ("wrote %d pictures to %s\n", (int) pictures.size(), folder.getFullPathName().toRawUTF8());
    return 0;
}
