/*
 * Converts a constrainer's limits to physical pixels and writes them to the size hints of the
 * component's native window.
 */
#include "editor/HostWindowLimits.h"

#include <algorithm>

#if JUCE_LINUX || JUCE_BSD
 #include "editor/X11Connection.h"

void publishWindowSizeLimits (juce::Component& component, const juce::ComponentBoundsConstrainer& limits)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return;
    const X11Connection x;
    if (x.display == nullptr)
        return;
    const auto scale = peer->getPlatformScaleFactor();
    // Fractions are cut off and the result is at least 1: a limit of 40 at scale 1.25 becomes 50.
    const auto physical = [scale] (int size) { return std::max (1, (int) (size * scale)); };
    x.setSizeLimits ((Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                     physical (limits.getMinimumWidth()), physical (limits.getMinimumHeight()),
                     physical (limits.getMaximumWidth()), physical (limits.getMaximumHeight()));
}

#else

void publishWindowSizeLimits (juce::Component&, const juce::ComponentBoundsConstrainer&) {}

#endif
