/*
 * Builds the plugin's main page and keeps it in step with the processor. Static tables tie a
 * control's member pointer to its component ID, its parameter and its behaviour; createControls
 * makes the controls from them, and the listener callbacks look the sender up in the same tables
 * to find what to write. The way back is update_UI, which reads the parameters into the controls
 * without notifying, so nothing echoes to the processor. The timer blinks the LEDs, shows clipping
 * and takes preset messages down. createControls has to run before other code touches a control,
 * since the members are empty until then.
 */
#include "editor/ControlPanel.h"

#include "core/PluginProcessor.h"
#include "editor/DocumentOpener.h"
#include "editor/EditorAssets.h"
#include "params/MusicalTables.h"
#include "params/ParameterTable.h"
#include "params/ParameterText.h"
#include "presets/PresetHandler.h"

#include <algorithm>
#include <cmath>

namespace
{
using Waveform = EditorAssets::Waveform;

// The picture that stands for each LFO waveform type; types without one have no entry.
const std::map<int, Waveform> sWaveformPictures {
    { 0, Waveform::sine }, { 1, Waveform::square }, { 2, Waveform::square }, { 3, Waveform::sawDown },
    { 4, Waveform::sawUp }, { 6, Waveform::pulse }, { 7, Waveform::random }, { 9, Waveform::triangle },
    { 10, Waveform::random }, { 11, Waveform::random },
};

// The constructor stores the icons by position in this array, while it and update_dependant_UI
// look them up by the enumerator's numeric value. The order here must therefore be that of
// EditorAssets::Waveform, or a wave button shows another type's picture.
constexpr std::array<Waveform, 7> sAllWaveforms { Waveform::sine, Waveform::square, Waveform::sawDown,
                                                  Waveform::sawUp, Waveform::triangle, Waveform::random,
                                                  Waveform::pulse };

const juce::String sHelpDocument = "QuillfenHelp.pdf";
const juce::String sWebSite = "https://harlowe.audio";

// Why a preset command did nothing, for the line under the preset box or the naming panel.
const juce::String sEmptyName = "Please enter a name";
const juce::String sUnsafeCharacter = "Not in a name: < > \" / \\ | ? * or control codes";
const juce::String sUnsafeEnding = "A name cannot end in a dot or a space";
const juce::String sDeviceName = "CON, PRN, AUX, NUL, COM1-9, LPT1-9 are taken";
const juce::String sNotSaved = "The preset could not be saved";
const juce::String sDefaultNotSaved = "The default could not be saved";
const juce::String sNotRemoved = "The preset could not be removed";
const juce::String sNotLoaded = "That preset's file is gone";
// This message and the next spell out the file name, so a change to sHelpDocument has to be made
// in them as well.
const juce::String sNoManual = "The manual QuillfenHelp.pdf was not found";
const juce::String sManualNotOpened = "The manual QuillfenHelp.pdf could not be opened";

// Why the naming panel's name was not saved.
juce::String whyNotSaved (const juce::String& name)
{
    switch (PresetFiles::nameProblem (name))
    {
        case PresetFiles::NameProblem::empty: return sEmptyName;
        case PresetFiles::NameProblem::character: return sUnsafeCharacter;
        case PresetFiles::NameProblem::ending: return sUnsafeEnding;
        case PresetFiles::NameProblem::deviceName: return sDeviceName;
        case PresetFiles::NameProblem::none: break;
    }
    return sNotSaved;
}

// A std::set has no index, so this walks k steps from the first name. The position in sort order
// is the number that updateUserPresets adds to firstPresetId for a menu item's id, which is how an
// id turns back into a name. A k outside the set, such as the negative one that an id below
// firstPresetId gives, returns an empty string, which runPresetCommand takes as no preset.
juce::String nameAt (const std::set<juce::String>& names, int k)
{
    return k >= 0 && k < (int) names.size() ? *std::next (names.begin(), k) : juce::String();
}
} // namespace

//==============================================================================
const std::vector<ControlPanel::PresetCommandRow>& ControlPanel::presetCommandTable()
{
    using S = const PresetMenuState&;
    // Row order is menu order, and the predicate is asked anew when updateUserPresets rebuilds the
    // menu. The id is dispatched in runPresetCommand: a new row needs a case there, as an id
    // without one lands in the default branch and is looked up as a preset.
    static const std::vector<PresetCommandRow> rows {
        { copyFactoryId, "Copy factory presets", [] (S s) { return s.factoryPresetsMissing; } },
        { addPresetId, "Add preset", [] (S) { return true; } },
        { savePresetId, "Save preset", [] (S s) { return s.modified && s.hasCurrent; } },
        { saveDefaultId, "Save as Default", [] (S) { return true; } },
        { resetDefaultId, "Reset to Default", [] (S) { return true; } },
        { removePresetId, "Remove preset", [] (S s) { return s.hasCurrent; } },
    };
    return rows;
}

