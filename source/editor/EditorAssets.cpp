/*
 * Turns enum values into resource names and hands out the matching pictures, plus the one
 * typeface. The public picture functions end in picture(), directly or through knobStrip() and
 * dotNegative(), and it keeps decoded images in a map behind a mutex. The knob strips and the
 * typeface live in function-local statics instead, built on the first request.
 */
#include "editor/EditorAssets.h"

#include <BinaryData.h>

#include <map>
#include <mutex>

namespace EditorAssets
{
namespace
{
// The three tables are indexed by enumerator value, so their order must follow the enums in the
// header. Look::magenta is 3 and gives "magenta", hence the picture "toggle_on_magenta".
constexpr const char* lookNames[] { "plain", "cyan", "red", "magenta", "purple", "green" };
constexpr const char* ledColourNames[] { "white", "red", "yellow", "amber", "cyan", "purple", "magenta", "green" };
constexpr const char* waveformNames[] { "sine", "square", "saw_down", "saw_up", "triangle", "random", "pulse" };

// There is no range check: the value must be a declared enumerator with an entry in the table.
template <typename Enum>
const char* nameOf (Enum value, const char* const* names)
{
    return names[static_cast<size_t> (value)];
}

// A picture by its file name without ".png"; a null image if there is none.
juce::Image picture (const juce::String& name)
{
    static std::mutex lock;
    static std::map<juce::String, juce::Image> decoded;

    const std::lock_guard<std::mutex> guard (lock);
    // A new name inserts a null image here. If the lookup then fails, the null entry stays and the
    // next call looks again.
    auto& image = decoded[name];
    if (image.isNull())
    {
        int size = 0;
        // The resource is named after its file with the dot turned into an underscore, so "logo"
        // is looked up as "logo_png".
        const auto* data = QuillfenAssets::getNamedResource ((name + "_png").toRawUTF8(), size);
        jassert (data != nullptr);
        if (data != nullptr)
            image = juce::ImageCache::getFromMemory (data, size);
    }
    return image;
}

std::array<juce::Image, knobFrameCount> knobStrip (const juce::String& size)
{
    std::array<juce::Image, knobFrameCount> frames;
    // Frame numbers have two digits, so frame 7 of the large strip is "knob_large_07".
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = picture ("knob_" + size + "_" + juce::String ((int) i).paddedLeft ('0', 2));
    return frames;
}
} // namespace

const std::array<juce::Image, knobFrameCount>& knobFrames (bool large)
{
    // Each size has its own static, so asking for one does not decode the other.
    if (large)
    {
        static const auto largeFrames = knobStrip ("large");
        return largeFrames;
    }
    static const auto smallFrames = knobStrip ("small");
    return smallFrames;
}

juce::Image toggleOff() { return picture ("toggle_off"); }
juce::Image toggleOn (Look look) { return picture (juce::String ("toggle_on_") + nameOf (look, lookNames)); }

juce::Image dotLit (Look look)
{
    return look == Look::cyan ? dotNegative() : picture (juce::String ("dot_lit_") + nameOf (look, lookNames));
}

juce::Image dotNegative() { return picture ("dot_negative"); }
juce::Image dotUnlit() { return picture ("dot_unlit"); }

juce::Image led (LedColour colour, LedState state)
{
    const juce::String own = juce::String ("led_") + nameOf (colour, ledColourNames);
    // Relies on the enum's order: amber is 3, and amber and what follows it use the shared effect
    // pictures.
    const bool effectColour = colour >= LedColour::amber;
    switch (state)
    {
        case LedState::lit: return picture (own + "_lit");
        case LedState::halfLit: return picture (effectColour ? "led_effect_half"
                                                : colour == LedColour::yellow ? own + "_half" : own + "_lit");
        case LedState::unlit: return picture (effectColour ? "led_effect_unlit" : own + "_unlit");
    }
    // Reached only by a value that is none of the three states.
    return {};
}

juce::Image ledNeutral() { return picture ("led_neutral"); }

juce::Image waveformIcon (Waveform waveform) { return picture (juce::String ("wave_") + nameOf (waveform, waveformNames)); }
juce::Image logo() { return picture ("logo"); }

juce::Typeface::Ptr getRobotoMediumTypeface()
{
    static juce::Typeface::Ptr sRobotoTF = juce::Typeface::createSystemTypefaceFor (
        QuillfenAssets::RobotoMedium_ttf, (size_t) QuillfenAssets::RobotoMedium_ttfSize);
    return sRobotoTF;
}
} // namespace EditorAssets
