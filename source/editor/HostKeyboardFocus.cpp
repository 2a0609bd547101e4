#include "editor/HostKeyboardFocus.h"

#include <utility>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>

namespace
{
// A connection of its own for the few requests, with X errors (a window the host has
// destroyed meanwhile) ignored rather than handed to the host's handler, which may abort.
class Connection
{
public:
    Connection() : display (XOpenDisplay (nullptr))
    {
        if (display != nullptr)
            previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }

    ~Connection()
    {
        if (display == nullptr)
            return;
        XSync (display, False);
        XSetErrorHandler (previousHandler);
        XCloseDisplay (display);
    }

    Window focusedWindow() const
    {
        Window focused = None;
        int revertTo = 0;
        XGetInputFocus (display, &focused, &revertTo);
        return focused;
    }

    // Whether `window` is `ancestor` or lies inside it.
    bool isWithin (Window window, Window ancestor) const
    {
        while (window != None && window != PointerRoot)
        {
            if (window == ancestor)
                return true;
            Window root = None, parent = None, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree (children);
            if (parent == root)
                return false;
            window = parent;
        }
        return false;
    }

    bool isViewable (Window window) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    void focus (Window window) const { XSetInputFocus (display, window, RevertToParent, CurrentTime); }

    Display* const display;

private:
    XErrorHandler previousHandler = nullptr;
};
} // namespace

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
    const Connection x;
    if (x.display == nullptr)
        return;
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
    const Connection x;
    if (x.display != nullptr && ! x.isWithin (x.focusedWindow(), window) && x.isViewable (window))
        x.focus (window);
}

void HostKeyboardFocus::giveBack()
{
    const auto own = std::exchange (ownWindow, 0ul), previous = std::exchange (previousWindow, 0ul);
    if (own == None || previous == None)
        return;
    const Connection x;
    if (x.display != nullptr && x.isWithin (x.focusedWindow(), own) && x.isViewable (previous))
        x.focus (previous);
}

#else

void HostKeyboardFocus::noteHolder (juce::Component&) {}
void HostKeyboardFocus::take (juce::Component&) {}
void HostKeyboardFocus::giveBack() {}

#endif