//==============================================================================
const std::vector<ControlPanel::KnobRow>& ControlPanel::knobTable()
{
    using P = std::pair<double, double>;
    // After the parameter come minimum, maximum, step, skew, column, the first double-click value
    // and the pair that double-clicks swing between. wahLevelSlider begins with 100; once it
    // stands at 100 the target becomes 50, and at 50 it becomes 100 again. Rows of kind lfoRate
    // also name the beat-fraction parameter that belongs to the rate, which sliderValueChanged
    // hands to setLFOFreq. Limits are in the parameter's own units, because update_UI copies the
    // values into the knobs unscaled.
    static const std::vector<KnobRow> rows {
        { &ControlPanel::wahLevelSlider, "wahLevelSlider", ParamIndex::Wah_Am, 0, 100, 0.1, 1.3, Column::wah, 100, P { 50, 100 } },
        { &ControlPanel::wahFreqSlider, "wahFreqSlider", ParamIndex::Wah_Freq, 50, 20000, 0.1, 0.3, Column::wah, 5000, {} },
        { &ControlPanel::wahRateSlider, "wahRateSlider", ParamIndex::Wah_Lfo_Rate, 0, 20, 0.01, 0.35, Column::wah, {}, {}, KnobKind::lfoRate, ParamIndex::Wah_LFOFrac },
        { &ControlPanel::wahDepthSlider, "wahDepthSlider", ParamIndex::Wah_LFO_Depth, 0, 100, 0.1, 1.3, Column::wah, 60, P { 50, 100 } },
        { &ControlPanel::wahQSlider, "wahQSlider", ParamIndex::Wah_Reson, 0, 10, 0.01, 0.35, Column::wah, 5, {} },
        // Starts as the threshold knob; update_dependant_UI switches it with the wah source.
        { &ControlPanel::wahEnvSlider, "wahEnvSlider", ParamIndex::Wah_EnvThresh, -80, 0, 0.1, 0.35, Column::wah, {}, {}, KnobKind::wahEnvelope },
        { &ControlPanel::chorusLevelSlider, "chorusLevelSlider", ParamIndex::Chorus_Am, 0, 100, 0.1, 1.3, Column::chorus, 100, P { 50, 100 } },
        { &ControlPanel::chorusTimeSlider, "chorusTimeSlider", ParamIndex::Chorus_Time, 0, 100, 0.01, 0.3, Column::chorus, {}, {} },
        { &ControlPanel::chorusRateSlider, "chorusRateSlider", ParamIndex::Chorus_Rate, 0, 40, 0.01, 0.3, Column::chorus, {}, {}, KnobKind::lfoRate, ParamIndex::Chorus_LFOFrac },
        { &ControlPanel::chorusDepthSlider, "chorusDepthSlider", ParamIndex::Chorus_Depth, 0, 100, 0.1, 0.35, Column::chorus, 40, P { 5, 20 } },
        { &ControlPanel::chorusFeedbackSlider, "chorusFeedbackSlider", ParamIndex::Chorus_FeedbackAm, 0, 100, 0.1, 0.35, Column::chorus, 0, P { 0, 20 } },
        { &ControlPanel::chorusSatSlider, "chorusSatSlider", ParamIndex::Chorus_Sat, 0, 100, 0.1, 0.35, Column::chorus, 0, {} },
        { &ControlPanel::chorusLpSlider, "chorusLpSlider", ParamIndex::Chorus_LP, 50, 20000, 0.1, 0.3, Column::chorus, 20000, {} },
        { &ControlPanel::chorusHpSlider, "chorusHpSlider", ParamIndex::Chorus_HP, 50, 20000, 0.1, 0.3, Column::chorus, 50, {} },
        { &ControlPanel::phaserLevelSlider, "phaserLevelSlider", ParamIndex::Phaser_Am, 0, 100, 0.1, 1, Column::phaser, 100, P { 50, 100 } },
        { &ControlPanel::phaserFeedbackSlider, "phaserFeedbackSlider", ParamIndex::Phaser_FeedbackAm, 0, 100, 0.1, 1, Column::phaser, 50, P { 0, 50 } },
        { &ControlPanel::phaserRateSlider, "phaserRateSlider", ParamIndex::Phaser_Rate, 0, 10, 0.01, 0.3, Column::phaser, {}, {}, KnobKind::lfoRate, ParamIndex::Phaser_LFOFrac },
        { &ControlPanel::phaserQRateSlider, "phaserQRateSlider", ParamIndex::Phaser_Q_Rate, 0, 10, 0.01, 0.3, Column::phaser, {}, {}, KnobKind::lfoRate, ParamIndex::Phaser_LFOQFrac },
        { &ControlPanel::tremLevelSlider, "tremLevelSlider", ParamIndex::Trem_Am, 0, 100, 0.1, 1.3, Column::tremolo, 100, P { 50, 100 } },
        { &ControlPanel::tremRateSlider, "tremRateSlider", ParamIndex::Trem_Rate, 0, 40, 0.01, 0.35, Column::tremolo, {}, {}, KnobKind::lfoRate, ParamIndex::Trem_LFOFrac },
        { &ControlPanel::tremDepthSlider, "tremDepthSlider", ParamIndex::Trem_Depth, 0, 100, 0.1, 1.3, Column::tremolo, 100, {} },
        { &ControlPanel::tremCrossoverSlider, "tremCrossoverSlider", ParamIndex::Trem_HarmFreq, 50, 20000, 0.1, 0.35, Column::tremolo, {}, {} },
        { &ControlPanel::bpmSlider, "bpmSlider", ParamIndex::BPM, 10, 800, 0.1, 0.35, Column::page, {}, {}, KnobKind::tempo },
        { &ControlPanel::dryWetSlider, "dryWetSlider", ParamIndex::DryWet, 0, 100, 0.1, 1, Column::page, 100, P { 0, 100 } },
    };
    return rows;
}

const std::vector<ControlPanel::ToggleRow>& ControlPanel::toggleTable()
{
    static const std::vector<ToggleRow> rows {
        { &ControlPanel::wahOnToggle, "wahOnToggle", ParamIndex::Wah_On, Column::wah },
        { &ControlPanel::wahUpToggle, "wahUpToggle", ParamIndex::Wah_UpDown, Column::wah },
        { &ControlPanel::chorusOnToggle, "chorusOnToggle", ParamIndex::Chorus_On, Column::chorus },
        { &ControlPanel::phaserOnToggle, "phaserOnToggle", ParamIndex::Phaser_On, Column::phaser },
        { &ControlPanel::phaserPhaseToggle, "phaserPhaseToggle", ParamIndex::Phaser_Phase, Column::phaser },
        { &ControlPanel::tremOnToggle, "tremOnToggle", ParamIndex::Trem_On, Column::tremolo },
        { &ControlPanel::tremPhaseToggle, "tremPhaseToggle", ParamIndex::Trem_PhaseInv, Column::tremolo },
    };
    return rows;
}

const std::vector<ControlPanel::BoxRow>& ControlPanel::boxTable()
{
    // The kind says how an item id becomes a parameter value. ComboBox keeps id 0 for nothing
    // selected, so a value that starts at 0 is stored as the id minus one: wah flavour 1 has id 1
    // and stores 0, while 4 phaser poles store 4 as it is. Beat boxes list no items here, as
    // createControls fills them, and name their rate parameter instead. The closing true marks
    // boxes whose change affects other controls. An empty text stands for a separator.
    static const std::vector<BoxRow> rows {
        { &ControlPanel::phaserPolesBox, "phaserPolesBox", ParamIndex::Phaser_NrPoles, BoxKind::itemId,
          { { "1", 1 }, { "2", 2 }, { "3", 3 }, { "4", 4 }, { "5", 5 }, { "6", 6 } } },
        { &ControlPanel::phaserRangeBox, "phaserRangeBox", ParamIndex::Phaser_FreqRange, BoxKind::itemIdMinusOne,
          menuItems (sPhaserRangeNames) },
        { &ControlPanel::phaserModeBox, "phaserModeBox", ParamIndex::PhaserMode, BoxKind::itemIdMinusOne,
          menuItems (sPhaserModeNames) },
        { &ControlPanel::wahFlavorBox, "wahFlavorBox", ParamIndex::Wah_Mode, BoxKind::itemIdMinusOne,
          { { "1", 1 }, { "2", 2 }, { "3", 3 }, { "", 0 } } },
        { &ControlPanel::tremModeBox, "tremModeBox", ParamIndex::Trem_Mode, BoxKind::itemIdMinusOne,
          menuItems (sTremoloModeNames), -1, true },
        { &ControlPanel::wahSourceBox, "wahSourceBox", ParamIndex::Wah_Src, BoxKind::itemIdMinusOne,
          menuItems (sWahSourceNames), -1, true },
        { &ControlPanel::phaserBeatBox, "phaserBeatBox", ParamIndex::Phaser_LFOFrac, BoxKind::beatFraction, {}, ParamIndex::Phaser_Rate },
        { &ControlPanel::phaserQBeatBox, "phaserQBeatBox", ParamIndex::Phaser_LFOQFrac, BoxKind::beatFraction, {}, ParamIndex::Phaser_Q_Rate },
        { &ControlPanel::chorusBeatBox, "chorusBeatBox", ParamIndex::Chorus_LFOFrac, BoxKind::beatFraction, {}, ParamIndex::Chorus_Rate },
        { &ControlPanel::wahBeatBox, "wahBeatBox", ParamIndex::Wah_LFOFrac, BoxKind::beatFraction, {}, ParamIndex::Wah_Lfo_Rate },
        { &ControlPanel::tremBeatBox, "tremBeatBox", ParamIndex::Trem_LFOFrac, BoxKind::beatFraction, {}, ParamIndex::Trem_Rate },
    };
    return rows;
}

