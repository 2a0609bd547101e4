// The main page's geometry: its painting, where every child sits at any page size,
// and the fonts shrinking below the natural 800 x 600.
#include "editor/ControlPanel.h"
#include "editor/Placement.h"

#include <algorithm>
#include <cmath>

namespace
{
// The page size at which the pixel numbers written out in paint and resized hold as they stand; at
// other sizes they are multiplied by width / 800 across and height / 600 down. The table below
// needs no such step, since it holds fractions.
constexpr float naturalWidth = 800.0f, naturalHeight = 600.0f;
// Applied in resized once the table has placed the logo; negative moves it up, by 12 pixels on a
// page 600 high.
constexpr float logoRaise = -0.02f; // of the page height
// Pixels, not fractions: resized uses this size unchanged until the page gets too small for it.
constexpr int textEditWidth = 350, textEditHeight = 300;

// Each row is a component ID, then left, top, width and height as fractions of the page: presetBox
// lands at about 477, 20 with 174 x 41 pixels on an 800 x 600 page. Matching goes by the ID
// string, so renaming a control means renaming its row; rows such as wahTitleLabel name no member
// of the class. The naming panel, the advanced panel and its backdrop have no row, as resized sets
// their bounds itself. The wave strips are about 321 pixels wide at that size, more than a
// 200-pixel column, so they reach into a neighbouring one.
const Placement sPlacements[] {
    // header
    { "prevPresetButton", 0.5337f, 0.01f, 0.055f, 0.055f },
    { "logoButton", 0.0238f, 0.0183f, 0.3663f, 0.0967f },
    { "serialButton", 0.41f, 0.0333f, 0.05f, 0.0683f },
    { "parallelButton", 0.465f, 0.0333f, 0.05f, 0.0683f },
    { "presetBox", 0.5962f, 0.0333f, 0.2175f, 0.0683f },
    { "advancedButton", 0.8175f, 0.0333f, 0.1163f, 0.0683f },
    { "helpButton", 0.9375f, 0.0333f, 0.0488f, 0.0683f },
    { "nextPresetButton", 0.5337f, 0.07f, 0.055f, 0.055f },
    { "presetStatusLabel", 0.6025f, 0.1017f, 0.3213f, 0.0233f },
    // wah column
    { "wahOnToggle", 0.1325f, 0.1317f, 0.075f, 0.0917f },
    { "wahTitleLabel", 0.0513f, 0.15f, 0.0862f, 0.0517f },
    { "wahLevelSlider", 0.0263f, 0.2383f, 0.0888f, 0.1283f },
    { "wahFreqSlider", 0.1425f, 0.2383f, 0.0888f, 0.1283f },
    { "wahFreqUnitLabel", 0.2138f, 0.3433f, 0.0238f, 0.0233f },
    { "wahLevelUnitLabel", 0.0938f, 0.345f, 0.0188f, 0.0233f },
    { "wahLevelLabel", 0.0238f, 0.3717f, 0.0913f, 0.0317f },
    { "wahFreqLabel", 0.145f, 0.3717f, 0.0775f, 0.0317f },
    { "wahRateSlider", 0.0213f, 0.4217f, 0.0888f, 0.1283f },
    { "wahDepthSlider", 0.1375f, 0.4217f, 0.0888f, 0.1283f },
    { "wahRateLed", 0.0913f, 0.5133f, 0.03f, 0.0383f },
    { "wahDepthUnitLabel", 0.2075f, 0.5283f, 0.0188f, 0.0233f },
    { "wahRateLabel", 0.0125f, 0.5533f, 0.105f, 0.0317f },
    { "wahDepthLabel", 0.1275f, 0.5533f, 0.105f, 0.0317f },
    { "wahWaveStrip", 0.0375f, 0.5867f, 0.4013f, 0.0683f },
    { "wahWaveButton", 0.0463f, 0.59f, 0.0425f, 0.04f },
    { "wahBeatBox", 0.0163f, 0.6367f, 0.1075f, 0.0383f },
    { "wahQSlider", 0.1375f, 0.6533f, 0.0888f, 0.1283f },
    { "wahFlavorBox", 0.0163f, 0.7367f, 0.1075f, 0.0383f },
    { "wahFlavorLabel", 0.0213f, 0.7783f, 0.105f, 0.0317f },
    { "wahQLabel", 0.1288f, 0.7867f, 0.105f, 0.0317f },
    { "wahUpToggle", 0.0688f, 0.825f, 0.0513f, 0.0583f },
    { "wahUpLabel", 0.0188f, 0.8417f, 0.0425f, 0.0317f },
    { "wahEnvSlider", 0.1538f, 0.8483f, 0.0638f, 0.0983f },
    { "wahSourceBox", 0.0138f, 0.905f, 0.125f, 0.0383f },
    { "wahSourceLabel", 0.025f, 0.9467f, 0.105f, 0.0317f },
    { "wahEnvLabel", 0.1513f, 0.95f, 0.0688f, 0.0217f },
    // chorus column
    { "chorusOnToggle", 0.3913f, 0.1317f, 0.075f, 0.0917f },
    { "chorusTitleLabel", 0.2888f, 0.15f, 0.1063f, 0.0517f },
    { "chorusLevelSlider", 0.2763f, 0.2383f, 0.0888f, 0.1283f },
    { "chorusTimeSlider", 0.3925f, 0.24f, 0.0888f, 0.1283f },
    { "chorusLevelUnitLabel", 0.3458f, 0.345f, 0.0188f, 0.0233f },
    { "chorusTimeUnitLabel", 0.4613f, 0.345f, 0.0263f, 0.0233f },
    { "chorusLevelLabel", 0.2663f, 0.3717f, 0.105f, 0.0317f },
    { "chorusTimeLabel", 0.3813f, 0.3733f, 0.105f, 0.0317f },
    { "chorusRateSlider", 0.2763f, 0.4217f, 0.0888f, 0.1283f },
    { "chorusDepthSlider", 0.3925f, 0.4233f, 0.0888f, 0.1283f },
    { "chorusRateLed", 0.345f, 0.5133f, 0.03f, 0.0383f },
    { "chorusDepthUnitLabel", 0.4625f, 0.5283f, 0.0188f, 0.0233f },
    { "chorusRateLabel", 0.2663f, 0.5533f, 0.105f, 0.0317f },
    { "chorusDepthLabel", 0.385f, 0.555f, 0.105f, 0.0317f },
    { "chorusWaveStrip", 0.21f, 0.5867f, 0.4013f, 0.0683f },
    { "chorusWaveButton", 0.2963f, 0.59f, 0.0425f, 0.04f },
    { "chorusBeatBox", 0.2663f, 0.6367f, 0.1075f, 0.0383f },
    { "chorusFeedbackSlider", 0.3925f, 0.655f, 0.0888f, 0.1283f },
    { "chorusSatSlider", 0.2888f, 0.6817f, 0.0638f, 0.0983f },
    { "chorusClipLed", 0.4675f, 0.7567f, 0.02f, 0.025f },
    { "chorusSatUnitLabel", 0.3463f, 0.7583f, 0.0188f, 0.0233f },
    { "chorusSatLabel", 0.27f, 0.7867f, 0.105f, 0.0317f },
    { "chorusFeedbackLabel", 0.3675f, 0.7883f, 0.1338f, 0.0317f },
    { "chorusLpSlider", 0.2763f, 0.8283f, 0.0888f, 0.1283f },
    { "chorusHpSlider", 0.3925f, 0.83f, 0.0888f, 0.1283f },
    { "chorusLpUnitLabel", 0.3463f, 0.935f, 0.0238f, 0.0233f },
    { "chorusHpUnitLabel", 0.4625f, 0.935f, 0.0238f, 0.0233f },
    { "chorusLpLabel", 0.2675f, 0.9633f, 0.105f, 0.03f },
    { "chorusHpLabel", 0.3838f, 0.965f, 0.105f, 0.03f },
    // phaser column
    { "phaserOnToggle", 0.6513f, 0.1317f, 0.075f, 0.0917f },
    { "phaserTitleLabel", 0.5463f, 0.15f, 0.1113f, 0.0517f },
    { "phaserLevelSlider", 0.5263f, 0.2383f, 0.0888f, 0.1283f },
    { "phaserFeedbackSlider", 0.6425f, 0.2383f, 0.0888f, 0.1283f },
    { "phaserClipLed", 0.7175f, 0.34f, 0.02f, 0.025f },
    { "phaserLevelUnitLabel", 0.5978f, 0.3433f, 0.0188f, 0.0233f },
    { "phaserLevelLabel", 0.525f, 0.3717f, 0.0913f, 0.0317f },
    { "phaserFeedbackLabel", 0.6225f, 0.3717f, 0.1338f, 0.0317f },
    { "phaserRateSlider", 0.5263f, 0.4217f, 0.0888f, 0.1283f },
    { "phaserQRateSlider", 0.645f, 0.4217f, 0.0888f, 0.1283f },
    { "phaserRateLed", 0.5938f, 0.5133f, 0.03f, 0.0383f },
    { "phaserQRateLed", 0.7175f, 0.5133f, 0.03f, 0.0383f },
    { "phaserRateLabel", 0.5225f, 0.5533f, 0.0925f, 0.0317f },
    { "phaserQRateLabel", 0.6438f, 0.5533f, 0.0925f, 0.0317f },
    { "phaserWaveStrip", 0.3775f, 0.5867f, 0.4013f, 0.0683f },
    { "phaserQWaveStrip", 0.5038f, 0.5867f, 0.4013f, 0.0683f },
    { "phaserWaveButton", 0.5513f, 0.59f, 0.0425f, 0.04f },
    { "phaserQWaveButton", 0.6688f, 0.59f, 0.0425f, 0.04f },
    { "phaserBeatBox", 0.5163f, 0.6367f, 0.1075f, 0.0383f },
    { "phaserQBeatBox", 0.6325f, 0.6367f, 0.1075f, 0.0383f },
    { "phaserRangeBox", 0.5163f, 0.7367f, 0.1075f, 0.0383f },
    { "phaserPolesBox", 0.6325f, 0.7367f, 0.1075f, 0.0383f },
    { "phaserRangeLabel", 0.5175f, 0.7783f, 0.105f, 0.0317f },
    { "phaserPolesLabel", 0.64f, 0.7783f, 0.0925f, 0.0317f },
    { "phaserPhaseToggle", 0.6938f, 0.86f, 0.0513f, 0.0583f },
    { "phaserModeBox", 0.5163f, 0.8667f, 0.1088f, 0.0383f },
    { "phaserPhaseLabel", 0.64f, 0.8717f, 0.055f, 0.0317f },
    { "phaserModeLabel", 0.5175f, 0.91f, 0.105f, 0.0317f },
    // tremolo column
    { "tremOnToggle", 0.8938f, 0.1317f, 0.075f, 0.0917f },
    { "tremTitleLabel", 0.78f, 0.15f, 0.1188f, 0.0517f },
    { "tremLevelSlider", 0.7763f, 0.2383f, 0.0888f, 0.1283f },
    { "tremModeBox", 0.8813f, 0.26f, 0.1088f, 0.0383f },
    { "tremModeLabel", 0.88f, 0.3f, 0.1113f, 0.0383f },
    { "tremLevelUnitLabel", 0.8463f, 0.3433f, 0.0188f, 0.0233f },
    { "tremPhaseToggle", 0.935f, 0.3467f, 0.0513f, 0.0583f },
    { "tremPhaseLabel", 0.8813f, 0.36f, 0.055f, 0.0317f },
    { "tremLevelLabel", 0.775f, 0.3717f, 0.0913f, 0.0317f },
    { "tremRateSlider", 0.7763f, 0.4217f, 0.0888f, 0.1283f },
    { "tremDepthSlider", 0.8925f, 0.4217f, 0.0888f, 0.1283f },
    { "tremRateLed", 0.8438f, 0.5133f, 0.03f, 0.0383f },
    { "tremDepthUnitLabel", 0.9613f, 0.5283f, 0.0188f, 0.0233f },
    { "tremRateLabel", 0.7663f, 0.5533f, 0.105f, 0.0317f },
    { "tremDepthLabel", 0.8938f, 0.5533f, 0.0913f, 0.0317f },
    { "tremWaveStrip", 0.59f, 0.5867f, 0.4013f, 0.0683f },
    { "tremCrossoverSlider", 0.9063f, 0.5867f, 0.0638f, 0.0983f },
    { "tremWaveButton", 0.7988f, 0.59f, 0.0425f, 0.04f },
    { "tremBeatBox", 0.7663f, 0.6367f, 0.1075f, 0.0383f },
    { "tremCrossoverLabel", 0.8938f, 0.6867f, 0.0913f, 0.0233f },
    // tempo and mix corner
    { "resetLfoButton", 0.875f, 0.7367f, 0.1188f, 0.0683f },
    { "dawButton", 0.7788f, 0.7383f, 0.065f, 0.0683f },
    { "bpmSlider", 0.7763f, 0.8283f, 0.0888f, 0.1283f },
    { "dryWetSlider", 0.8925f, 0.8283f, 0.0888f, 0.1283f },
    { "bpmLed", 0.8388f, 0.92f, 0.03f, 0.0383f },
    { "outputClipLed", 0.9688f, 0.93f, 0.02f, 0.025f },
    { "bpmLabel", 0.795f, 0.9633f, 0.0525f, 0.03f },
    { "dryWetLabel", 0.8825f, 0.9633f, 0.1113f, 0.03f },
};

} // namespace

