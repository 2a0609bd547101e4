#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A combo box that leaves the keyboard to its parent: the arrow keys step presets on
// the page whichever box has the focus.
class ComboBox_IgnoreKeys : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    bool keyPressed (const juce::KeyPress&) override { return false; }

    // Runs before the menu opens, so its items can be brought up to date first.
    std::function<void()> beforePopup;

    void showPopup() override
    {
        if (beforePopup != nullptr)
            beforePopup();
        juce::ComboBox::showPopup();
    }
};
