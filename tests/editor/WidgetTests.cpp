/*
 * Calls three editor widgets directly and checks what they answer. The strip turns a value into a
 * picture id and a place inside it, the LED picks a picture from its state and colour, and the
 * combo box turns keys away. juce::Image compares equal when two images share the same pixel data,
 * so the LED tests need EditorAssets to hand out the same shared image on every call.
 */
#include "editor/BlinkingLed.h"
#include "editor/ComboBox_IgnoreKeys.h"
#include "editor/EditorAssets.h"
#include "editor/ImgSlider.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// Six pictures with the ids of the effect waveform strips.
std::unique_ptr<ImgSlider> waveformStrip()
{
    auto strip = std::make_unique<ImgSlider> ("img_slider");
    for (int id : { 0, 3, 9, 2, 4, 6 })
        strip->addImage (juce::Image (juce::Image::ARGB, 4, 4, true), id);
    return strip;
}

juce::Image ledPicture (int colour, EditorAssets::LedState state)
{
    return EditorAssets::led ((EditorAssets::LedColour) colour, state);
}
} // namespace

TEST (ImgSliderTest, TheValuePicksACellAndThePlaceInsideIt)
{
    struct Case { double value; int id; float fraction; };
    // Value times six cells gives the position: 0.25 * 6 = 1.5 is halfway into cell 1, id 3. At
    // 1.0 the product 6 lies past the last cell, so the answer has to stay in cell 5, id 6, just
    // below its end.
    for (const auto& c : { Case { 0.0, 0, 0.0f }, Case { 0.5, 2, 0.0f }, Case { 1.0, 6, 0.9999f },
                           Case { 0.99, 6, 0.94f }, Case { 0.25, 3, 0.5f } })
    {
        auto strip = waveformStrip();
        strip->setValue (c.value);
        float fraction = -1.0f;
        EXPECT_EQ (strip->getID1 (fraction), c.id) << c.value;
        EXPECT_NEAR (fraction, c.fraction, 1e-4f) << c.value;
    }
}

TEST (ImgSliderTest, AStoredValueMovesTheStripOnlyWhenItsWaveformIsThere)
{
    auto strip = waveformStrip();
    strip->showStoredValue (3.25f);
    // The whole part of 3.25 is an id, not a position: id 3 sits in cell 1, hence 1.25 / 6, about
    // 0.208.
    EXPECT_NEAR (strip->getValue(), (1 + 0.25) / 6, 1e-6);

    for (float unknown : { 5.5f, 12.0f, -3.0f })
    {
        strip->showStoredValue (unknown);
        EXPECT_NEAR (strip->getValue(), (1 + 0.25) / 6, 1e-6) << unknown;
    }
}

TEST (BlinkingLedTest, ShowsThePictureOfItsStateAndColour)
{
    using S = EditorAssets::LedState;
    BlinkingLed led;
    EXPECT_EQ (led.getImage(), ledPicture (3, S::lit)); // a new LED: colour 3, lit

    led.setLedState (BlinkingLed::ledOff);
    led.setLedColor (BlinkingLed::purple);
    EXPECT_EQ (led.getImage(), ledPicture (5, S::unlit));
    EXPECT_EQ (led.getImage(), ledPicture (3, S::unlit)); // the effect colours share their unlit picture

    led.setLedState (BlinkingLed::ledNeutral);
    EXPECT_EQ (led.getImage(), ledPicture (5, S::lit));
    led.setLedColor (BlinkingLed::red);
    EXPECT_EQ (led.getImage(), EditorAssets::ledNeutral());

    led.setLedState (BlinkingLed::ledHalf);
    led.setLedColor (BlinkingLed::cyan);
    EXPECT_EQ (led.getImage(), ledPicture (4, S::halfLit));
    led.setLedColor (BlinkingLed::red); // the clip colour has no half-lit picture
    EXPECT_FALSE (led.getImage().isValid());
}

TEST (BlinkingLedTest, BlinksInPlaceOnlyWhileBlinking)
{
    BlinkingLed led;
    led.setLedState (BlinkingLed::ledBlinking);
    led.timerCallback();
    EXPECT_EQ (led.getImage(), ledPicture (3, EditorAssets::LedState::lit));
    led.timerCallback();
    EXPECT_EQ (led.getImage(), ledPicture (3, EditorAssets::LedState::unlit));

    led.setLedState (BlinkingLed::ledOn);
    // A callback that still arrives in a steady state has to stop the timer and leave the picture
    // lit.
    led.startTimer (1000);
    led.timerCallback();
    EXPECT_FALSE (led.isTimerRunning());
    EXPECT_EQ (led.getImage(), ledPicture (3, EditorAssets::LedState::lit));
}

TEST (ComboBoxIgnoreKeysTest, ArrowKeysLeaveTheSelectionAndGoOn)
{
    ComboBox_IgnoreKeys box;
    box.addItem ("a", 1);
    box.addItem ("b", 2);
    // With the first of two items selected, a down key that got through would move the selection
    // to 2.
    box.setSelectedId (1);
    for (int key : { juce::KeyPress::downKey, juce::KeyPress::upKey, juce::KeyPress::returnKey })
        EXPECT_FALSE (box.keyPressed (juce::KeyPress (key)));
    EXPECT_EQ (box.getSelectedId(), 1);
}
