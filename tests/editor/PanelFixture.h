#pragma once

#include "editor/ControlPanel.h"
#include "editor/EditorAssets.h"
#include "params/ParameterTable.h"
#include "support/ProcessorFixture.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

// Colours equal but for the rounding of blending.
inline bool closeTo (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1
        && std::abs (a.getBlue() - b.getBlue()) <= 1;
}

// A main page on a fresh processor, with its children found by component ID.
class PanelFixture : public ProcessorFixture
{
protected:
    std::unique_ptr<ControlPanel> panel = std::make_unique<ControlPanel> (*processor);

    template <typename Child = juce::Component>
    Child& child (const juce::String& id)
    {
        auto* found = dynamic_cast<Child*> (panel->findChildWithID (id));
        if (found == nullptr)
            throw std::runtime_error ("no child " + id.toStdString());
        return *found;
    }

    juce::Slider& knob (const juce::String& id) { return child<juce::Slider> (id); }
    BlinkingLed& led (const juce::String& id) { return child<BlinkingLed> (id); }

    // The page's refresh after parameters were set behind its back.
    void set (int param, float value)
    {
        processor->setParameterValue (param, value, 0);
        panel->update_UI();
    }
};
