#include "editor/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "editor/ControlPanel.h"
#include "editor/HostWindowLimits.h"

namespace
{
// The page keeps an aspect ratio between 4:3 and 8:5.
constexpr float narrowestRatio = 1.3333334f, widestRatio = 1.6f;
constexpr int minimumSize = 40, maximumWidth = 1600;
} // namespace

QuillfenAudioProcessorEditor::QuillfenAudioProcessorEditor (QuillfenAudioProcessor& p)
    : juce::AudioProcessorEditor (p), quillfenProcessor (p)
{
    setResizable (true, true);
    controlPanel = std::make_unique<ControlPanel> (quillfenProcessor);
    addAndMakeVisible (*controlPanel);
    baseWidth = controlPanel->getWidth();
    baseHeight = controlPanel->getHeight();

    // A remembered size above the page's natural one is not restored.
    const int w = quillfenProcessor.pluginResizedW, h = quillfenProcessor.pluginResizedH;
    const bool remembered = w > minimumSize && w <= baseWidth && h > minimumSize && h <= baseHeight;
    setSize (remembered ? w : baseWidth, remembered ? h : baseHeight);
    setResizeLimits (minimumSize, minimumSize, maximumWidth, 2 * baseHeight);
}

QuillfenAudioProcessorEditor::~QuillfenAudioProcessorEditor()
{
    cancelPendingUpdate();
}

void QuillfenAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The window's own background (the standalone frame) matches the black bars.
    getLookAndFeel().setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::black);
    g.fillAll (juce::Colours::black);
}

void QuillfenAudioProcessorEditor::resized()
{
    if (controlPanel == nullptr) // making the window resizable may lay it out before the page exists
        return;
    const float width = (float) getWidth(), height = (float) getHeight();
    const float ratio = juce::jlimit (narrowestRatio, widestRatio, width / height);
    const bool widthBound = width < height * ratio;
    const float pageWidth = widthBound ? width : height * ratio;
    const float pageHeight = widthBound ? width / ratio : height;

    controlPanel->setBounds ((int) ((width - pageWidth) / 2.0f), (int) ((height - pageHeight) / 2.0f),
                             (int) pageWidth, (int) pageHeight);
    quillfenProcessor.pluginResizedW = (int) pageWidth;
    quillfenProcessor.pluginResizedH = (int) pageHeight;
    // The window's hints are rewritten by JUCE whenever the window is resized.
    publishSizeLimitsToHost();
}

void QuillfenAudioProcessorEditor::parentHierarchyChanged()
{
    publishSizeLimitsToHost();
}

// The LV2 wrapper's window has no limits of its own, so without these the host never
// lets it shrink below the last size it asked for; the VST3 host asks the editor itself.
void QuillfenAudioProcessorEditor::publishSizeLimitsToHost()
{
    if (quillfenProcessor.wrapperType == juce::AudioProcessor::wrapperType_LV2 && getConstrainer() != nullptr)
        publishWindowSizeLimits (*this, *getConstrainer());
}

void QuillfenAudioProcessorEditor::handleAsyncUpdate()
{
    if (controlPanel != nullptr)
        controlPanel->update_UI();
}