const std::vector<ControlPanel::ButtonRow>& ControlPanel::buttonTable()
{
    static const std::vector<ButtonRow> rows {
        { &ControlPanel::serialButton, "serialButton", "SER", true },
        { &ControlPanel::parallelButton, "parallelButton", "PAR", true },
        { &ControlPanel::prevPresetButton, "prevPresetButton", "PRV", false },
        { &ControlPanel::nextPresetButton, "nextPresetButton", "NXT", false },
        { &ControlPanel::advancedButton, "advancedButton", "ADVANCED", true },
        { &ControlPanel::helpButton, "helpButton", "?", false },
        { &ControlPanel::dawButton, "dawButton", "DAW", true },
        { &ControlPanel::resetLfoButton, "resetLfoButton", "RESET LFO's", false },
    };
    return rows;
}

const std::vector<ControlPanel::LedRow>& ControlPanel::ledTable()
{
    static const std::vector<LedRow> rows {
        { &ControlPanel::bpmLed, "bpmLed", BlinkingLed::yellow },
        { &ControlPanel::phaserRateLed, "phaserRateLed", BlinkingLed::purple },
        { &ControlPanel::phaserQRateLed, "phaserQRateLed", BlinkingLed::purple },
        { &ControlPanel::chorusRateLed, "chorusRateLed", BlinkingLed::magenta },
        { &ControlPanel::wahRateLed, "wahRateLed", BlinkingLed::amber },
        { &ControlPanel::tremRateLed, "tremRateLed", BlinkingLed::cyan },
        { &ControlPanel::phaserClipLed, "phaserClipLed", BlinkingLed::red },
        { &ControlPanel::chorusClipLed, "chorusClipLed", BlinkingLed::red },
        { &ControlPanel::outputClipLed, "outputClipLed", BlinkingLed::red },
    };
    return rows;
}

const std::vector<ControlPanel::LabelRow>& ControlPanel::labelTable()
{
    // Rows with a member are labels whose text or enabled state changes later; the others are
    // plain captions that createControls keeps in one list. The number is the font height, and the
    // last column picks left-aligned over centred.
    static const std::vector<LabelRow> rows {
        { &ControlPanel::presetStatusLabel, "presetStatusLabel", "", 12, true },
        { nullptr, "wahTitleLabel", "WAH", 20, false },
        { nullptr, "wahFreqUnitLabel", "Hz", 12, false },
        { nullptr, "wahLevelUnitLabel", "%", 12, false },
        { &ControlPanel::wahLevelLabel, "wahLevelLabel", "LEVEL", 16, false },
        { nullptr, "wahFreqLabel", "FREQ", 16, false },
        { nullptr, "wahDepthUnitLabel", "%", 12, false },
        { &ControlPanel::wahRateLabel, "wahRateLabel", "RATE", 16, false },
        { nullptr, "wahDepthLabel", "DEPTH", 16, false },
        { nullptr, "wahFlavorLabel", "WAH FLAVOR", 16, false },
        { nullptr, "wahQLabel", "Q", 16, false },
        { nullptr, "wahUpLabel", "UP", 16, false },
        { nullptr, "wahSourceLabel", "WAH SOURCE", 16, false },
        { &ControlPanel::wahEnvLabel, "wahEnvLabel", "THRESH", 16, false },
        { nullptr, "chorusTitleLabel", "CHORUS", 20, false },
        { nullptr, "chorusLevelUnitLabel", "%", 12, false },
        { nullptr, "chorusTimeUnitLabel", "ms", 12, false },
        { &ControlPanel::chorusLevelLabel, "chorusLevelLabel", "LEVEL", 16, false },
        { nullptr, "chorusTimeLabel", "TIME", 16, false },
        { nullptr, "chorusDepthUnitLabel", "%", 12, false },
        { nullptr, "chorusRateLabel", "RATE", 16, false },
        { nullptr, "chorusDepthLabel", "DEPTH", 16, false },
        { nullptr, "chorusSatUnitLabel", "%", 12, false },
        { nullptr, "chorusSatLabel", "SATURATION", 16, false },
        { nullptr, "chorusFeedbackLabel", "FEEDBACK", 16, false },
        { nullptr, "chorusLpUnitLabel", "Hz", 12, false },
        { nullptr, "chorusHpUnitLabel", "Hz", 12, false },
        { nullptr, "chorusLpLabel", "LP", 16, false },
        { nullptr, "chorusHpLabel", "HP", 16, false },
        { nullptr, "phaserTitleLabel", "PHASER", 20, false },
        { nullptr, "phaserLevelUnitLabel", "%", 12, false },
        { &ControlPanel::phaserLevelLabel, "phaserLevelLabel", "LEVEL", 16, false },
        { nullptr, "phaserFeedbackLabel", "FEEDBACK", 16, false },
        { nullptr, "phaserRateLabel", "RATE", 16, false },
        { nullptr, "phaserQRateLabel", "Q RATE", 16, false },
        { nullptr, "phaserRangeLabel", "FREQ RANGE", 16, false },
        { nullptr, "phaserPolesLabel", "POLES", 16, false },
        { nullptr, "phaserPhaseLabel", "PHASE", 16, false },
        { nullptr, "phaserModeLabel", "MOD FLAVOR", 16, false },
        { nullptr, "tremTitleLabel", "TREMOLO", 20, false },
        { nullptr, "tremModeLabel", "TREMOLO MODE", 16, false },
        { nullptr, "tremLevelUnitLabel", "%", 12, false },
        { nullptr, "tremPhaseLabel", "PHASE", 16, false },
        { nullptr, "tremLevelLabel", "LEVEL", 16, false },
        { nullptr, "tremDepthUnitLabel", "%", 12, false },
        { nullptr, "tremRateLabel", "RATE", 16, false },
        { nullptr, "tremDepthLabel", "DEPTH", 16, false },
        { &ControlPanel::tremCrossoverLabel, "tremCrossoverLabel", "CROSS-OVER", 12, false },
        { nullptr, "bpmLabel", "BPM", 16, true },
        { nullptr, "dryWetLabel", "DRY-WET", 17, false },
    };
    return rows;
}