void ControlPanel::paint (juce::Graphics& g)
{
    // The axes scale separately, as the table's fractions do, so the band and dividers stay in
    // line with the controls on a stretched page: at 1200 x 600, sx is 1.5 and sy is 1.
    const float sx = (float) getWidth() / naturalWidth, sy = (float) getHeight() / naturalHeight;

    // Covers the whole page, so it has to come before the band and the lines.
    g.fillAll (juce::Colour (0xff2c2c30));
    g.setColour (juce::Colour (0xff643264));
    // The header band. Its depth of 80 appears again in resized, where the advanced backdrop
    // starts at the band's lower edge; change them together.
    g.fillRect (0.0f, 0.0f, (float) getWidth(), 80.0f * sy);

    g.setColour (juce::Colour (0x33ffffff));
    // Four equal columns, split at 0.25, 0.5 and 0.75 of the width. The ends stop 10 natural
    // pixels short of the band and of the page bottom, and the thickness stays 2 at any size.
    for (const float x : { 200.0f, 400.0f, 600.0f })
        g.drawLine (x * sx, 90.0f * sy, x * sx, 590.0f * sy, 2.0f);
    // Runs between the crossover label, which ends near 426, and the reset button, which starts
    // near 442; moving those rows in the table means moving this line too.
    g.drawLine (610.0f * sx, 433.0f * sy, 790.0f * sx, 433.0f * sy, 2.0f); // sets the tempo corner apart
}

