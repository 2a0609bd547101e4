#include "editor/PluginEditor.h"
#include "core/PluginProcessor.h"

namespace
{
constexpr int kHeaderHeight = 36;
}

QuillfenAudioProcessorEditor::QuillfenAudioProcessorEditor (QuillfenAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), parameterList (p)
{
    addAndMakeVisible (parameterList);
    setResizable (true, true);
    setResizeLimits (400, 300, 2400, 1800);
    setSize (processor.pluginResizedW > 0 ? processor.pluginResizedW : 640,
             processor.pluginResizedH > 0 ? processor.pluginResizedH : 560);
}

QuillfenAudioProcessorEditor::~QuillfenAudioProcessorEditor()
{
    cancelPendingUpdate();
}

void QuillfenAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1d2127));
    g.setColour (juce::Colours::white);
    g.setFont (18.0f);
    auto title = juce::String ("Quillfen");
    if (processor.currentUserPreset.isNotEmpty())
        title << "  -  " << processor.currentUserPreset << (processor.presetModified != 0 ? " *" : "");
    g.drawText (title, getLocalBounds().removeFromTop (kHeaderHeight).reduced (10, 0), juce::Justification::centredLeft);
}

void QuillfenAudioProcessorEditor::resized()
{
    parameterList.setBounds (getLocalBounds().withTrimmedTop (kHeaderHeight));
    processor.pluginResizedW = getWidth();
    processor.pluginResizedH = getHeight();
}

void QuillfenAudioProcessorEditor::handleAsyncUpdate()
{
    repaint();
}