const std::vector<ControlPanel::LfoRow>& ControlPanel::lfoTable()
{
    // A row ties together what belongs to one LFO: wave button and strip with the waveform
    // parameter, LED with the rate parameter and its blink countdown. The row order matters in
    // update_dependant_UI, where a waveform type without a picture takes over the picture of the
    // row before.
    static const std::vector<LfoRow> rows {
        { &ControlPanel::phaserWaveButton, &ControlPanel::phaserWaveStrip, "phaserWaveButton", "phaserWaveStrip",
          ParamIndex::Phaser_LFOWave, &ControlPanel::phaserRateLed, ParamIndex::Phaser_Rate, &ControlPanel::phaserBlinkCountdown },
        { &ControlPanel::phaserQWaveButton, &ControlPanel::phaserQWaveStrip, "phaserQWaveButton", "phaserQWaveStrip",
          ParamIndex::Phaser_Q_LFOWave, &ControlPanel::phaserQRateLed, ParamIndex::Phaser_Q_Rate, &ControlPanel::phaserQBlinkCountdown },
        { &ControlPanel::chorusWaveButton, &ControlPanel::chorusWaveStrip, "chorusWaveButton", "chorusWaveStrip",
          ParamIndex::Chorus_Wave, &ControlPanel::chorusRateLed, ParamIndex::Chorus_Rate, &ControlPanel::chorusBlinkCountdown },
        { &ControlPanel::wahWaveButton, &ControlPanel::wahWaveStrip, "wahWaveButton", "wahWaveStrip",
          ParamIndex::Wah_LFO_Wave, &ControlPanel::wahRateLed, ParamIndex::Wah_Lfo_Rate, &ControlPanel::wahBlinkCountdown },
        { &ControlPanel::tremWaveButton, &ControlPanel::tremWaveStrip, "tremWaveButton", "tremWaveStrip",
          ParamIndex::Trem_Wave, &ControlPanel::tremRateLed, ParamIndex::Trem_Rate, &ControlPanel::tremBlinkCountdown },
    };
    return rows;
}

//==============================================================================
ControlPanel::ControlPanel (QuillfenAudioProcessor& p)
    : processor (p),
      resyncs (p.resyncCount),
      phaserClips (p.phaserClipCount),
      chorusClips (p.chorusClipCount),
      outputClips (p.outputClipCount)
{
    createControls();
    setLookAndFeel (&panelLookAndFeel);

    for (std::size_t i = 0; i < sAllWaveforms.size(); ++i)
        waveformIcons[i] = EditorAssets::waveformIcon (sAllWaveforms[i]);
    for (const auto& row : lfoTable())
        for (const int type : sLFO_UI_TYPES)
        {
            // The lookup with at throws for a type without an entry, so a type added to
            // sLFO_UI_TYPES needs a picture in sWaveformPictures as well.
            auto icon = waveformIcons[(std::size_t) sWaveformPictures.at (type)];
            (this->*row.strip)->addImage (icon, type);
        }

    setWantsKeyboardFocus (true); // the arrow keys step presets
    setSize (800, 600);

    for (const auto& row : knobTable())
        (this->*row.knob)->setLookAndFeel (&lookAndFeelOf (row.column));
    for (const auto& row : toggleTable())
        (this->*row.toggle)->setLookAndFeel (&lookAndFeelOf (row.column));

    // Needs the size set above: at 800 by 600 the backdrop covers the page from y = 80 down, 520
    // high, and leaves the top 80 free.
    advancedBackdrop->setBounds (0, 80, getWidth(), getHeight() - 80);
    // Records the font heights the labels were created with. getChildren lists direct children, so
    // labels inside the advanced, weight and naming pages are not among them.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            labelFontHeights[label] = label->getFont().getHeight();

    update_UI();
    startTimer (timerIntervalMs);
}

// The page's own pointer to panelLookAndFeel has to be cleared here: the member goes away before
// the juce::Component base that holds the pointer.
ControlPanel::~ControlPanel()
{
    // The look-and-feels outlive the children that use them (members declared first).
    setLookAndFeel (nullptr);
}

// Creation order is stacking order: captions at the bottom, so they never take a click
// meant for the knob they label; the strips over the controls they open above; the
// pages over everything.
void ControlPanel::createControls()
{
    const auto add = [this] (juce::Component& child, const char* id) {
        child.setComponentID (id);
        addAndMakeVisible (child);
    };

    for (const auto& row : labelTable())
    {
        auto label = std::make_unique<juce::Label> (juce::String(), row.text);
        label->setFont (juce::Font (row.height));
        label->setJustificationType (row.left ? juce::Justification::centredLeft : juce::Justification::centred);
        label->setEditable (false);
        label->setInterceptsMouseClicks (false, false);
        // The component tree keeps a plain pointer and owns nothing, so the label is moved into
        // its member, or into captions, where it lives as long as the page.
        add (*label, row.id);
        (row.member != nullptr ? this->*row.member : captions.emplace_back()) = std::move (label);
    }

    for (const auto& row : knobTable())
    {
        auto& knob = this->*row.knob;
        // The high-pass cut-off lights its ring from the knob to the right end.
        knob = std::make_unique<juce::Slider> (row.knob == &ControlPanel::chorusHpSlider ? "right_is_zero_slider"
                                                                                          : "normal_slider");
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 16);
        knob->setRange (row.minimum, row.maximum, row.step);
        // JUCE maps a knob position p to minimum + range · p^(1/skew), so a skew below 1 gives the
        // low end more travel. With 0.3 over 50 to 20000 the middle of the travel is about 2030
        // Hz.
        knob->setSkewFactor (row.skew);
        if (row.doubleClick)
            knob->setDoubleClickReturnValue (true, *row.doubleClick);
        knob->addListener (this);
        add (*knob, row.id);
    }

    for (const auto& row : toggleTable())
    {
        auto& toggle = this->*row.toggle;
        toggle = std::make_unique<juce::ToggleButton>();
        toggle->addListener (this);
        add (*toggle, row.id);
    }

    const auto setUpBox = [&] (BoxPtr& box, const char* id) {
        box = std::make_unique<ComboBox_IgnoreKeys>();
        box->setEditableText (false);
        box->setJustificationType (juce::Justification::centredLeft);
        box->setTextWhenNoChoicesAvailable ("(no choices)");
        box->addListener (this);
        add (*box, id);
    };
    setUpBox (presetBox, "presetBox");
    presetBox->setTextWhenNothingSelected ("Presets");
    // Other instances save, copy and remove presets in the same folders.
    presetBox->beforePopup = [this]
    {
        // The scan comes first because updateUserPresets takes its names from the library's list.
        // The rebuilt menu then has ids that match that list when the user picks an item.
        processor.getPresetLibrary().scanPresetFolders();
        updateUserPresets();
    };
    for (const auto& row : boxTable())
    {
        setUpBox (this->*row.box, row.id);
        auto& box = *(this->*row.box);
        // Item ids are the fraction number plus one, with the free rate at id 1 standing for
        // fraction 0. Fraction 3 is item 4, and comboBoxChanged passes 4 - 1 = 3 to
        // setLFOBeatFracNr.
        if (row.kind == BoxKind::beatFraction)
        {
            box.addItem (sFreeRateName, 1);
            for (const auto& [number, name] : sBeatFractionNames)
                box.addItem (name, number + 1);
        }
        for (const auto& [text, id] : row.items)
        {
            if (*text == 0)
                box.addSeparator();
            else
                box.addItem (text, id);
        }
    }

    for (const auto& row : buttonTable())
    {
        auto& button = this->*row.button;
        button = std::make_unique<juce::TextButton> (row.text);
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x19000000));
        button->setClickingTogglesState (row.toggles);
        button->addListener (this);
        add (*button, row.id);
    }

    logoButton = std::make_unique<juce::ImageButton> ("QuillfenBtn");
    const auto logo = EditorAssets::logo();
    logoButton->setImages (false, true, true, logo, 1.0f, {}, logo, 1.0f, {}, logo, 1.0f, {});
    logoButton->addListener (this);
    add (*logoButton, "logoButton");
    for (const auto& row : lfoTable())
    {
        auto& button = this->*row.waveButton;
        button = std::make_unique<juce::ImageButton>();
        button->addListener (this);
        add (*button, row.buttonId);
    }

    for (const auto& row : ledTable())
    {
        auto& led = this->*row.led;
        led = std::make_unique<BlinkingLed>();
        led->setName ("new component");
        led->setLedColor (row.colour);
        led->setInterceptsMouseClicks (false, false); // indicators only
        add (*led, row.id);
    }

    for (const auto& row : lfoTable())
    {
        auto& strip = this->*row.strip;
        strip = std::make_unique<ImgSlider> ("img_slider");
        strip->setSliderStyle (juce::Slider::LinearHorizontal);
        strip->addListener (this);
        add (*strip, row.stripId);
        strip->setVisible (false);
    }

    textEditPanel = std::make_unique<TextEditPanel>();
    textEditPanel->backgroundColour = juce::Colour (0xff643264);
    textEditPanel->resultCallback = [this] (TextEditPanel* page, int result, juce::String name, juce::String madeBy,
                                            juce::String comment) {
        closeTextEditPanel (*page, result, name, std::move (madeBy), std::move (comment));
    };
    textEditPanel->nameEditor->setText ("my best preset ever", false);
    addChildComponent (*textEditPanel);

    // The backdrop is half transparent, so the page shows through, and because a component takes
    // mouse clicks by default it also shields the controls under it. It is added before the
    // advanced and weight panels so that they lie above it.
    advancedBackdrop = std::make_unique<juce::Label>();
    advancedBackdrop->setColour (juce::Label::backgroundColourId, juce::Colour (0x807d6432));
    addChildComponent (*advancedBackdrop);

    advancedPanel = std::make_unique<AdvancedPanel1> (processor);
    advancedPanel->onDependantsChanged = [this] { update_dependant_UI(); };
    advancedPanel->setBounds (45, 80, advancedPanel->getWidth(), advancedPanel->getHeight() + 5);
    addChildComponent (*advancedPanel);
    weightPanel = std::make_unique<WeightPanel> (processor);
    weightPanel->setBounds (45, 140, weightPanel->getWidth(), weightPanel->getHeight() + 5);
    addChildComponent (*weightPanel);
}

