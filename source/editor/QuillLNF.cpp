/*
 * Draws the editor's controls from shared pictures and one typeface. The constructor loads the
 * pictures, fonts and default colours; the drawing methods then choose among them by a control's
 * state, size and component name. Combo boxes use one set of geometry helpers for drawing,
 * measuring and placing text, so these agree with each other. Rotary sliders take their dot states
 * from ringDots(), and linear sliders that are an ImgSlider go to drawImageStrip(). The variants
 * run the plain constructor first and then replace two pictures.
 */
#include "editor/QuillLNF.h"

#include "editor/ImgSlider.h"

#include <algorithm>

namespace
{
constexpr float firstDotAngle = -2.5132742f; // -144 degrees: the lower left
// 27 dots have 26 steps between them: 26 * 0.19332878 is 5.0265 radians, or 288 degrees, which
// puts the last dot at +144 degrees. A change to numRingDots needs a new step.
constexpr float dotAngleStep = 0.19332878f;

juce::Font robotoAt (float height)
{
    return juce::Font (EditorAssets::getRobotoMediumTypeface()).withHeight (height);
}

// Every text a box can show: its items, those of its sub-menus, and its text for no selection.
juce::StringArray itemTexts (juce::ComboBox& box)
{
    juce::StringArray texts { box.getTextWhenNothingSelected() };
    // The iterator descends into sub-menus. An entry that merely opens one is skipped, as it
    // cannot be the box's selected text.
    for (juce::PopupMenu::MenuItemIterator items (*box.getRootMenu(), true); items.next();)
        if (const auto& item = items.getItem(); ! item.isSeparator && item.subMenu == nullptr)
            texts.add (item.text);
    return texts;
}

// The box's arrow, at its right end, and its label, the rest.
juce::Rectangle<int> comboBoxArrowZone (int width, int height)
{
    // Three quarters of the height, kept within 8 to 16. A box of 100 by 20 gets an arrow 15 wide
    // starting at x = 81, with 4 pixels free at its right.
    const int arrowWidth = juce::jlimit (8, 16, height * 3 / 4);
    return { width - arrowWidth - 4, 0, arrowWidth, height };
}

juce::Rectangle<int> comboBoxTextArea (const juce::ComboBox& box)
{
    // Ends where the arrow zone starts: in the box of 100 by 20 it runs from x = 1 for 80 pixels,
    // up to 81.
    return { 1, 1, comboBoxArrowZone (box.getWidth(), box.getHeight()).getX() - 1, box.getHeight() - 2 };
}

// Top, left, bottom, right. It is used both to measure the room and to lay out the label; if the
// two differed, text that was measured to fit could be cut off.
const juce::BorderSize<int> comboBoxTextBorder (1, 4, 1, 2);

void drawWhole (juce::Graphics& g, const juce::Image& image, int x, int y, int width, int height)
{
    if (image.isValid())
        g.drawImage (image, x, y, width, height, 0, 0, image.getWidth(), image.getHeight());
}
} // namespace

QuillLNF::QuillLNF()
    : buttonFont (robotoAt (17.0f)),
      sliderTextFont (robotoAt (14.0f)),
      toggleOnImage (EditorAssets::toggleOn (EditorAssets::Look::plain)),
      toggleOffImage (EditorAssets::toggleOff()),
      knobFramesLarge (EditorAssets::knobFrames (true)),
      knobFramesSmall (EditorAssets::knobFrames (false)),
      dotLitImage (EditorAssets::dotLit (EditorAssets::Look::plain)),
      dotNegativeImage (EditorAssets::dotNegative()),
      dotUnlitImage (EditorAssets::dotUnlit())
{
    const auto white = [] (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); };
    setColour (juce::Slider::textBoxTextColourId, white (0xbf));
    setColour (juce::Label::textColourId, white (0xbf));
    setColour (juce::TextButton::textColourOffId, white (0x99));
    setColour (juce::TextButton::textColourOnId, white (0xf2));
    setColour (juce::ComboBox::textColourId, white (0xbf));
    setColour (juce::ComboBox::backgroundColourId, white (0x00));
    setColour (juce::ComboBox::outlineColourId, white (0xbf));
}

