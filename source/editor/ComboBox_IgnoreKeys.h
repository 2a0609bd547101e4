#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A combo box that leaves the keyboard to its parent: the arrow keys step presets on
// the page whichever box has the focus.
class ComboBox_IgnoreKeys : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    bool keyPressed (const juce::KeyPress&) override { return false; }
};
