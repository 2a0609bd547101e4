#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>

// A child's bounds as fractions of its page's width and height, by component ID.
struct Placement
{
    const char* id;
    float x, y, w, h;
};

// To the nearest integer, ties to even (the default rounding mode).
inline int nearest (float v)
{
    return (int) std::nearbyint (v);
}

// Sets the bounds of every placed child of the page from the page's current size.
template <size_t N>
void placeChildren (juce::Component& page, const Placement (&placements)[N])
{
    const float width = (float) page.getWidth(), height = (float) page.getHeight();
    for (const auto& place : placements)
        if (auto* child = page.findChildWithID (place.id))
            child->setBounds (nearest (width * place.x), nearest (height * place.y), nearest (width * place.w),
                              nearest (height * place.h));
        else
            jassertfalse; // a placement for a child the page does not have
}
