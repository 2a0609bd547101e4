/*
 * Resizes the panel that the fixture builds and checks where its children land, how tall their
 * text is and what the panel itself paints. Children come from the fixture by id, or by type where
 * an id lookup is not used, and are compared with fixed numbers for a few page sizes. Bounds,
 * fonts and pixels are read right after setSize, so the layout has to be finished when that call
 * returns.
 */
#include "editor/PanelFixture.h"

namespace
{
// Rows hold rounded pixels, so one size cannot be scaled from another: logoButton has y -1 at
// height 600 but 0 at height 480, where -1 x 0.8 = -0.8 would round to -1. textEditPanel moves
// with the page but keeps 350 x 300.
struct Bounds { const char* id; int x, y, w, h; };

// Pixel positions from the proportional table at three page sizes, rounded to nearest.
const std::map<std::pair<int, int>, std::vector<Bounds>> sBoundsBySize {
    { { 800, 600 }, { { "wahLevelSlider", 21, 143, 71, 77 }, { "logoButton", 19, -1, 293, 58 },
                      { "presetBox", 477, 20, 174, 41 }, { "chorusHpSlider", 314, 498, 71, 77 },
                      { "tremCrossoverLabel", 715, 412, 73, 14 }, { "outputClipLed", 775, 558, 16, 15 },
                      { "phaserQWaveStrip", 403, 352, 321, 41 }, { "prevPresetButton", 427, 6, 44, 33 },
                      { "chorusSatSlider", 231, 409, 51, 59 }, { "bpmLabel", 636, 578, 42, 18 },
                      { "textEditPanel", 244, 148, 350, 300 } } },
    { { 640, 480 }, { { "wahLevelSlider", 17, 114, 57, 62 }, { "logoButton", 15, 0, 234, 46 },
                      { "presetBox", 382, 16, 139, 33 }, { "chorusHpSlider", 251, 398, 57, 62 },
                      { "tremCrossoverLabel", 572, 330, 58, 11 }, { "outputClipLed", 620, 446, 13, 12 },
                      { "phaserQWaveStrip", 322, 282, 257, 33 }, { "textEditPanel", 195, 118, 350, 300 } } },
    { { 1600, 1000 }, { { "wahLevelSlider", 42, 238, 142, 128 }, { "logoButton", 38, -2, 586, 97 },
                        { "presetBox", 954, 33, 348, 68 }, { "chorusHpSlider", 628, 830, 142, 128 },
                        { "tremCrossoverLabel", 1430, 687, 146, 23 }, { "outputClipLed", 1550, 930, 32, 25 },
                        { "phaserQWaveStrip", 806, 587, 642, 68 }, { "textEditPanel", 488, 247, 350, 300 } } },
};

class ControlPanelLayoutTest : public PanelFixture
{
protected:
    // The naming panel is found by its type. Other ids, and a panel without such a child, go on to
    // the fixture's lookup.
    juce::Component& find (const char* id)
    {
        if (juce::String (id) == "textEditPanel")
            for (auto* c : panel->getChildren())
                if (dynamic_cast<TextEditPanel*> (c) != nullptr)
                    return *c;
        return child (id);
    }

    float labelHeight (const char* id) { return child<juce::Label> (id).getFont().getHeight(); }
    // A juce::Slider shows its value in a Label child, whose font is the one measured. Without a
    // text box the result is 0, which matches none of the expected heights.
    float textBoxHeight (const char* knobId)
    {
        for (auto* c : knob (knobId).getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (c))
                return box->getFont().getHeight();
        return 0.0f;
    }
};
} // namespace

TEST_F (ControlPanelLayoutTest, ChildrenSitWhereTheTablePutsThemAtEverySize)
{
    EXPECT_EQ (panel->getWidth(), 800);
    EXPECT_EQ (panel->getHeight(), 600);
    // The map runs in key order, so 640 x 480 comes first and each setSize is a real change from
    // the 800 x 600 start; setting the current size again would not call resized().
    for (const auto& [size, rows] : sBoundsBySize)
    {
        panel->setSize (size.first, size.second);
        for (const auto& b : rows)
            EXPECT_EQ (find (b.id).getBounds(), juce::Rectangle<int> (b.x, b.y, b.w, b.h))
                << b.id << " at " << size.first << " x " << size.second;
    }
}

TEST_F (ControlPanelLayoutTest, EveryChildButTheWeightPageIsPlacedByTheLayout)
{
    // Width and height both differ between the two sizes, so a child that the layout forgets shows
    // up by keeping its old bounds.
    panel->setSize (1000, 700);
    auto before = std::map<juce::Component*, juce::Rectangle<int>>();
    for (auto* c : panel->getChildren())
        before[c] = c->getBounds();
    panel->setSize (640, 480);
    for (auto* c : panel->getChildren())
    {
        if (dynamic_cast<WeightPanel*> (c) != nullptr) // it keeps the place it was given
            continue;
        EXPECT_NE (c->getBounds(), before[c]) << c->getComponentID() << " " << c->getName() << " did not move";
    }
}

