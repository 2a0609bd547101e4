#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class QuillfenAudioProcessor;

// The channel-weights page: one decibel knob for each of sixteen input channels. The
// processor keeps the weights as linear gains; the knobs only show and set them.
class WeightPanel : public juce::Component,
                    public juce::Slider::Listener
{
public:
    static constexpr int numChannels = 16;
    // A knob at its lowest position switches its channel off.
    static constexpr double floorDb = -144.0;

    explicit WeightPanel (QuillfenAudioProcessor&);
    ~WeightPanel() override;

    // Sets the knobs from the processor without writing anything back, and enables
    // those whose channel the main input has.
    void update_UI();

    static float weightFromDb (float db);
    static float dbFromWeight (float weight);

    void paint (juce::Graphics&) override;
    void resized() override {} // the layout is fixed
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void modifierKeysChanged (const juce::ModifierKeys&) override {}
    void sliderValueChanged (juce::Slider*) override;

    std::array<juce::Slider, numChannels> weightSliders;

private:
    void layOut();

    QuillfenAudioProcessor& processor;
    juce::Label title { "title", "Sum Channel Weights" };
    std::array<juce::Label, numChannels> numberLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WeightPanel)
};
