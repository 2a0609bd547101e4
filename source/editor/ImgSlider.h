#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

// A strip of waveform pictures to pick from, with a continuous position inside the
// picked picture. Its value runs from 0 to 1; picture i covers i / n to (i + 1) / n.
class ImgSlider : public juce::Slider
{
public:
    explicit ImgSlider (const juce::String& name);

    void addImage (const juce::Image& image, int id);

    // The id of the picture under the value, and in fraction the place inside its
    // cell, 0 to 0.9999, so that id + fraction never reaches the next id.
    int getID1 (float& fraction) const;

    // Shows a stored id + fraction value; a value whose id is not in the strip leaves
    // the strip where it is. Listeners are not told.
    void showStoredValue (float value);

    const std::vector<juce::Image>& getImages() const noexcept { return images; }
    const std::vector<int>& getIds() const noexcept { return ids; }

private:
    std::vector<juce::Image> images;
    std::vector<int> ids;
};