juce::LookAndFeel& ControlPanel::lookAndFeelOf (Column column)
{
    switch (column)
    {
        case Column::wah:     return wahLookAndFeel;
        case Column::chorus:  return chorusLookAndFeel;
        case Column::phaser:  return phaserLookAndFeel;
        case Column::tremolo: return tremLookAndFeel;
        case Column::page:    break;
    }
    return panelLookAndFeel;
}

//==============================================================================
float ControlPanel::value (int param) const
{
    // Values travel in the controls' own units, such as 0 to 100 for a level or Hz for a cut-off,
    // not as the 0 to 1 a host uses; update_UI puts the result into the knobs unscaled.
    return processor.getParameterValue (param);
}

void ControlPanel::setParameter (int param, float v)
{
    processor.setParameterValue (param, v, 0);
}

// One knob stands for two parameters: with wah source 2 it edits the threshold, with another
// source the sensitivity. Reading and writing must both go through here, since the row's own param
// is the threshold in either case.
int ControlPanel::parameterOf (const KnobRow& row) const
{
    if (row.kind == KnobKind::wahEnvelope)
        return rounded (ParamIndex::Wah_Src) == 2 ? ParamIndex::Wah_EnvThresh : ParamIndex::Wah_EnvSens;
    return row.param;
}

// Null means the slider is no knob of the table, such as a waveform strip, and the callbacks rely
// on that. The row belongs to a static table, so the pointer stays valid.
const ControlPanel::KnobRow* ControlPanel::findKnob (const juce::Slider* slider) const
{
    for (const auto& row : knobTable())
        if ((this->*row.knob).get() == slider)
            return &row;
    return nullptr;
}

const ControlPanel::LfoRow* ControlPanel::findStrip (const juce::Slider* slider) const
{
    for (const auto& row : lfoTable())
        if ((this->*row.strip).get() == slider)
            return &row;
    return nullptr;
}

// Makes the double-click swing between two values. The chorus depth pair is 5 and 20: at 5 the
// next double-click goes to 20, at 20 to 5, and elsewhere the target stays as it was. Both sides
// are compared as float because the value may have been through a float parameter, after which a
// comparison in double could miss.
void ControlPanel::setDoubleClickFromPair (juce::Slider& knob, const KnobRow& row, double v)
{
    if (! row.pair)
        return;
    const auto [a, b] = *row.pair;
    if ((float) v == (float) a)
        knob.setDoubleClickReturnValue (true, b);
    else if ((float) v == (float) b)
        knob.setDoubleClickReturnValue (true, a);
}

//==============================================================================
void ControlPanel::update_UI()
{
    // Notifications are off here and below; otherwise a refresh would come back through the
    // listeners as if the user had turned the control. The wah envelope knob may still carry the
    // range of its other parameter at this point; showWahEnvelopeRange sets range and value again
    // when the source is an envelope.
    for (const auto& row : knobTable())
        (this->*row.knob)->setValue (value (parameterOf (row)), juce::dontSendNotification);
    // After a load the double-click of these goes to the other end of their pair.
    for (auto* knob : { &dryWetSlider, &phaserFeedbackSlider, &phaserLevelSlider })
        setDoubleClickFromPair (**knob, *findKnob (knob->get()), (*knob)->getValue());

    // The inverse of comboBoxChanged: 4 poles select id 4, while wah mode 0 and beat fraction 0
    // select id 1.
    for (const auto& row : boxTable())
        (this->*row.box)->setSelectedId (rounded (row.param) + (row.kind == BoxKind::itemId ? 0 : 1),
                                         juce::dontSendNotification);

    dawButton->setToggleState (processor.BPM_From_DAW_Control != 0, juce::dontSendNotification);
    for (const auto& row : toggleTable())
        (this->*row.toggle)->setToggleState (isSwitchOn (value (row.param)), juce::dontSendNotification);

    // The lit button follows from the three destinations, not from the last click. Destinations of
    // 0, 0, 0 count as parallel and 3, 4, 1 as serial; another mix lights neither button.
    const int phaserDest = rounded (ParamIndex::Phaser_OutDest), chorusDest = rounded (ParamIndex::Chorus_OutDest),
              wahDest = rounded (ParamIndex::Wah_OutDest);
    const bool parallel = phaserDest == 0 && chorusDest == 0 && wahDest == 0;
    const bool serial = phaserDest == 3 && chorusDest == 4 && wahDest == 1;
    parallelButton->setToggleState (parallel, juce::dontSendNotification);
    serialButton->setToggleState (serial, juce::dontSendNotification);

    // An effect that feeds another one mixes its own dry signal in.
    for (const auto& [label, dest] : { std::pair { &phaserLevelLabel, phaserDest }, std::pair { &chorusLevelLabel, chorusDest },
                                       std::pair { &wahLevelLabel, wahDest } })
        (*label)->setText (dest == 0 ? "LEVEL" : "DRY-WET", juce::dontSendNotification);

    advancedPanel->update_UI(); // ends in update_dependant_UI
    weightPanel->update_UI();
    updateUserPresets();
}

