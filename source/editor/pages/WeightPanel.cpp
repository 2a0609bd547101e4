#include "editor/pages/WeightPanel.h"

#include "core/PluginProcessor.h"

#include <cmath>

namespace
{
constexpr int pageWidth = 700, pageHeight = 360;
// Below this a weight is shown as the floor: it is under -144 dB.
constexpr float smallestShownWeight = 6.4e-8f;

// The knobs sit in two rows of eight; the number labels under them keep their own
// column positions, which differ between the rows in the fifth and sixth column.
constexpr int knobRowY[] { 64, 208 }, numberRowY[] { 168, 320 };
constexpr int numberX[2][8] { { 40, 120, 208, 296, 376, 464, 552, 640 }, { 40, 120, 208, 296, 384, 472, 552, 640 } };
constexpr int knobLeft = 14, knobPitch = 86, knobWidth = 72, knobHeight = 84, numberWidth = 32, numberHeight = 16;

juce::Font labelFont()
{
    return juce::Font (16.0f, juce::Font::plain).withTypefaceStyle ("Regular");
}
} // namespace

WeightPanel::WeightPanel (QuillfenAudioProcessor& p) : processor (p)
{
    title.setFont (labelFont());
    title.setJustificationType (juce::Justification::centredLeft);
    title.setEditable (false, false, false);
    addAndMakeVisible (title);

    for (int i = 0; i < numChannels; ++i)
    {
        auto& knob = weightSliders[(size_t) i];
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setRange (floorDb, 0.0, 0.1);
        // A skew above 1 gives the loud end most of the travel: the middle of the knob's travel is
        // about -23 dB rather than -72.
        knob.setSkewFactor (4.0, false);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 14);
        knob.addListener (this);
        addAndMakeVisible (knob);

        auto& number = numberLabels[(size_t) i];
        number.setText (juce::String (i + 1), juce::dontSendNotification);
        number.setFont (labelFont());
        number.setJustificationType (juce::Justification::centred);
        number.setEditable (false, false, false);
        addAndMakeVisible (number);
    }

    // The positions are absolute pixels, so they can be set before the page has its size.
    // update_UI comes last because the knobs need their range before they can take a value.
    layOut();
    setSize (pageWidth, pageHeight);
    update_UI();
}

WeightPanel::~WeightPanel() = default;

void WeightPanel::layOut()
{
    title.setBounds (280, 16, 152, 24);
    for (int i = 0; i < numChannels; ++i)
    {
        // Index 9, the tenth channel, gives row 1 and column 1: its knob sits at 100, 208 and its
        // number at 120, 320.
        const int row = i / 8, column = i % 8;
        weightSliders[(size_t) i].setBounds (knobLeft + knobPitch * column, knobRowY[row], knobWidth, knobHeight);
        numberLabels[(size_t) i].setBounds (numberX[row][column], numberRowY[row], numberWidth, numberHeight);
    }
}

float WeightPanel::weightFromDb (float db)
{
    // The floor maps to exactly zero, not to the tiny gain the formula would give. Above it, 0 dB
    // gives 1 and -20 dB gives 0.1.
    return db <= (float) floorDb ? 0.0f : std::pow (10.0f, db / 20.0f);
}

float WeightPanel::dbFromWeight (float weight)
{
    // The comparison keeps zero and negative weights away from the logarithm, which would return
    // minus infinity or NaN for them.
    return weight > smallestShownWeight ? 20.0f * std::log10 (weight) : (float) floorDb;
}

void WeightPanel::update_UI()
{
    const int inputs = processor.getChannelCountOfBus (true, 0);
    for (int i = 0; i < numChannels; ++i)
    {
        auto& knob = weightSliders[(size_t) i];
        // Knobs of absent channels are refreshed too, so they show their stored weight while
        // disabled. With a stereo input only the first two can be moved.
        knob.setValue (dbFromWeight (processor.channelWeights[(size_t) i]), juce::dontSendNotification);
        knob.setEnabled (inputs >= i + 1);
    }
}

void WeightPanel::sliderValueChanged (juce::Slider* slider)
{
    // The knob is recognised by its address, and its position in the array is the channel index.
    for (int i = 0; i < numChannels; ++i)
        if (slider == &weightSliders[(size_t) i])
            processor.channelWeights[(size_t) i] = weightFromDb ((float) slider->getValue());
}

void WeightPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2c2c30));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    // The two rules flank the title, which spans 280 to 432, at the height of its middle: 16 + 24
    // / 2 = 28.
    g.drawLine (20.0f, 28.0f, 260.0f, 28.0f, 2.0f);
    g.drawLine (450.0f, 28.0f, 680.0f, 28.0f, 2.0f);
}
