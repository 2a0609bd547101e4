/*
 * Builds the host parameters from sParameterDefs and formats numbers for their texts.
 * createParameters makes one object per row, keeps a plain pointer to it in the slot of its index,
 * then hands the objects to the value tree state. floatParameter reads those slots, so it finds
 * nothing until createParameters has run.
 */
#include "params/PluginParams.h"
#include "params/ParameterTable.h"
#include "params/ParameterText.h"

namespace
{
juce::String printed (const char* format, double value)
{
    // The format must take exactly one double. The largest float has 39 digits before the point,
    // so the formats used here fit; snprintf would cut a longer text and still terminate it.
    char text[64];
    std::snprintf (text, sizeof (text), format, value);
    return text;
}

juce::String frequencyText (float value, const char* belowTenThousand)
{
    // The switch comes just above 9999, so 9999.0 shows as "9999.0 Hz" but 9999.5 as "9999 Hz":
    // the cast drops the fraction and does not round.
    if (value > 9999.0f)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%d Hz", (int) value);
        return text;
    }
    return printed (belowTenThousand, value);
}
} // namespace

PluginParams::~PluginParams()
{
    // The value tree state refers to the parameters, so it goes first.
    valueTreeState.reset();
    // The slots own nothing, so clearing them destroys no parameter.
    parameterSlots.clear();
}

// The length argument is ignored in these functions; the text is cut to the host's limit in
// createParameters.
juce::String PluginParams::strFromValue_dB (float v, int)        { return printed ("%.1f dB", v); }
juce::String PluginParams::strFromValue_1dec (float v, int)      { return printed ("%.1f", v); }
juce::String PluginParams::strFromValue_2dec (float v, int)      { return printed ("%.2f", v); }
juce::String PluginParams::strFromValue_3dec (float v, int)      { return printed ("%.3f", v); }
juce::String PluginParams::strFromValue_time (float v, int)      { return printed ("%.2f ms", v); }
juce::String PluginParams::strFromValue_freq (float v, int)      { return frequencyText (v, "%.1f Hz"); }
juce::String PluginParams::strFromValue_freq_2dec (float v, int) { return frequencyText (v, "%.2f Hz"); }
juce::String PluginParams::strFromValue_perc (float v, int)      { return printed ("%.1f %%", v); }

void PluginParams::createParameters (juce::AudioProcessor& processor)
{
    // Slots start out null, and those of indices without a row stay so.
    parameterSlots.assign (kNumParameterIndices, nullptr);
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& [index, def] : sParameterDefs)
    {
        // Interval 0 and skew 1 make the range continuous and linear, even for switches and codes,
        // so their readers must cope with values in between.
        const juce::NormalisableRange<float> range (def.minValue, def.maxValue, 0.0f, 1.0f);
        // The value tree state finds parameters by this id, so names must be unique, and renaming
        // a row cuts it off from values saved under the old name.
        const juce::ParameterID id (def.name, 0);

        // Hosts show the row's text ("440.00 Hz", "On", "1/4"), cut to the length they
        // ask for as the framework's own text is, and read typed texts back.
        const auto kind = def.text;
        // The kind is captured by copy because the host calls these functions long after the loop
        // has ended.
        const auto attributes = juce::AudioParameterFloatAttributes()
                                    .withAutomatable (def.automatable != 0)
                                    .withStringFromValueFunction ([kind] (float value, int maxLength) {
                                        const auto text = valueToText (kind, value);
                                        return maxLength > 0 ? text.substring (0, maxLength) : text;
                                    })
                                    .withValueFromStringFunction ([kind] (const juce::String& text)
                                                                  { return textToValue (kind, text); });

        std::unique_ptr<juce::AudioParameterFloat> parameter;
        if (def.automatable != 0)
            parameter = std::make_unique<juce::AudioParameterFloat> (id, def.name, range, def.defaultValue, attributes);
        else
            parameter = std::make_unique<AudioParameterFloatNonAutomatable> (id, def.name, range, def.defaultValue,
                                                                             attributes.withLabel ({}).withCategory (juce::AudioProcessorParameter::genericParameter));

        // The pointer must be taken before the move below empties the unique_ptr. The index is not
        // checked, so a row's index must stay below kNumParameterIndices.
        parameterSlots[(size_t) index] = parameter.get();
        layout.add (std::move (parameter));
    }

    // Comes last, as it takes over the finished layout; the nullptr means no undo manager.
    valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (processor, nullptr, "AudioParams", std::move (layout));
}

juce::AudioParameterFloat* PluginParams::floatParameter (int index) const noexcept
{
    if (index < 0 || index >= (int) parameterSlots.size())
        return nullptr;
    return parameterSlots[(size_t) index];
}
