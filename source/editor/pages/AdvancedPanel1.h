#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The advanced settings page, shown over the main page while ADVANCED is on. Its
// controls are still to come; the main page already hosts, places and refreshes it.
class AdvancedPanel1 : public juce::Component
{
public:
    AdvancedPanel1() { setSize (700, 480); }

    void update_UI() {}
};