juce::Font QuillLNF::getTextButtonFont (juce::TextButton&, int)
{
    return buttonFont;
}

// Keeps the height the label was given and replaces only the typeface, so a size set by
// positionComboBoxText() survives.
juce::Font QuillLNF::getLabelFont (juce::Label& label)
{
    return robotoAt (label.getFont().getHeight());
}

void QuillLNF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    // Moved in by half the line's thickness, so that the one-pixel outline lies wholly inside the
    // bounds.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);

    const auto arrow = comboBoxArrowZone (width, height).toFloat().reduced (1.0f, 0.0f);
    juce::Path path;
    path.startNewSubPath (arrow.getX(), arrow.getCentreY() - arrow.getWidth() * 0.2f);
    path.lineTo (arrow.getCentreX(), arrow.getCentreY() + arrow.getWidth() * 0.2f);
    path.lineTo (arrow.getRight(), arrow.getCentreY() - arrow.getWidth() * 0.2f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (path, juce::PathStrokeType (juce::jmin (2.0f, (float) height / 12.0f)));
}

juce::Font QuillLNF::getComboBoxFont (juce::ComboBox& box)
{
    auto font = robotoAt (LookAndFeel_V4::getComboBoxFont (box).getHeight());
    // A box of 100 by 20 leaves 80 - 4 - 2 = 74 pixels. The widest of the possible texts is
    // measured, not the selected one, so the font does not change size with the selection.
    const auto room = (float) comboBoxTextBorder.subtractedFrom (comboBoxTextArea (box)).getWidth();
    float widest = 0.0f;
    for (const auto& text : itemTexts (box))
        widest = std::max (widest, font.getStringWidthFloat (text));
    // Text may be squeezed to 0.7 of its width before the font shrinks. With 74 pixels of room and
    // a widest text of 150, 105 are still needed, so a height of 15 becomes 15 * 0.97 * 74 / 105,
    // about 10.3. Without room the height is left alone, which keeps it from reaching zero or
    // below.
    if (room > 0.0f && widest * comboBoxSqueeze > room)
        font.setHeight (font.getHeight() * 0.97f * room / (widest * comboBoxSqueeze)); // a margin for rounding
    return font;
}

void QuillLNF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (comboBoxTextArea (box));
    label.setBorderSize (comboBoxTextBorder);
    // Must be the same factor that getComboBoxFont() counts on, or the label would shorten text
    // that was reckoned to fit.
    label.setMinimumHorizontalScale (comboBoxSqueeze);
    label.setFont (getComboBoxFont (box));
}

juce::Label* QuillLNF::createSliderTextBox (juce::Slider& slider)
{
    // The slider that asked for the box takes ownership of it.
    auto* box = new juce::Label();
    box->setFont (sliderTextFont);
    box->setJustificationType (juce::Justification::centred);
    box->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    const auto text = slider.findColour (juce::Slider::textBoxTextColourId);
    box->setColour (juce::Label::textColourId, text);
    // The label passes this on to the text editor it opens while a value is typed.
    box->setColour (juce::TextEditor::textColourId, text);
    box->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    return box;
}

//==============================================================================
juce::Colour QuillLNF::pressedOutlineColour (const juce::String& buttonName) noexcept
{
    // The values are ARGB; the leading 0x99 makes each outline 60 percent opaque.
    static const std::pair<const char*, juce::uint32> colours[] {
        { "purple", 0x99f000b4 }, { "green", 0x9900c800 }, { "blue", 0x994646fa }, { "yellow", 0x99c8c800 },
        { "cyan", 0x9900c8c8 }, { "magenta", 0x99e600e6 }, { "blue_green", 0x9900aafa },
    };
    for (const auto& [name, argb] : colours)
        if (buttonName == name)
            return juce::Colour (argb);
    // Red serves any name that is not in the table, an empty one included.
    return juce::Colour (0x99ff0000);
}

