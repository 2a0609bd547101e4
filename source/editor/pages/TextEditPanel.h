#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The panel in which a new preset is named before it is saved. Its editors and
// buttons are still to come; the main page already hosts and places it.
class TextEditPanel : public juce::Component
{
public:
    TextEditPanel() : juce::Component ("new component") { setSize (350, 300); }

    void update_UI() {}

    juce::Colour backgroundColour { 0xff1c1c1c };
};
