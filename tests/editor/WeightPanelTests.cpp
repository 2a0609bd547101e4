/*
 * Tests the page of channel weight knobs against the weights stored in the processor. Turning a
 * knob must store a linear factor, while update_UI goes the other way and must only read. The
 * remaining tests cover the layout, which knobs are enabled and the painting.
 */
#include "editor/pages/WeightPanel.h"
#include "support/ProcessorFixture.h"

class WeightPanelTest : public ProcessorFixture
{
protected:
    WeightPanel page { *processor };
    // A reference into the processor's own array, so tests can both read what a knob stored and
    // plant values for the page to show.
    float& weight (int channel) { return processor->channelWeights[(size_t) channel]; }
};

TEST_F (WeightPanelTest, StartsAtZeroDecibelsOnEveryChannel)
{
    for (auto& knob : page.weightSliders)
        EXPECT_DOUBLE_EQ (knob.getValue(), 0.0);
    EXPECT_EQ (page.getWidth(), 700);
    EXPECT_EQ (page.getHeight(), 360);
    EXPECT_EQ (page.weightSliders[9].getBounds(), juce::Rectangle<int> (100, 208, 72, 84));
}

TEST_F (WeightPanelTest, TurningAKnobStoresALinearWeight)
{
    struct Case { double db; float weight; };
    // A weight is 10^(dB / 20), so -6 gives 0.501187. At -144 that would still be about 6.3e-8,
    // which the tolerance hides, hence the exact check for zero further down.
    const Case cases[] { { -144.0, 0.0f }, { -20.0, 0.1f }, { -6.0, 0.501187f }, { 0.0, 1.0f } };
    // Cleared first, so a modified mark at the end could only come from the knob.
    processor->getPresetLibrary().clearModified();
    for (const auto& c : cases)
    {
        page.weightSliders[3].setValue (c.db, juce::sendNotificationSync);
        EXPECT_NEAR (weight (3), c.weight, 1e-6f) << c.db;
    }
    EXPECT_EQ (weight (3), 1.0f);
    page.weightSliders[3].setValue (-144.0, juce::sendNotificationSync);
    EXPECT_EQ (weight (3), 0.0f) << "exactly off";
    EXPECT_EQ (weight (2), 1.0f) << "only its own channel";
    EXPECT_FALSE (processor->getPresetLibrary().isPresetModified());
}

TEST_F (WeightPanelTest, RefreshShowsStoredWeightsAndWritesNone)
{
    struct Case { float stored; double shown; };
    // As decibels, 5.0e-8 is about -146 and 2.0 about +6, both outside the knob's range.
    const Case cases[] {
        { 0.1f, -20.0 }, { 0.0f, -144.0 },
        { 5.0e-8f, -144.0 }, // above zero but below what the knob can show
        { 2.0f, 0.0 },       // above 0 dB: the knob stops at its end
    };
    for (int i = 0; i < 4; ++i)
        weight (i) = cases[i].stored;
    page.update_UI();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (page.weightSliders[(size_t) i].getValue(), cases[i].shown, 0.05) << i;
        // The clamped value shown must not be written back over the stored weight.
        EXPECT_EQ (weight (i), cases[i].stored) << i;
    }
}

TEST_F (WeightPanelTest, OnlyKnobsOfPresentInputChannelsAreEnabled)
{
    struct Case { int inputs, outputs, enabled; };
    // With 18 inputs there are still only 16 knobs, all enabled.
    for (const auto& c : { Case { 0, 2, 0 }, Case { 2, 2, 2 }, Case { 16, 16, 16 }, Case { 18, 18, 16 } })
    {
        prepare (c.inputs, c.outputs, 0);
        page.update_UI();
        for (int i = 0; i < WeightPanel::numChannels; ++i)
            EXPECT_EQ (page.weightSliders[(size_t) i].isEnabled(), i < c.enabled) << c.inputs << " inputs, knob " << i;
    }
}

TEST_F (WeightPanelTest, PaintsItsBackgroundAndTitleRules)
{
    juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
    juce::Graphics g (image);
    page.paint (g);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff2c2c30));
    // The rule crosses x 100 but leaves the middle of the 700 wide page, x 350, free for the
    // title.
    const auto rule = image.getPixelAt (100, 28);
    EXPECT_GT (rule.getBrightness(), juce::Colour (0xff2c2c30).getBrightness()) << "a faint white line";
    EXPECT_EQ (image.getPixelAt (350, 28), juce::Colour (0xff2c2c30)) << "no line under the title";
}
