#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

// A float parameter that hosts may show but not automate.
class AudioParameterFloatNonAutomatable : public juce::AudioParameterFloat
{
public:
    using juce::AudioParameterFloat::AudioParameterFloat;
    bool isAutomatable() const override { return false; }
};

// Holds the host parameter objects, one slot per parameter index, and the value
// tree state that registers them with the host.
class PluginParams
{
public:
    PluginParams() = default;
    ~PluginParams();

    static juce::String strFromValue_dB (float value, int maxLength);
    static juce::String strFromValue_1dec (float value, int maxLength);
    static juce::String strFromValue_2dec (float value, int maxLength);
    static juce::String strFromValue_3dec (float value, int maxLength);
    static juce::String strFromValue_time (float value, int maxLength);
    static juce::String strFromValue_freq (float value, int maxLength);
    static juce::String strFromValue_freq_2dec (float value, int maxLength);
    static juce::String strFromValue_perc (float value, int maxLength);

protected:
    // Creates one parameter object per table row, in index order, and registers
    // them with the host through a value tree state of type "AudioParams".
    void createParameters (juce::AudioProcessor& processor);

    // The float parameter at an index, or nullptr for an index without a row.
    juce::AudioParameterFloat* floatParameter (int index) const noexcept;

    std::vector<juce::AudioParameterFloat*> parameterSlots; // read every block: no casts
    std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;
};
