/*
 * Borrows the X11 input focus for a component's window and later returns it. take() calls
 * noteHolder() to record the current holder before moving the focus, and giveBack() uses that
 * record up.
 */
#include "editor/HostKeyboardFocus.h"

#include <utility>

#if JUCE_LINUX || JUCE_BSD
 #include "editor/X11Connection.h"


namespace
{
Window windowOf (juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (Window) (juce::pointer_sized_uint) peer->getNativeHandle() : None;
}
} // namespace

void HostKeyboardFocus::noteHolder (juce::Component& component)
{
    const auto window = windowOf (component);
    if (window == None)
        return;
    const X11Connection x;
    if (x.display == nullptr)
        return;
    // PointerRoot is a focus mode, not a window that could get the focus back. When the focus is
    // already inside our window, the earlier note is kept.
    if (const auto focused = x.focusedWindow(); ! x.isWithin (focused, window) && focused != PointerRoot)
    {
        ownWindow = window;
        previousWindow = focused;
    }
}

void HostKeyboardFocus::take (juce::Component& component)
{
    noteHolder (component);
    const auto window = windowOf (component);
    if (window == None)
        return;
    const X11Connection x;
    if (x.display != nullptr && ! x.isWithin (x.focusedWindow(), window) && x.isViewable (window))
        x.focus (window);
}

void HostKeyboardFocus::giveBack()
{
    // Both notes are cleared first, so a second call does nothing.
    const auto own = std::exchange (ownWindow, 0ul), previous = std::exchange (previousWindow, 0ul);
    if (own == None || previous == None)
        return;
    const X11Connection x;
    // If the focus has since moved elsewhere, it stays there. X11 rejects focusing a window that
    // is not viewable.
    if (x.display != nullptr && x.isWithin (x.focusedWindow(), own) && x.isViewable (previous))
        x.focus (previous);
}

#else

void HostKeyboardFocus::noteHolder (juce::Component&) {}
void HostKeyboardFocus::take (juce::Component&) {}
void HostKeyboardFocus::giveBack() {}

#endif