// Dereferences the logo, the naming panel, the advanced panel and the backdrop unchecked, so they
// must exist before the page is first given a size.
void ControlPanel::resized()
{
    const float width = (float) getWidth(), height = (float) getHeight();

    placeChildren (*this, sPlacements);

    // Relative to the position placeChildren has just set. Without that call first, the shift
    // would add up from one resize to the next.
    logoButton->setTopLeftPosition (logoButton->getX(), (int) ((float) logoButton->getY() + height * logoRaise));
    // The naming panel keeps its size where the page has room for it, and shrinks into
    // the page, keeping its shape, where it has not.
    const float fit = std::min ({ 1.0f, 0.9f * width / (float) textEditWidth, 0.9f * height / (float) textEditHeight });
    // At 400 x 300 the width allows 0.9 * 400 / 350 = 1.03 and the height 0.9 * 300 / 300 = 0.9,
    // so fit is 0.9 and the panel becomes 315 x 270.
    const int editWidth = nearest ((float) textEditWidth * fit), editHeight = nearest ((float) textEditHeight * fit);
    // The preferred corner is 244, 148 at natural size. A panel that would cross the right or
    // bottom edge is pulled back until it touches it: at 400 x 300, x is min (122, 85) = 85 and y
    // is min (74, 30) = 30.
    textEditPanel->setBounds (std::min (nearest (width * 0.305f), getWidth() - editWidth),
                              std::min (nearest (height * 0.2467f), getHeight() - editHeight), editWidth, editHeight);

    const float sx = width / naturalWidth, sy = height / naturalHeight;
    // One side below its natural size is enough to shrink the fonts, and the tighter side decides:
    // 1600 x 300 gives 0.5 although the width has doubled.
    scaleFonts (width < naturalWidth || height < naturalHeight ? std::min (sx, sy) : 1.0f);

    advancedPanel->setBounds ((int) (45.0f * sx), (int) (100.0f * sy), (int) (700.0f * sx), (int) (485.0f * sy));
    // Fills the page from the header band down, leaving the header uncovered.
    advancedBackdrop->setBounds (0, (int) (80.0f * sy), getWidth(), (int) (height - 80.0f * sy));
}