void QuillLNF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    // A held button shows the on-picture at once, before its toggle state has changed.
    const auto& image = button.getToggleState() || down ? toggleOnImage : toggleOffImage;
    const int width = button.getWidth(), height = button.getHeight();

    // A picture that is not square is stretched over the whole button. A square one stays square
    // and is centred: in a button of 50 by 30 it is drawn 30 by 30 at x = 10.
    if (image.isValid() && image.getWidth() != image.getHeight())
    {
        drawWhole (g, image, 0, 0, width, height);
    }
    else if (image.isValid())
    {
        const int side = std::min (width, height);
        g.drawImage (image, (width - side) / 2, (height - side) / 2, side, side, 0, 0, image.getWidth(), image.getWidth());
    }

    // Only a momentary button shows that it is held.
    if (down && ! button.getClickingTogglesState())
    {
        g.setColour (pressedOutlineColour (button.getName()));
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 2.0f);
    }
}

//==============================================================================
std::array<QuillLNF::Dot, QuillLNF::numRingDots> QuillLNF::ringDots (const juce::String& sliderName, float p) noexcept
{
    std::array<Dot, numRingDots> dots;
    dots.fill (Dot::unlit);
    // Rounded down, so a dot lights only once its whole share is reached: 0.5 gives 13 of 27. The
    // clamp keeps the fills below inside the array if p leaves 0 to 1.
    const int reached = std::clamp ((int) (p * (float) numRingDots), 0, numRingDots);
    constexpr int middle = numRingDots / 2;

    if (sliderName == "right_is_zero_slider")
    {
        // Counts from the right end: p = 0 lights the whole ring, 0.5 lights dots 13 to 26, and 1
        // lights none.
        std::fill (dots.begin() + reached, dots.end(), Dot::lit);
    }
    else if (sliderName == "mid_is_zero_slider")
    {
        // The middle dot is always lit: negative below the middle, lit from it up.
        if (p >= 0.5f)
        {
            // At 0.75, 0.25 * 27 = 6.75 gives n = 6 and lights dots 13 to 19. The extra 1 in the
            // fill takes in the middle dot itself, so exactly 0.5 lights that one alone.
            const int n = std::min ((int) ((p - 0.5f) * (float) numRingDots), middle);
            std::fill (dots.begin() + middle, dots.begin() + middle + n + 1, Dot::lit);
        }
        else
        {
            // The mirror image: at p = 0, n is 13 and dots 0 to 13 are negative.
            const int n = std::min ((int) ((0.5f - p) * (float) numRingDots), middle);
            std::fill (dots.begin() + middle - n, dots.begin() + middle + 1, Dot::negative);
        }
    }
    else
    {
        std::fill (dots.begin(), dots.begin() + reached, Dot::lit);
    }
    return dots;
}

