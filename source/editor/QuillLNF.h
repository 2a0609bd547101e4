#pragma once

#include "editor/EditorAssets.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

class ImgSlider;

// The look of every control: knobs from pre-rendered frames inside a ring of 27 dots,
// toggles as pictures, the waveform strips, and the embedded typeface for labels,
// text buttons and slider text boxes. Colour variants differ only in the toggle's
// on-picture and the lit dot.
class QuillLNF : public juce::LookAndFeel_V4
{
public:
    static constexpr int numKnobFrames = 55;
    static constexpr int numRingDots = 27;

    QuillLNF();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    // A box's text is drawn whole: beside an arrow that takes no more room than it
    // needs, squeezed a little, and in a smaller font where the box's longest item would
    // not fit even so.
    void drawComboBox (juce::Graphics&, int width, int height, bool down, int, int, int, int, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    static constexpr float comboBoxSqueeze = 0.7f;

    // Which picture each ring dot shows for a knob at proportional position p, by the
    // knob's style (its component name).
    enum class Dot { unlit, lit, negative };
    static std::array<Dot, numRingDots> ringDots (const juce::String& sliderName, float p) noexcept;
    // The outline colour of a pressed momentary toggle, by its component name.
    static juce::Colour pressedOutlineColour (const juce::String& buttonName) noexcept;

    juce::Font buttonFont, sliderTextFont;
    juce::Image toggleOnImage, toggleOffImage;
    std::array<juce::Image, numKnobFrames> knobFramesLarge, knobFramesSmall;
    juce::Image dotLitImage, dotNegativeImage, dotUnlitImage;

private:
    void drawImageStrip (juce::Graphics&, int x, int y, int width, int height, const ImgSlider&);
};

// Pop-up menus open inside the component their options name, so that they stay in
// the plug-in's window.
class ForcePopupsInParentWindow : public QuillLNF
{
public:
    ForcePopupsInParentWindow() = default;

    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

protected:
    // A colour variant: the look's toggle on-picture and lit dot.
    explicit ForcePopupsInParentWindow (EditorAssets::Look look);
};

struct QuillLNF_Cyan : ForcePopupsInParentWindow { QuillLNF_Cyan() : ForcePopupsInParentWindow (EditorAssets::Look::cyan) {} };
struct QuillLNF_Red : ForcePopupsInParentWindow { QuillLNF_Red() : ForcePopupsInParentWindow (EditorAssets::Look::red) {} };
struct QuillLNF_Magenta : ForcePopupsInParentWindow { QuillLNF_Magenta() : ForcePopupsInParentWindow (EditorAssets::Look::magenta) {} };
struct QuillLNF_Purple : ForcePopupsInParentWindow { QuillLNF_Purple() : ForcePopupsInParentWindow (EditorAssets::Look::purple) {} };
struct QuillLNF_Green : ForcePopupsInParentWindow { QuillLNF_Green() : ForcePopupsInParentWindow (EditorAssets::Look::green) {} };
