#include "core/PluginProcessor.h"
#include "core/StateRecordText.h"
#include "support/Diagnostics.h"

#include <cmath>
#include <cstddef>

// The state record: one JSON object, written by getStateInformation and applied by
// setStateInformation, for host projects and preset files alike.

namespace
{
constexpr int kStateVersion = 66564;        // 0x10404
constexpr int kLastNormalisedVersion = 66303; // 0x102FF: older records store 0..1 values

// A parameter value as a record of the given version stored it, in today's form.
// Records up to kLastNormalisedVersion hold shares of each row's range, except for the
// beat fractions, whose plain values they kept.
float currentFormOf (int version, int index, const parameter_def& def, float stored)
{
    const bool keptPlain = index == ParamIndex::Phaser_LFOFrac || index == ParamIndex::Phaser_LFOQFrac
                           || index == ParamIndex::Chorus_LFOFrac || index == ParamIndex::Wah_LFOFrac;
    if (version <= kLastNormalisedVersion && ! keptPlain)
        return def.minValue + (def.maxValue - def.minValue) * stored;
    return stored;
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
    const auto record = saveState (presetLibrary.getPresetTexts());
    destData.insert (record.getData(), record.getSize(), 0);
}

juce::MemoryBlock QuillfenAudioProcessor::saveState (const PresetTexts& texts)
{
    auto record = juce::DynamicObject::Ptr (new juce::DynamicObject());
    record->setProperty ("version", kStateVersion);
    record->setProperty ("BPM_From_DAW_Control", BPM_From_DAW_Control.load());
    record->setProperty ("currentUserPreset", texts.name);
    record->setProperty ("PresetComment", texts.comment);
    record->setProperty ("PresetMadeBy", texts.madeBy);

    for (const auto& [index, def] : sParameterDefs)
        record->setProperty (def.name, (double) getParameterValue (index));

    if (! isStandaloneApplication())
    {
        const auto midi = midiControl.getSettings();
        record->setProperty ("midi_progr_change_channel", midi.channel);
        record->setProperty ("midi_progr_change_mode", midi.progChangeMode);
        record->setProperty ("midi_CC_receive_mode", midi.ccReceiveMode);
        record->setProperty ("midi_receive_from_DAW", midi.receiveFromDAW);
    }

    record->setProperty ("pluginResizedW", pluginResizedW.load());
    record->setProperty ("pluginResizedH", pluginResizedH.load());

    if (std::any_of (channelWeights.begin(), channelWeights.end(), [] (float w) { return w != 1.0f; }))
    {
        juce::Array<juce::var> weights;
        for (float w : channelWeights)
            weights.add ((double) w);
        record->setProperty ("channel_weights", weights);
    }

    const auto text = juce::JSON::toString (juce::var (record.get()), false, 15);
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

void QuillfenAudioProcessor::restoreState (const juce::MemoryBlock& record)
{
    setStateInformation (record.getData(), (int) record.getSize());
}

void QuillfenAudioProcessor::restorePreset (const juce::MemoryBlock& record)
{
    const auto kept = midiControl.getSettings();
    restoreState (record);
    midiControl.keepSettings (kept);
}

void QuillfenAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto restoring = presetLibrary.beginStateRestore();

    const auto size = data != nullptr && sizeInBytes > 0 ? (size_t) sizeInBytes : 0;
    const auto parsed = StateRecordText::parse (static_cast<const char*> (data), size);
    if (parsed.refusal.isNotEmpty())
        Diagnostics::notice ("Quillfen state record refused (%s): restoring the defaults", parsed.refusal.toRawUTF8());

    // Anything that is not a JSON object restores as a record without keys.
    const juce::DynamicObject empty;
    const auto& record = parsed.value.getDynamicObject() != nullptr ? *parsed.value.getDynamicObject() : empty;

    const int version = (int) valueOr (record, "version", 0);

    BPM_From_DAW_Control = (int) valueOr (record, "BPM_From_DAW_Control", 1);

    if (! isStandaloneApplication())
        midiControl.restoreSettings ({ (int) valueOr (record, "midi_progr_change_channel", 0),
                                       (int) valueOr (record, "midi_progr_change_mode", 0),
                                       (int) valueOr (record, "midi_CC_receive_mode", 0),
                                       (int) valueOr (record, "midi_receive_from_DAW", 0) });

    pluginResizedW = (int) valueOr (record, "pluginResizedW", 0);
    pluginResizedH = (int) valueOr (record, "pluginResizedH", 0);

    const auto presetName = valueOr (record, "currentUserPreset", presetLibrary.getPresetTexts().name).toString();
    presetLibrary.restoreTexts ({ presetName,
                                  valueOr (record, "PresetComment", juce::String()).toString(),
                                  valueOr (record, "PresetMadeBy", juce::String()).toString() });

    for (const auto& [index, def] : sParameterDefs)
    {
        const auto stored = valueOr (record, def.name, {});
        float value = def.defaultValue;
        if (! stored.isVoid())
            value = currentFormOf (version, index, def, (float) (double) stored);
        setParameterValue (index, value, 0);
    }

    // A weight that is no finite float (1e39 is none) counts as missing: the record
    // would write it as null, which reads back as 0, a silenced channel.
    if (const auto* weights = record.getProperty ("channel_weights").getArray())
        for (int i = 0; i < juce::jmin (MAX_CHANNELS, weights->size()); ++i)
            if (const auto weight = (float) (double) weights->getReference (i); std::isfinite (weight))
                channelWeights[(size_t) i] = weight;

    presetLibrary.clearModified();
    refreshEditor();
    announceValuesToLv2Host();
    // A VST3 wrapper keeps a restore's changes from the host, which may still show the
    // values of a preset it chose before: it hears them all once the restore is over.
    if (presetLibrary.takeHostToldOfProgram())
        valuesToHost.triggerAsyncUpdate();

    if (presetName.length() >= 2 && presetLibrary.loadingUserPreset != 0 && hostCallback)
        sendPresetMetadata();
    presetLibrary.loadingUserPreset = 0;
}
