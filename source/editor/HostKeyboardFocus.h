#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Inside a host's window the editor's own window receives key presses only while the
// window system's input focus is on it, and hosts keep that focus for themselves. A
// field that is clicked takes the focus with this, and hands it back to the window that
// had it when it is done, so the host's own shortcuts work again. Only X11 needs it;
// elsewhere, and for a component not on the screen, both calls do nothing.
class HostKeyboardFocus
{
public:
    // Notes the window that has the input focus, unless it is the one showing the
    // component, as the one to give it back to.
    void noteHolder (juce::Component&);
    // Moves the input focus to the window that shows the component, unless it is there.
    void take (juce::Component&);
    // Returns the focus to the window last noted, if the component's window has it.
    void giveBack();

private:
    unsigned long ownWindow = 0, previousWindow = 0;
};