void QuillLNF::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float p, float, float,
                                 juce::Slider& slider)
{
    // Restores the opacity set for a disabled slider, which applies to the knob and its dots
    // alike.
    const juce::Graphics::ScopedSaveState saved (g);
    if (! slider.isEnabled()) // false also when a parent is disabled
        g.setOpacity (0.6f);

    // Dot sizes and the gap are given for scale 1. The scale drops at the threshold rather than
    // gliding: 82 pixels give 1, 81 give 0.75.
    const float scale = width > 81 ? 1.0f : (float) width / 108.0f;
    const int gapAbove = (int) (12.0f * scale + 0.5f);
    const auto& frames = width < 90 ? knobFramesSmall : knobFramesLarge;
    // The middle position gives 54 * 0.5 = 27, the centre frame of 55. Only p = 1 reaches the last
    // frame.
    const int frame = std::clamp ((int) ((float) (numKnobFrames - 1) * p), 0, numKnobFrames - 1);
    // The knob is a square below the gap that leaves room for the dots: 100 by 112 at scale 1 has
    // a gap of 12 and a side of 100.
    const int side = std::min (height - gapAbove, width);
    drawWhole (g, frames[(size_t) frame], (width - side) / 2, gapAbove, side, side);

    // The size of this picture sets the scale for the ring, so without it no dots can be placed.
    if (! dotLitImage.isValid())
        return;

    const int dotWidth = (int) (11.0f * scale + 0.5f), dotHeight = (int) (18.0f * scale + 0.5f);
    const float centreX = (float) width / 2.0f, centreY = (float) gapAbove + (float) side / 2.0f;
    // Scales a dot and puts it upright at the top, centred above the knob with its upper edge at y
    // = 0. The loop turns this one placement about the knob's centre. The scale comes from the lit
    // picture, so the other two dot pictures must have the same pixel size.
    const auto placement = juce::AffineTransform::scale ((float) dotWidth / (float) dotLitImage.getWidth(),
                                                         (float) dotHeight / (float) dotLitImage.getHeight())
                               .translated (centreX - (float) dotWidth / 2.0f, 0.0f);

    const auto dots = ringDots (slider.getName(), p);
    float angle = firstDotAngle;
    for (const auto dot : dots)
    {
        const auto& image = dot == Dot::lit ? dotLitImage : dot == Dot::negative ? dotNegativeImage : dotUnlitImage;
        if (image.isValid() && ! g.isClipEmpty())
            g.drawImageTransformed (image, placement.rotated (angle, centreX, centreY));
        // Advances even when a picture was skipped, so the remaining dots keep their places.
        angle += dotAngleStep;
    }
}

//==============================================================================
void QuillLNF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                 float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                 juce::Slider& slider)
{
    if (const auto* strip = dynamic_cast<const ImgSlider*> (&slider))
        drawImageStrip (g, x, y, width, height, *strip);
    else
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void QuillLNF::drawImageStrip (juce::Graphics& g, int x, int y, int width, int height, const ImgSlider& strip)
{
    g.fillAll (juce::Colour (0xff0a0a0a));
    g.setColour (juce::Colour (0xb2ffffff));
    g.drawRect (x, y, width, height, 1);

    const auto& images = strip.getImages();
    // Also keeps the division below from dividing by zero.
    if (images.empty())
        return;

    const int cellWidth = width / (int) images.size();
    for (size_t i = 0; i < images.size(); ++i)
    {
        const auto& image = images[i];
        if (! image.isValid())
            continue;
        // Follows the picture's proportions at full cell width, but never exceeds the strip's
        // height.
        const int drawnHeight = std::min (image.getHeight() * cellWidth / image.getWidth(), height);
        drawWhole (g, image, x + (int) i * cellWidth, y + (height - drawnHeight) / 2, cellWidth - 2, drawnHeight);
    }

    // Everything outside the cell-wide window around the value is darkened.
    const int centre = (int) ((float) width * (float) strip.getValue());
    // The window is centred on the value and does not snap to a cell. With a width of 400 and
    // eight pictures, 0.5 gives 175 to 225. Near the ends it is pushed back inside at full width:
    // value 0 gives 0 to 50, value 1 gives 349 to 399.
    int left = centre - cellWidth / 2, right = centre + cellWidth / 2;
    if (left < 0)
    {
        left = 0;
        right = cellWidth;
    }
    if (right >= width)
    {
        left = width - 1 - cellWidth;
        right = width - 1;
    }
    g.setColour (juce::Colour (0x99000000));
    g.fillRect (x + 1, y + 1, left, height - 2);
    // The check above holds right to width - 1 at most, so this width can be zero but not
    // negative.
    g.fillRect (x + right, y + 1, width - 1 - right, height - 2);
}

//==============================================================================
ForcePopupsInParentWindow::ForcePopupsInParentWindow (EditorAssets::Look look)
{
    // The base constructor has already loaded the plain look; only these two pictures are
    // replaced.
    toggleOnImage = EditorAssets::toggleOn (look);
    dotLitImage = EditorAssets::dotLit (look);
}

juce::Component* ForcePopupsInParentWindow::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // Null if the options name no parent; the menu then opens as a desktop window of its own.
    return options.getParentComponent();
}