// Only the page's own look-and-feel and labels shrink; the effect columns' knobs keep
// theirs. Fonts never grow above their natural size.
void ControlPanel::scaleFonts (float scale)
{
    const bool natural = scale >= 1.0f;
    // Both heights come from constants, not from the current fonts, so repeated resizes do not
    // compound. At scale 0.5 they are 9 and 7.5.
    panelLookAndFeel.buttonFont.setHeight (natural ? 17.0f : 17.0f * scale + 0.5f);
    panelLookAndFeel.sliderTextFont.setHeight (natural ? 14.0f : 14.0f * scale + 0.5f);
    // Children that inherit the look-and-feel fetch its fonts again only when it changes.
    setLookAndFeel (nullptr);
    // The new heights must be in place by now, as children may read them during this call. JUCE
    // ignores a look-and-feel that is already set, hence the nullptr before it.
    setLookAndFeel (&panelLookAndFeel);

    // The map holds natural heights and is only read here, so enlarging the page restores them.
    // Its keys are plain pointers: each label must still exist whenever the page is resized.
    for (const auto& [label, height] : labelFontHeights)
    {
        // A natural height of 20 at scale 0.5 becomes 10.5. On a page without size the scale is 0
        // and the added 0.5 still gives a positive height.
        const float scaled = natural ? height : juce::jlimit (0.1f, 10000.0f, height * scale + 0.5f);
        // Replaces the whole font, so a typeface or weight given to one of these labels elsewhere
        // lasts only until the next resize.
        label->setFont (juce::Font (scaled, juce::Font::plain).withTypefaceStyle ("Regular"));
    }
}
