#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

class ControlPanel;
class QuillfenAudioProcessor;

// The plug-in window: it holds the main page at a fixed aspect ratio, letter-boxed
// in black, remembers the page's size in the processor, and passes the processor's
// refresh requests on to the page.
class QuillfenAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::AsyncUpdater
{
public:
    explicit QuillfenAudioProcessorEditor (QuillfenAudioProcessor&);
    ~QuillfenAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void handleAsyncUpdate() override;

private:
    void publishSizeLimitsToHost();

    QuillfenAudioProcessor& quillfenProcessor;
    std::unique_ptr<ControlPanel> controlPanel;
    int baseWidth = 0, baseHeight = 0; // the page's natural size

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillfenAudioProcessorEditor)
};
