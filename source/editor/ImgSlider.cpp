/*
 * Maps a slider position from 0 to 1 onto a list of picture ids and back, with images and ids kept
 * in step by addImage().
 */
#include "editor/ImgSlider.h"

#include <algorithm>

ImgSlider::ImgSlider (const juce::String& name) : juce::Slider (name)
{
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 1.0, 0.0);
}

void ImgSlider::addImage (const juce::Image& image, int id)
{
    images.push_back (image);
    ids.push_back (id);
}

int ImgSlider::getID1 (float& fraction) const
{
    const float n = (float) ids.size();
    const float d = (float) getValue() * n;
    // With four pictures, 0.6 gives d = 2.4: index 2, fraction 0.4. At 1.0, d is 4, so the index
    // is held at 3 and the fraction at 0.9999.
    const int index = std::min ((int) d, (int) ids.size() - 1);
    fraction = std::min (d - (float) index, 0.9999f);
    return ids[(size_t) index];
}

void ImgSlider::showStoredValue (float value)
{
    const int id = (int) value;
    const auto found = std::find (ids.begin(), ids.end(), id);
    if (found == ids.end())
        return;

    // The inverse of getID1(): 7.25, with id 7 at index 2 of four, becomes (2 + 0.25) / 4 =
    // 0.5625.
    const auto index = (float) std::distance (ids.begin(), found);
    setValue ((index + value - (float) id) / (float) ids.size(), juce::dontSendNotification);
}
