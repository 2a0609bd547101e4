#include "editor/PluginEditor.h"
#include "core/PluginProcessor.h"

namespace
{
constexpr int kHeaderHeight = 36;
}

QuillfenAudioProcessorEditor::QuillfenAudioProcessorEditor (QuillfenAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), parameterList (p)
{
    title.setComponentID ("title");
    title.setFont (18.0f);
    title.setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (title);
    addAndMakeVisible (parameterList);
    update_UI();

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
}

void QuillfenAudioProcessorEditor::resized()
{
    auto bounds = getLocalBounds();
    title.setBounds (bounds.removeFromTop (kHeaderHeight).reduced (10, 0));
    parameterList.setBounds (bounds);
    processor.pluginResizedW = getWidth();
    processor.pluginResizedH = getHeight();
}

void QuillfenAudioProcessorEditor::handleAsyncUpdate()
{
    update_UI();
}

// The header names the current preset and marks it once it was changed.
void QuillfenAudioProcessorEditor::update_UI()
{
    auto text = juce::String ("Quillfen");
    const auto& presets = processor.getPresetLibrary();
    if (const auto name = presets.getPresetTexts().name; name.isNotEmpty())
        text << "  -  " << name << (presets.isPresetModified() ? " *" : "");
    title.setText (text, juce::dontSendNotification);
}