void ControlPanel::update_dependant_UI()
{
    auto picture = waveformIcons[(std::size_t) Waveform::sine];
    for (const auto& row : lfoTable())
    {
        // The parameter carries the type in its whole part and a position within that type in the
        // fraction: 4.5 is type 4, sawUp. The picture needs the whole part, while the strip is
        // given the full value.
        const float x = value (row.waveParam);
        // A type without a picture keeps the one chosen for the button before it.
        if (const auto found = sWaveformPictures.find ((int) x); found != sWaveformPictures.end())
            picture = waveformIcons[(std::size_t) found->second];
        (this->*row.waveButton)->setImages (false, true, true, picture, 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});
        (this->*row.strip)->showStoredValue (x);
    }

    // The box stores its id minus one, so 2 is the third tremolo mode, the one that enables the
    // cross-over knob.
    const bool harmonic = rounded (ParamIndex::Trem_Mode) == 2;
    tremCrossoverSlider->setEnabled (harmonic);
    tremCrossoverLabel->setEnabled (harmonic);

    const int source = rounded (ParamIndex::Wah_Src);
    // Sources 1, 2, 5 and 9 are treated as envelopes: the envelope knob is enabled and the wah's
    // LFO controls are disabled. A new source of that sort has to be added here, and to
    // parameterOf and the call below if it uses the threshold.
    const bool envelope = source == 1 || source == 2 || source == 5 || source == 9;
    wahEnvSlider->setEnabled (envelope);
    wahEnvLabel->setEnabled (envelope);
    for (juce::Component* lfoControl : { (juce::Component*) wahRateSlider.get(), (juce::Component*) wahBeatBox.get(),
                                         (juce::Component*) wahWaveButton.get(), (juce::Component*) wahRateLabel.get() })
        lfoControl->setEnabled (! envelope);
    // The LED goes on blinking at the LFO's rate, since the timer does not look at the source; it
    // is merely dimmed.
    wahRateLed->setAlpha (envelope ? 0.5f : 1.0f);
    if (envelope)
        showWahEnvelopeRange (source == 2);

    advancedPanel->update_dependant_UI (1);
}

// The range goes in before the value, because a slider clamps what it is given: a threshold of -30
// set while the range was still 0 to 1 would show as 0. The sensitivity's skew of 1.5 gives the
// high end more of the travel, with about 0.63 at the middle.
void ControlPanel::showWahEnvelopeRange (bool threshold)
{
    if (threshold)
    {
        wahEnvSlider->setRange (-80.0, 0.0, 0.1);
        wahEnvSlider->setSkewFactor (0.35);
    }
    else
    {
        wahEnvSlider->setRange (0.0, 1.0, 0.001);
        wahEnvSlider->setSkewFactor (1.5);
    }
    wahEnvLabel->setText (threshold ? "THRESH" : "SENS", juce::dontSendNotification);
    wahEnvSlider->setValue (value (threshold ? ParamIndex::Wah_EnvThresh : ParamIndex::Wah_EnvSens),
                            juce::dontSendNotification);
}

// Rebuilds the preset menu from scratch: the commands on offer, a separator, then the presets in
// the set's order. A preset's id is firstPresetId plus its position in that set, so an id can be
// read back correctly as long as the library still holds the list the menu was built from. Nothing
// is scanned here; callers that need fresh names scan first.
void ControlPanel::updateUserPresets()
{
    auto& library = processor.getPresetLibrary();
    const auto names = library.getUserPresets();
    const int current = library.getCurrentPresetIndex();
    const bool modified = library.isPresetModified();
    // With no current preset and the factory presets in place, the menu offers Add, Save as
    // Default and Reset to Default; Remove needs a current preset and Save a changed one.
    const PresetMenuState state { hasUnlistedFactoryPresets (names), modified, current >= 0 };

    // Silent, as is the selection below, because a notification would arrive at comboBoxChanged
    // and run a command.
    presetBox->clear (juce::dontSendNotification);
    for (const auto& row : presetCommandTable())
        if (row.offered (state))
            presetBox->addItem (row.text, row.id);
    presetBox->addSeparator();

    auto* root = presetBox->getRootMenu();
    int k = 0;
    for (const auto& name : names)
    {
        if (name.containsChar (':'))
        {
            root->setLookAndFeel (&panelLookAndFeel);
            add_groups_2_menu (k, name, root);
        }
        else
        {
            presetBox->addItem (name, firstPresetId + k);
        }
        // Counts grouped names too, so k stays the position in the set.
        ++k;
    }

    const int selected = current >= 0 ? firstPresetId + current : 0;
    // The mark goes on the item where it stands, so a grouped preset shows its name in the group.
    if (modified && presetBox->indexOfItemId (selected) >= 0)
    {
        // A changed preset Lead:Bright reads * Bright * inside the Lead group; a name without a
        // colon is marked whole.
        const auto name = nameAt (names, current);
        presetBox->changeItemText (selected, "* " + (name.containsChar (':') ? name.fromFirstOccurrenceOf (":", false, false)
                                                                              : name) + " *");
    }
    presetBox->setSelectedId (selected, juce::dontSendNotification);
    presetBox->resized(); // its text's font fits the new items

    showPresetStatus();
}

// Notes the problem without drawing it; callers follow with updateUserPresets or update_UI, which
// reach showPresetStatus. The name of the current preset is kept beside it so that the message
// goes once another preset is current, and the tick count lets timerCallback take it down after
// presetProblemMs.
void ControlPanel::showPresetProblem (const juce::String& problem)
{
    presetProblem = problem;
    presetOfProblem = processor.getPresetLibrary().getPresetTexts().name;
    presetProblemTicks = presetProblemMs / timerIntervalMs;
}

// The line under the preset box: a problem while it stands, else the preset's author.
void ControlPanel::showPresetStatus()
{
    const auto texts = processor.getPresetLibrary().getPresetTexts();
    if (texts.name != presetOfProblem)
        presetProblem = {};
    presetStatusLabel->setText (presetProblem.isNotEmpty() ? presetProblem
                                : texts.madeBy.isNotEmpty() ? "made by: " + texts.madeBy
                                                            : juce::String(),
                                juce::dontSendNotification);
}

