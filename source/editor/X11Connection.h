#pragma once

// Linux only: the editor's few requests to the X server, on a connection of its own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// A connection of its own for the few requests, with X errors (a window the host has
// destroyed meanwhile) ignored rather than handed to the host's handler, which may abort.
class X11Connection
{
public:
    X11Connection() : display (XOpenDisplay (nullptr))
    {
        if (display != nullptr)
            previousHandler = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }

    ~X11Connection()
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

    // Adds the smallest and largest size to the window's size hints, keeping the others.
    void setSizeLimits (Window window, int minWidth, int minHeight, int maxWidth, int maxHeight) const
    {
        XSizeHints hints {};
        long supplied = 0;
        XGetWMNormalHints (display, window, &hints, &supplied);
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = minWidth;
        hints.min_height = minHeight;
        hints.max_width = maxWidth;
        hints.max_height = maxHeight;
        XSetWMNormalHints (display, window, &hints);
    }

    Display* const display;

private:
    XErrorHandler previousHandler = nullptr;
};
