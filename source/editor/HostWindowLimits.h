#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Tells the host, through the size hints of the window that shows the component, how
// small and how large that window may be made. An LV2 host on X11 (suil's wrapper, as in
// Ardour) reads its smallest size there and otherwise keeps the last size the editor
// asked for as the smallest. Does nothing elsewhere or for a component not on the screen.
void publishWindowSizeLimits (juce::Component&, const juce::ComponentBoundsConstrainer&);