// Puts the name into nested sub-menus, one per colon, by handling its first part and recursing
// with the rest. For Wah:Funk:Slow with k = 7 the group is Wah, the recursion finds or makes Funk
// in it, and Slow is added there with id firstPresetId + 7. k is passed down unchanged, since the
// id refers to the full name in the set.
void ControlPanel::add_groups_2_menu (int k, juce::String name, juce::PopupMenu* menu)
{
    const auto group = name.upToFirstOccurrenceOf (":", false, false);
    const auto rest = name.fromFirstOccurrenceOf (":", false, false);
    const auto place = [&] (juce::PopupMenu& into) {
        if (rest.containsChar (':'))
            add_groups_2_menu (k, rest, &into);
        else
            into.addItem (firstPresetId + k, rest);
    };

    // Only the first item of that name counts: a preset named like the group carries no
    // sub-menu, and then the group gets a sub-menu of its own beside it.
    for (juce::PopupMenu::MenuItemIterator items (*menu, false); items.next();)
    {
        auto& item = items.getItem();
        if (item.text != group)
            continue;
        if (item.subMenu != nullptr)
            return place (*item.subMenu);
        break;
    }

    // The sub-menu is filled before it is added, because addSubMenu takes a copy: items put into
    // the local one afterwards would not appear.
    juce::PopupMenu subMenu;
    subMenu.setLookAndFeel (&panelLookAndFeel);
    place (subMenu);
    menu->addSubMenu (group, subMenu);
}

// Compares by preset name, as presetNameOf turns the file name into the form the list uses, and
// stops at the first one missing. The folder is read from disk on each call, and so on each menu
// rebuild.
bool ControlPanel::hasUnlistedFactoryPresets (const std::set<juce::String>& listed) const
{
    const auto& folder = processor.getPresetLibrary().getFactoryPresetDir();
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
        if (listed.count (PresetFiles::presetNameOf (file.getFileNameWithoutExtension())) == 0)
            return true;
    return false;
}

// Every command ends in a rebuilt menu, so the box shows the current preset again;
// "Add preset" keeps its text until the naming panel closes.
void ControlPanel::runPresetCommand (int id)
{
    auto& library = processor.getPresetLibrary();
    // The chosen item names a preset of the list the menu showed; the folders are read
    // again before the command, as other instances may have changed them since.
    const auto chosenPreset = nameAt (library.getUserPresets(), id - firstPresetId);
    library.scanPresetFolders();
    // Cleared before the command so that a message standing afterwards is this command's own.
    presetProblem = {};
    switch (id)
    {
        case addPresetId:
            return openTextEditPanel();
        case savePresetId:
            if (library.getPresetTexts().name.isNotEmpty() && ! processor.saveCurrentPreset())
                showPresetProblem (sNotSaved);
            break;
        case saveDefaultId:
            if (! processor.saveAsDefault())
                showPresetProblem (sDefaultNotSaved);
            break;
        case resetDefaultId:
            processor.resetToDefault();
            break;
        case removePresetId:
            if (library.getCurrentPresetIndex() >= 0 && ! processor.removeCurrentPreset())
                showPresetProblem (sNotRemoved);
            break;
        case copyFactoryId:
            processor.copyFactoryPresets();
            break;
        default:
            // The name rather than the id is used from here on, since the fresh scan may have
            // shifted positions. A name no longer listed is reported without a load being tried,
            // and a result other than 0 from loadUserPreset counts as a failure.
            if (chosenPreset.isNotEmpty()
                && (library.getUserPresetIndx (chosenPreset) < 0 || processor.loadUserPreset (chosenPreset, 0) != 0))
                showPresetProblem (sNotLoaded);
            break;
    }
    updateUserPresets();
}

void ControlPanel::openTextEditPanel()
{
    const auto& library = processor.getPresetLibrary();
    std::optional<TextEditPanel::Proposal> proposal;
    if (const int current = library.getCurrentPresetIndex(); current >= 0)
    {
        const auto texts = library.getPresetTexts();
        // A changed preset's item carries the change marks, which belong to no name.
        const auto base = library.isPresetModified() ? texts.name
                                                     : presetBox->getItemText (presetBox->indexOfItemId (firstPresetId + current));
        // The plus sign makes the proposed name differ from the current preset's: Lead becomes
        // Lead+.
        proposal = TextEditPanel::Proposal { base + "+", texts.madeBy, texts.comment };
    }
    textEditPanel->open (proposal, library.isCloudEnabled());
}

// A save that did not happen leaves the panel open, saying why, so the texts are not lost.
void ControlPanel::closeTextEditPanel (TextEditPanel& page, int result, const juce::String& name, juce::String madeBy,
                                       juce::String comment)
{
    // A result of 1 asks for a save; other results just close the panel. The early return on
    // failure skips the menu rebuild as well.
    if (result == 1 && ! processor.writeUserPreset (name, &madeBy, &comment))
        return page.showMessage (whyNotSaved (name));
    // Runs after a cancel too, so that the box goes from the Add preset entry back to the current
    // preset.
    updateUserPresets();
    page.setVisible (false);
}

//==============================================================================
void ControlPanel::sliderValueChanged (juce::Slider* slider)
{
    const auto v = (float) slider->getValue();
    // sliderDragStarted resets both values, so at the end of a drag this holds the largest single
    // jump in it, which sliderDragEnded uses to tell a click on a strip from a drag along it.
    largestSliderStep = std::max (largestSliderStep, std::abs (lastSliderValue - v));
    lastSliderValue = v;

    if (const auto* lfo = findStrip (slider))
    {
        float fraction = 0.0f;
        // The id and the fraction add up to the stored value: type 4 with 0.25 becomes 4.25, which
        // update_dependant_UI takes apart again.
        const int id = (this->*lfo->strip)->getID1 (fraction);
        setParameter (lfo->waveParam, (float) id + fraction);
        return;
    }

    const auto* row = findKnob (slider);
    if (row == nullptr)
        return;

    switch (row->kind)
    {
        case KnobKind::plain:
        case KnobKind::wahEnvelope:
            setParameter (parameterOf (*row), v);
            break;
        case KnobKind::tempo:
            processor.BPM_From_DAW_Control = 0; // turning the tempo knob ends following the host
            processor.setParameterValue (ParamIndex::BPM, v, 1);
            break;
        case KnobKind::lfoRate:
            processor.setLFOFreq (row->fractionParam, v, row->param);
            // The LED would otherwise wait out the countdown of the old rate. At rate 0 the half
            // period is 500000 ms, so a knob turned up from 0 could leave it still for over eight
            // minutes.
            for (const auto& lfo : lfoTable())
                if (lfo.rateParam == row->param)
                    this->*lfo.blinkCountdown = 0;
            update_UI();
            break;
    }
    // Done on each change, not just after a double-click, so that dragging to one end of the pair
    // also aims the next double-click at the other.
    setDoubleClickFromPair (*slider, *row, v);
}

void ControlPanel::sliderDragStarted (juce::Slider* slider)
{
    // Taken before the handle moves, so that the jump of a click counts as a step from where the
    // strip stood.
    lastSliderValue = (float) slider->getValue();
    largestSliderStep = 0.0f;
    if (const auto* row = findKnob (slider))
    {
        // Remembered because the parameter behind the wah envelope knob depends on the wah source:
        // if that changed during the drag, asking parameterOf again at the end would close the
        // gesture on a different parameter.
        gestureParameter = parameterOf (*row);
        if (auto* parameter = processor.getParameters()[gestureParameter])
            parameter->beginChangeGesture();
    }
}