TEST_F (ControlPanelLayoutTest, FontsShrinkWithTheSmallerPageOnly)
{
    struct Case { int w, h; float label16, label20, button, pageTextBox; };
    // At 640 x 480 the expected heights are 0.8 of the full ones plus 0.5, as in 16 x 0.8 + 0.5 =
    // 13.3. The larger sizes after it check that fonts return to full height and stop there, also
    // when just the width has grown.
    for (const auto& c : { Case { 800, 600, 16.0f, 20.0f, 17.0f, 14.0f }, Case { 640, 480, 13.3f, 16.5f, 14.1f, 11.7f },
                           Case { 1600, 1000, 16.0f, 20.0f, 17.0f, 14.0f }, Case { 1280, 600, 16.0f, 20.0f, 17.0f, 14.0f } })
    {
        panel->setSize (c.w, c.h);
        EXPECT_NEAR (labelHeight ("wahRateLabel"), c.label16, 1e-4f) << c.w;
        EXPECT_NEAR (labelHeight ("tremTitleLabel"), c.label20, 1e-4f) << c.w;
        auto& daw = child<juce::TextButton> ("dawButton");
        // A TextButton has no font of its own: its look and feel picks one for the button and its
        // height.
        EXPECT_NEAR (daw.getLookAndFeel().getTextButtonFont (daw, daw.getHeight()).getHeight(), c.button, 1e-4f) << c.w;
        EXPECT_NEAR (textBoxHeight ("bpmSlider"), c.pageTextBox, 1e-4f) << c.w;
        EXPECT_NEAR (textBoxHeight ("dryWetSlider"), c.pageTextBox, 1e-4f) << c.w;
        EXPECT_NEAR (textBoxHeight ("wahLevelSlider"), 14.0f, 1e-4f) << "column knobs keep theirs at " << c.w;
    }
}

TEST_F (ControlPanelLayoutTest, PaintsTheHeaderBandAndColumnSeparators)
{
    for (const auto& [w, h] : { std::pair { 800, 600 }, std::pair { 640, 480 } })
    {
        panel->setSize (w, h);
        juce::Image image (juce::Image::RGB, w, h, true);
        juce::Graphics g (image);
        // Calling paint directly draws the panel without its children, so no control can cover a
        // sampled pixel.
        panel->paint (g);
        const float sx = (float) w / 800.0f, sy = (float) h / 600.0f;
        // 0x33 is an alpha of 51/255 = 0.2, so the line's red is 44 x 0.8 + 255 x 0.2, about 86,
        // against 44 for the page.
        const auto page = juce::Colour (0xff2c2c30), line = page.overlaidWith (juce::Colour (0x33ffffff));
        EXPECT_TRUE (closeTo (image.getPixelAt ((int) (100 * sx), (int) (40 * sy)), juce::Colour (0xff643264))) << w;
        EXPECT_TRUE (closeTo (image.getPixelAt ((int) (100 * sx), (int) (300 * sy)), page)) << w;
        for (const float x : { 200.0f, 400.0f, 600.0f })
        {
            const int column = (int) (x * sx);
            EXPECT_TRUE (closeTo (image.getPixelAt (column, (int) (300 * sy)), line)) << x;
            // At width 640 the line at 200 falls on column 160, and column 158 must be page again.
            EXPECT_TRUE (closeTo (image.getPixelAt (column - 2, (int) (300 * sy)), page)) << "2 px wide at " << x;
        }
        EXPECT_TRUE (closeTo (image.getPixelAt ((int) (700 * sx), (int) (433 * sy)), line));
    }
}

// On a page too small for its natural 350 x 300 the naming panel shrinks into the page,
// so that every field and button can be reached.
TEST_F (ControlPanelLayoutTest, NamingPanelFitsIntoSmallPages)
{
    // From its proportional place the natural panel would end near 154 + 350 = 504 on the widest
    // of these pages, right at the edge, and would stick out of the other two.
    for (const auto& [width, height] : { std::pair { 400, 300 }, std::pair { 300, 240 }, std::pair { 504, 398 } })
    {
        panel->setSize (width, height);
        auto& naming = find ("textEditPanel");
        EXPECT_TRUE (panel->getLocalBounds().contains (naming.getBounds())) << width << " x " << height;
        // Child bounds are relative to the naming panel, so its position is added to compare them
        // in the page's coordinates.
        for (auto* c : naming.getChildren())
            EXPECT_TRUE (panel->getLocalBounds().contains (c->getBounds() + naming.getPosition()))
                << c->getName() << c->getComponentID() << " at " << width << " x " << height;
        EXPECT_NEAR ((float) naming.getWidth() / (float) naming.getHeight(), 350.0f / 300.0f, 0.02f);
    }
}
