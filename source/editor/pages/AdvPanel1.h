#pragma once

#include "editor/BlinkingLed.h"
#include "editor/ComboBox_IgnoreKeys.h"
#include "editor/CounterWatch.h"
#include "editor/ImgSlider.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QuillfenAudioProcessor;

// The advanced settings page, shown over the main page while ADVANCED is on: MIDI
// settings, the two modulation slots, gains, pans, stereo spread and output routing,
// the wah envelope times and the tremolo threshold. Like the main page it keeps no
// state: every control writes to the processor at once and update_UI reads it all
// back. Every child has its member's name as component ID, which the layout places by.
class AdvancedPanel1 : public juce::Component,
                       public juce::Timer,
                       public juce::ComboBox::Listener,
                       public juce::Slider::Listener,
                       public juce::Button::Listener
{
public:
    static constexpr int timerIntervalMs = 20;
    static constexpr float naturalWidth = 700.0f, naturalHeight = 480.0f;

    explicit AdvancedPanel1 (QuillfenAudioProcessor&);
    ~AdvancedPanel1() override;

    // Sets every control from the processor without notifying anyone.
    void update_UI();
    // Waveform pictures, enablement by output channels and routing, the threshold's arc.
    // Unless the host page asked (calledByParent 1), the host page's dependants follow.
    void update_dependant_UI (int calledByParent);

    // Set by the page that hosts this one, so that its own dependants follow ours.
    std::function<void()> onDependantsChanged;

    void paint (juce::Graphics&) override;
    void resized() override;
    void modifierKeysChanged (const juce::ModifierKeys&) override {} // not passed on to the main page
    void timerCallback() override;

    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

private:
    using SliderPtr = std::unique_ptr<juce::Slider>;
    using TogglePtr = std::unique_ptr<juce::ToggleButton>;
    using BoxPtr = std::unique_ptr<juce::ComboBox>;
    using ImageButtonPtr = std::unique_ptr<juce::ImageButton>;
    using LedPtr = std::unique_ptr<BlinkingLed>;
    using StripPtr = std::unique_ptr<ImgSlider>;
    using LabelPtr = std::unique_ptr<juce::Label>;

    struct KnobRow
    {
        SliderPtr AdvancedPanel1::*knob;
        const char* id;
        const char* name;            // tells the look-and-feel from which end the arc is lit
        int param;
        double minimum, maximum, step, skew;
        int textBoxHeight;
        std::optional<double> doubleClick;
        std::optional<std::pair<double, double>> pair; // a double-click toggles between these
    };
    // What a box is bound to: a MIDI setting or a parameter, by item id - 1.
    enum class BoxKind { progChangeMode, midiChannel, parameter, outDestination, beatFraction };
    struct BoxRow
    {
        BoxPtr AdvancedPanel1::*box;
        const char* id;
        BoxKind kind;
        int param = -1;
        std::vector<std::pair<const char*, int>> items {}; // beat boxes and the channel box fill their own
        int rateParam = -1; // beat boxes
    };
    enum class ToggleKind { ccReceive, dawMidi, parameter };
    struct ToggleRow { TogglePtr AdvancedPanel1::*toggle; const char* id; const char* name; ToggleKind kind; int param = -1; };
    struct LedRow { LedPtr AdvancedPanel1::*led; const char* id; BlinkingLed::LedColors colour; };
    struct LabelRow { LabelPtr AdvancedPanel1::*member; const char* id; const char* text; float height; juce::Justification justification; };
    // A modulation slot as the page shows it: rate knob, LED, waveform button and strip.
    struct SlotRow
    {
        SliderPtr AdvancedPanel1::*rateKnob;
        LedPtr AdvancedPanel1::*led;
        int AdvancedPanel1::*blinkCountdown;
        ImageButtonPtr AdvancedPanel1::*waveButton;
        StripPtr AdvancedPanel1::*strip;
        const char* buttonId;
        const char* stripId;
        int rateParam, fractionParam, sourceParam;
        std::atomic<int> QuillfenAudioProcessor::*sourceCode;
    };

    static const std::vector<KnobRow>& knobTable();
    static const std::vector<BoxRow>& boxTable();
    static const std::vector<ToggleRow>& toggleTable();
    static const std::vector<LedRow>& ledTable();
    static const std::vector<LabelRow>& labelTable();
    static const std::vector<SlotRow>& slotTable();

    void createControls();
    const KnobRow* findKnob (const juce::Slider*) const;
    const SlotRow* findStrip (const juce::Slider*) const;
    float value (int param) const;
    int rounded (int param) const { return (int) (value (param) + 0.5f); }
    void setParameter (int param, float v);
    void scaleFonts (float scale);

    QuillfenAudioProcessor& processor;
    CounterWatch resyncs, outputClips;

    int lfo1BlinkCountdown = 0, lfo2BlinkCountdown = 0;
    float lastSliderValue = 0.0f;
    float largestSliderStep = 0.0f;
    std::array<juce::Image, 7> waveformIcons;
    std::map<juce::Label*, float> labelFontHeights;

    SliderPtr slewRateSlider, mod1DepthSlider, lfo1RateSlider, wahPanSlider, chorusPanSlider, phaserPanSlider,
        tremPanSlider, inGainSlider, outGainSlider, tremStereoSlider, phaserStereoSlider, chorusStereoSlider,
        wahStereoSlider, wahAttackSlider, wahReleaseSlider, tremThreshSlider, mod1SlewSlider, mod2DepthSlider,
        lfo2RateSlider, mod2SlewSlider;
    BoxPtr progChangeModeBox, midiChannelBox, mod1DestBox, lfo1FracBox, wahOutBox, chorusOutBox, phaserOutBox,
        mod2DestBox, lfo2FracBox;
    TogglePtr ccEnableToggle, trueStereoToggle, dawMidiToggle, biasedTremToggle;
    ImageButtonPtr mod1WaveButton, mod2WaveButton;
    LedPtr lfo1Led, lfo2Led, clipLed;
    StripPtr mod1WaveSlider, mod2WaveSlider;
    LabelPtr versionLabel, trueStereoLabel, wahPanLabel, chorusPanLabel, phaserPanLabel, tremPanLabel,
        wahStereoLabel, chorusStereoLabel, phaserStereoLabel, tremStereoLabel;
    std::vector<LabelPtr> captions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedPanel1)
};