void ControlPanel::sliderDragEnded (juce::Slider* slider)
{
    if (const auto* lfo = findStrip (slider))
    {
        auto& strip = *(this->*lfo->strip);
        const auto& ids = strip.getIds();
        const int n = (int) ids.size();
        // The value runs over the n cells from 0 to 1: with 10 cells, 0.37 falls in cell 3, and
        // 1.0 would give 10, one past the end, hence the minimum. The test below calls a step a
        // jump when it exceeds half a cell, 0.05 here.
        const int index = std::min ((int) (strip.getValue() * n), n - 1);
        strip.setVisible (false);
        // A jump into a cell, as a click makes, picks the middle of that waveform.
        if (largestSliderStep > 0.5f / (float) n)
            setParameter (lfo->waveParam, (float) ids[(std::size_t) index] + 0.5f);
        return;
    }

    if (findKnob (slider) != nullptr && gestureParameter >= 0)
    {
        if (auto* parameter = processor.getParameters()[gestureParameter])
            parameter->endChangeGesture();
        // Marks that no gesture is open, so the host gets no end without a beginning.
        gestureParameter = -1;
    }
}

void ControlPanel::buttonClicked (juce::Button* button)
{
    // JUCE flips a toggling button before it calls the listeners, so this is the state after the
    // click.
    const bool on = button->getToggleState();

    for (const auto& row : toggleTable())
        if (button == (this->*row.toggle).get())
            return setParameter (row.param, on ? 1.0f : 0.0f);
    for (const auto& row : lfoTable())
        if (button == (this->*row.waveButton).get())
            return (this->*row.strip)->setVisible (true);

    if (button == logoButton.get())
    {
        juce::URL (sWebSite).launchInDefaultBrowser();
    }
    else if (button == helpButton.get())
    {
        openManual();
    }
    else if (button == prevPresetButton.get() || button == nextPresetButton.get())
    {
        presetProblem = {};
        if (button == prevPresetButton.get())
            processor.loadPrevUserPreset();
        else
            processor.loadNextUserPreset();
        update_UI();
    }
    else if (button == serialButton.get() || button == parallelButton.get())
    {
        if (button == serialButton.get())
            processor.setRoutingSerial();
        else
            processor.setRoutingParallel();
        update_UI(); // a click on the lit routing button leaves it lit
    }
    else if (button == advancedButton.get())
    {
        advancedBackdrop->setVisible (on);
        advancedPanel->setVisible (on);
        if (on)
            weightPanel->setVisible (false);
        update_UI();
    }
    else if (button == dawButton.get())
    {
        processor.BPM_From_DAW_Control = on ? 1 : 0;
        if (on)
            setParameter (ParamIndex::BPM, processor.hostBpm);
    }
    else if (button == resetLfoButton.get())
    {
        processor.ResyncPhases();
    }
}

// The manual sits with the factory presets in the bundle's Resources folder. The
// opener may fail only after a while (no viewer for PDF files), so its failure is
// said when it comes, if the page is still there.
void ControlPanel::openManual()
{
    const auto manual = processor.getPresetLibrary().getFactoryPresetDir().getChildFile (sHelpDocument);
    // An empty problem clears an older message, and the test below uses the same string to decide
    // whether there is a file to open.
    showPresetProblem (manual.existsAsFile() ? juce::String() : sNoManual);
    if (presetProblem.isEmpty())
    {
        DocumentOpener::open (manual, [page = juce::Component::SafePointer<ControlPanel> (this)]
        {
            if (page != nullptr)
            {
                page->showPresetProblem (sManualNotOpened);
                page->update_UI();
            }
        });
    }
    update_UI();
}

void ControlPanel::comboBoxChanged (juce::ComboBox* box)
{
    const int id = box->getSelectedId();
    if (box == presetBox.get())
        return runPresetCommand (id);

    for (const auto& row : boxTable())
    {
        if (box != (this->*row.box).get())
            continue;
        switch (row.kind)
        {
            case BoxKind::itemId:         setParameter (row.param, (float) id); break;
            case BoxKind::itemIdMinusOne: setParameter (row.param, (float) (id - 1)); break;
            case BoxKind::beatFraction:
                processor.setLFOBeatFracNr (row.param, id - 1, row.rateParam);
                update_UI();
                return;
        }
        if (row.changesDependants)
            update_dependant_UI();
        return;
    }
}

//==============================================================================
// A blinking LED toggles when its countdown is used up, so it changes state once per
// half period, one tick more than the truncated quotient.
void ControlPanel::timerCallback()
{
    // After a transport start or RESET LFO's every LED restarts lit, in step with its LFO.
    if (resyncs.moved())
    {
        // Off with the countdown used up makes the blinkTick calls further down, in this same
        // callback, switch the LED on. Moving this block below them would delay the restart by a
        // tick.
        bpmBlinkCountdown = 0;
        bpmLed->setLedState (BlinkingLed::ledOff);
        for (const auto& row : lfoTable())
        {
            this->*row.blinkCountdown = 0;
            (this->*row.rateLed)->setLedState (BlinkingLed::ledOff);
        }
    }

    const float bpm = value (ParamIndex::BPM);
    // At 120 BPM a beat is 500 ms and the half period 250 ms. A tempo of 0 or less skips the
    // division and gives 0.5 ms, which truncates to no ticks, so the LED toggles on each tick.
    bpmLed->blinkTick (bpmBlinkCountdown, bpm > 0.0f ? 60000.0f / bpm * 0.5f : 0.5f, timerIntervalMs);
    for (const auto& row : lfoTable())
    {
        // 2 Hz gives a half period of 250 ms, and a rate of 0 the 500000 ms that keep the LED all
        // but still.
        const float rate = value (row.rateParam);
        (this->*row.rateLed)->blinkTick (this->*row.blinkCountdown, rate > 0.0f ? 1000.0f / rate * 0.5f : 500000.0f, timerIntervalMs);
    }

    // A clip LED shows recent clipping: on when its count has moved, off again on the first tick
    // without a change.
    for (const auto& [clips, led] : { std::pair { &phaserClips, phaserClipLed.get() },
                                      std::pair { &chorusClips, chorusClipLed.get() },
                                      std::pair { &outputClips, outputClipLed.get() } })
        led->setLedState (clips->moved() ? BlinkingLed::ledOn : BlinkingLed::ledOff);

    if (presetProblem.isNotEmpty() && --presetProblemTicks <= 0)
    {
        presetProblem = {};
        showPresetStatus();
    }
}

// The page's combo boxes pass the arrow keys on, so they arrive here even when a box has the
// focus. Returning false for another key lets JUCE offer it to the page's parent.
bool ControlPanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::upKey)
        processor.loadPrevUserPreset();
    else if (key == juce::KeyPress::downKey)
        processor.loadNextUserPreset();
    else
        return false;
    presetProblem = {};
    return true;
}
