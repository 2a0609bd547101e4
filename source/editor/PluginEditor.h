#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuillfenAudioProcessor;

// The plug-in window. It re-reads the processor whenever the processor asks it to.
class QuillfenAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::AsyncUpdater
{
public:
    explicit QuillfenAudioProcessorEditor (QuillfenAudioProcessor&);
    ~QuillfenAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void handleAsyncUpdate() override;

private:
    void update_UI();

    QuillfenAudioProcessor& processor;
    juce::Label title { "title" };
    juce::GenericAudioProcessorEditor parameterList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillfenAudioProcessorEditor)
};
