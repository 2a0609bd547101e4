#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The channel-weights page. Its controls are still to come; the main page already
// hosts and refreshes it.
class WeightPanel : public juce::Component
{
public:
    WeightPanel() { setSize (700, 400); }

    void update_UI() {}
};
