#pragma once

#include "editor/BlinkingLed.h"
#include "editor/ComboBox_IgnoreKeys.h"
#include "editor/CounterWatch.h"
#include "editor/ImgSlider.h"
#include "editor/QuillLNF.h"
#include "editor/pages/AdvPanel1.h"
#include "editor/pages/TextEditPanel.h"
#include "editor/pages/WeightPanel.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class QuillfenAudioProcessor;

// The main page: the four effect columns, the header with routing and presets, and
// the tempo and dry/wet corner. Controls keep no state: each writes to the processor
// at once and update_UI reads everything back, whoever changed it. Every child has
// its member's name as component ID, which the layout table places by.
class ControlPanel : public juce::Component,
                     public juce::Timer,
                     public juce::Slider::Listener,
                     public juce::TextEditor::Listener,
                     public juce::Button::Listener,
                     public juce::ComboBox::Listener
{
public:
    static constexpr int timerIntervalMs = 20;
    // Item ids of the preset box: the commands, then one per listed preset from firstPresetId.
    enum PresetMenuId { addPresetId = 1, savePresetId, saveDefaultId, resetDefaultId, removePresetId, copyFactoryId,
                        firstPresetId };

    explicit ControlPanel (QuillfenAudioProcessor&);
    ~ControlPanel() override;

    // Sets every control from the processor without notifying anyone.
    void update_UI();
    // What depends on other settings: waveform pictures, enablement, the wah envelope knob.
    void update_dependant_UI();
    // Rebuilds the preset box (commands, then the presets, grouped by the parts of their
    // names before a ":"), its selection and the author line under it.
    void updateUserPresets();
    // Places preset k, whose name holds a ":", in the sub-menu tree of menu.
    void add_groups_2_menu (int k, juce::String name, juce::PopupMenu* menu);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void timerCallback() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    using SliderPtr = std::unique_ptr<juce::Slider>;
    using TogglePtr = std::unique_ptr<juce::ToggleButton>;
    using BoxPtr = std::unique_ptr<ComboBox_IgnoreKeys>;
    using ButtonPtr = std::unique_ptr<juce::TextButton>;
    using ImageButtonPtr = std::unique_ptr<juce::ImageButton>;
    using LedPtr = std::unique_ptr<BlinkingLed>;
    using StripPtr = std::unique_ptr<ImgSlider>;
    using LabelPtr = std::unique_ptr<juce::Label>;

    enum class Column { page, wah, chorus, phaser, tremolo };
    // What a knob's change does beyond setting its parameter.
    enum class KnobKind { plain, lfoRate, tempo, wahEnvelope };
    // What a box writes: its item id, or id - 1, or a beat fraction with its rate.
    enum class BoxKind { itemId, itemIdMinusOne, beatFraction };

    struct KnobRow
    {
        SliderPtr ControlPanel::*knob;
        const char* id;
        int param;                  // for a rate knob the rate; the wah envelope's is chosen by its source
        double minimum, maximum, step, skew;
        Column column;
        std::optional<double> doubleClick;
        std::optional<std::pair<double, double>> pair; // a double-click toggles between these
        KnobKind kind = KnobKind::plain;
        int fractionParam = -1;     // rate knobs: their beat fraction, set to free
    };
    struct ToggleRow { TogglePtr ControlPanel::*toggle; const char* id; int param; Column column; };
    struct BoxRow
    {
        BoxPtr ControlPanel::*box;
        const char* id;
        int param;
        BoxKind kind;
        std::vector<std::pair<const char*, int>> items; // beat boxes take the beat list; an empty text is a separator
        int rateParam = -1;          // beat boxes
        bool changesDependants = false;
    };
    struct ButtonRow { ButtonPtr ControlPanel::*button; const char* id; const char* text; bool toggles; };
    struct LedRow { LedPtr ControlPanel::*led; const char* id; BlinkingLed::LedColors colour; };
    struct LabelRow { LabelPtr ControlPanel::*member; const char* id; const char* text; float height; bool left; };
    // An effect LFO as the page shows it: its waveform button and strip, and its rate LED.
    struct LfoRow
    {
        ImageButtonPtr ControlPanel::*waveButton;
        StripPtr ControlPanel::*strip;
        const char* buttonId;
        const char* stripId;
        int waveParam;
        LedPtr ControlPanel::*rateLed;
        int rateParam;
        int ControlPanel::*blinkCountdown;
    };

    // What the preset box's command items depend on.
    struct PresetMenuState { bool factoryPresetsMissing, modified, hasCurrent; };
    struct PresetCommandRow { int id; const char* text; bool (*offered) (const PresetMenuState&); };

    static const std::vector<PresetCommandRow>& presetCommandTable();
    static const std::vector<KnobRow>& knobTable();
    static const std::vector<ToggleRow>& toggleTable();
    static const std::vector<BoxRow>& boxTable();
    static const std::vector<ButtonRow>& buttonTable();
    static const std::vector<LedRow>& ledTable();
    static const std::vector<LabelRow>& labelTable();
    static const std::vector<LfoRow>& lfoTable();

    void createControls();
    juce::LookAndFeel& lookAndFeelOf (Column);
    const KnobRow* findKnob (const juce::Slider*) const;
    const LfoRow* findStrip (const juce::Slider*) const;
    int parameterOf (const KnobRow&) const;
    float value (int param) const;
    int rounded (int param) const { return (int) (value (param) + 0.5f); }
    void setParameter (int param, float v);
    void setDoubleClickFromPair (juce::Slider&, const KnobRow&, double v);
    void showWahEnvelopeRange (bool threshold);
    void scaleFonts (float scale);
    bool hasUnlistedFactoryPresets (const std::set<juce::String>& listed) const;
    void runPresetCommand (int id);
    void openTextEditPanel();
    void showPresetProblem (const juce::String& problem);
    void showPresetStatus();
    // Opens the user manual; when it is missing or cannot be opened, says so under the preset box.
    void openManual();
    void closeTextEditPanel (TextEditPanel&, int result, const juce::String& name, juce::String madeBy,
                             juce::String comment);

    QuillfenAudioProcessor& processor;
    CounterWatch resyncs, phaserClips, chorusClips, outputClips;

    QuillLNF_Magenta panelLookAndFeel;
    ForcePopupsInParentWindow wahLookAndFeel;
    QuillLNF_Cyan tremLookAndFeel;
    QuillLNF_Purple phaserLookAndFeel;
    QuillLNF_Magenta chorusLookAndFeel;

    float lastSliderValue = 0.0f;
    float largestSliderStep = 0.0f;
    int gestureParameter = -1; // the parameter whose host gesture a knob drag holds open
    int bpmBlinkCountdown = 0, phaserBlinkCountdown = 0, phaserQBlinkCountdown = 0, chorusBlinkCountdown = 0,
        wahBlinkCountdown = 0, tremBlinkCountdown = 0;
    std::array<juce::Image, 7> waveformIcons;
    std::map<juce::Label*, float> labelFontHeights;
    // Why the last preset command failed, or that the manual could not be opened: shown
    // under the preset box for a few seconds, or until the current preset changes,
    // whoever changes it.
    juce::String presetProblem, presetOfProblem;
    int presetProblemTicks = 0;
    static constexpr int presetProblemMs = 5000;

    SliderPtr wahLevelSlider, wahFreqSlider, wahRateSlider, wahDepthSlider, wahQSlider, wahEnvSlider,
        chorusLevelSlider, chorusTimeSlider, chorusRateSlider, chorusDepthSlider, chorusFeedbackSlider,
        chorusSatSlider, chorusLpSlider, chorusHpSlider, phaserLevelSlider, phaserFeedbackSlider, phaserRateSlider,
        phaserQRateSlider, tremLevelSlider, tremRateSlider, tremDepthSlider, tremCrossoverSlider, bpmSlider,
        dryWetSlider;
    TogglePtr wahOnToggle, wahUpToggle, chorusOnToggle, phaserOnToggle, phaserPhaseToggle, tremOnToggle,
        tremPhaseToggle;
    BoxPtr presetBox, phaserPolesBox, phaserRangeBox, phaserModeBox, wahFlavorBox, tremModeBox, wahSourceBox,
        phaserBeatBox, phaserQBeatBox, chorusBeatBox, wahBeatBox, tremBeatBox;
    ButtonPtr serialButton, parallelButton, prevPresetButton, nextPresetButton, advancedButton, helpButton,
        dawButton, resetLfoButton;
    ImageButtonPtr logoButton, phaserWaveButton, phaserQWaveButton, chorusWaveButton, wahWaveButton, tremWaveButton;
    StripPtr phaserWaveStrip, phaserQWaveStrip, chorusWaveStrip, wahWaveStrip, tremWaveStrip;
    LedPtr bpmLed, phaserRateLed, phaserQRateLed, chorusRateLed, wahRateLed, tremRateLed, phaserClipLed,
        chorusClipLed, outputClipLed;
    LabelPtr wahLevelLabel, chorusLevelLabel, phaserLevelLabel, wahRateLabel, wahEnvLabel, tremCrossoverLabel,
        presetStatusLabel;
    std::vector<LabelPtr> captions;

    std::unique_ptr<TextEditPanel> textEditPanel;
    std::unique_ptr<juce::Label> advancedBackdrop;
    std::unique_ptr<AdvancedPanel1> advancedPanel;
    std::unique_ptr<WeightPanel> weightPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPanel)
};
