#include "core/PluginProcessor.h"
#include "support/UserPreferences.h"

// The state record: one JSON object, written by getStateInformation and applied by
// setStateInformation, for host projects and preset files alike.

namespace
{
constexpr int kStateVersion = 66564;        // 0x10404
constexpr int kLastNormalisedVersion = 66303; // 0x102FF: older records store 0..1 values

// Rows whose plain values were stored even in normalised records.
bool storedPlainInOldRecords (int index)
{
    return index == ParamIndex::Phaser_LFOFrac || index == ParamIndex::Phaser_LFOQFrac
        || index == ParamIndex::Chorus_LFOFrac || index == ParamIndex::Wah_LFOFrac;
}

// A record's key, or the fallback when it is missing or holds no scalar (null, an
// array or an object); numbers, strings and booleans convert as the framework does.
juce::var valueOr (const juce::DynamicObject& record, const juce::Identifier& key, const juce::var& fallback)
{
    const auto& value = record.getProperty (key);
    const bool scalar = value.isInt() || value.isInt64() || value.isDouble() || value.isBool() || value.isString();
    return scalar ? value : fallback;
}
} // namespace

void QuillfenAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto record = juce::DynamicObject::Ptr (new juce::DynamicObject());
    record->setProperty ("version", kStateVersion);
    record->setProperty ("BPM_From_DAW_Control", BPM_From_DAW_Control.load());
    {
        const juce::ScopedLock presetTextLock (presetLock); // preset operations may write these meanwhile
        record->setProperty ("currentUserPreset", currentUserPreset);
        record->setProperty ("PresetComment", presetComment);
        record->setProperty ("PresetMadeBy", presetMadeBy);
    }

    for (const auto& [index, def] : sParameterDefs)
        record->setProperty (def.name, (double) getParameterValue (index));

    if (! isStandaloneApplication())
    {
        record->setProperty ("midi_progr_change_channel", midiChannel.load());
        record->setProperty ("midi_progr_change_mode", midiProgChangeMode.load());
        record->setProperty ("midi_CC_receive_mode", midiCCReceiveMode.load());
        record->setProperty ("midi_receive_from_DAW", midiReceiveFromDAW.load());
    }

    record->setProperty ("pluginResizedW", pluginResizedW);
    record->setProperty ("pluginResizedH", pluginResizedH);

    if (std::any_of (channelWeights.begin(), channelWeights.end(), [] (float w) { return w != 1.0f; }))
    {
        juce::Array<juce::var> weights;
        for (float w : channelWeights)
            weights.add ((double) w);
        record->setProperty ("channel_weights", weights);
    }

    const auto text = juce::JSON::toString (juce::var (record.get()), false, 15);
    destData.insert (text.toRawUTF8(), text.getNumBytesAsUTF8(), 0);
}

void QuillfenAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::String text;
    if (data != nullptr && sizeInBytes > 0)
    {
        const auto* bytes = static_cast<const char*> (data);
        const auto length = (size_t) (std::find (bytes, bytes + sizeInBytes, '\0') - bytes);
        text = juce::String::fromUTF8 (bytes, (int) length);
    }

    // Anything that is not a JSON object restores as a record without keys.
    const auto parsed = juce::JSON::parse (text);
    const juce::DynamicObject empty;
    const auto& record = parsed.getDynamicObject() != nullptr ? *parsed.getDynamicObject() : empty;

    const int version = (int) valueOr (record, "version", 0);
    const bool oldRecord = version <= kLastNormalisedVersion;

    BPM_From_DAW_Control = (int) valueOr (record, "BPM_From_DAW_Control", 1);

    if (! isStandaloneApplication())
    {
        midiReceiveFromDAW = (int) valueOr (record, "midi_receive_from_DAW", 0);
        if (midiReceiveFromDAW != 0)
            disconnectMidiSources();
        else if ((int) (getParameterValue (ParamIndex::Wah_Src) + 0.5f) > 5
                 || midiProgChangeMode != 0 || midiCCReceiveMode != 0)
            enableMidiReceive();

        midiChannel = (int) valueOr (record, "midi_progr_change_channel", 0);

        midiProgChangeMode = (int) valueOr (record, "midi_progr_change_mode", 0);
        UserPreferences::writeInt ("kAppPrefMidiProgChangeMode", midiProgChangeMode);
        if (midiProgChangeMode != 0)
            enableMidiReceive();

        midiCCReceiveMode = (int) valueOr (record, "midi_CC_receive_mode", 0);
        UserPreferences::writeInt ("kAppPrefMidiCCReceiveMode", midiCCReceiveMode);
        if (midiCCReceiveMode != 0)
            enableMidiReceive();
    }

    pluginResizedW = (int) valueOr (record, "pluginResizedW", 0);
    pluginResizedH = (int) valueOr (record, "pluginResizedH", 0);

    {
        const juce::ScopedLock presetListLock (presetLock); // host program calls may read these meanwhile
        currentUserPreset = valueOr (record, "currentUserPreset", currentUserPreset).toString();
        if (currentUserPreset.isNotEmpty())
            if (auto found = userPresets.find (currentUserPreset); found != userPresets.end())
                currentPresetIndex = (int) std::distance (userPresets.begin(), found);

        presetComment = valueOr (record, "PresetComment", juce::String()).toString();
        presetMadeBy = valueOr (record, "PresetMadeBy", juce::String()).toString();
    }

    for (const auto& [index, def] : sParameterDefs)
    {
        const auto stored = valueOr (record, def.name, {});
        float value = def.defaultValue;
        if (! stored.isVoid())
        {
            value = (float) (double) stored;
            if (oldRecord && ! storedPlainInOldRecords (index))
                value = def.minValue + (def.maxValue - def.minValue) * value;
        }
        setParameterValue (index, value, 0);
    }

    if (const auto* weights = record.getProperty ("channel_weights").getArray())
        for (int i = 0; i < juce::jmin (MAX_CHANNELS, weights->size()); ++i)
            channelWeights[(size_t) i] = (float) (double) weights->getReference (i);

    presetModified = 0;
    refreshEditor();

    if (currentUserPreset.length() >= 2 && loadingUserPreset != 0 && hostCallback)
        sendPresetMetadata();
    loadingUserPreset = 0;
}
