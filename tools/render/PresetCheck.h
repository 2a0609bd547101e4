#pragma once

// Reading a state record file for --preset. The plug-in applies whatever a host hands
// it without a word, so that a project always loads; the renderer refuses a file that
// is not a JSON record and says what the plug-in would quietly do with the rest.

#include "core/StateRecordText.h"
#include "params/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>
#include <algorithm>
#include <optional>

namespace PresetCheck
{
// How the plug-in reads parameter values: a record of this version or older, or one
// without a version, holds each value as a share 0..1 of its range, except the four
// beat fractions, which it kept plain.
constexpr int kLastNormalisedVersion = 66303;

inline bool keptPlainInOldRecords (int index)
{
    return index == ParamIndex::Phaser_LFOFrac || index == ParamIndex::Phaser_LFOQFrac
        || index == ParamIndex::Chorus_LFOFrac || index == ParamIndex::Wah_LFOFrac;
}

namespace detail
{
inline juce::String positionOf (const juce::String& text, int index)
{
    int line = 1, column = 1;
    for (int i = 0; i < index; ++i)
    {
        ++column;
        if (text[i] == '\n')
        {
            ++line;
            column = 1;
        }
    }
    return "line " + juce::String (line) + ", column " + juce::String (column);
}

// The index just past the JSON object or array that the text starts with.
inline int endOfFirstValue (const juce::String& text)
{
    int depth = 0;
    juce::juce_wchar quote = 0;
    for (int i = 0; i < text.length(); ++i)
    {
        const auto c = text[i];
        if (quote != 0)
        {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            return i + 1;
    }
    return text.length();
}

inline int editDistance (const juce::String& a, const juce::String& b)
{
    std::vector<int> row ((size_t) b.length() + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = (int) j;
    for (int i = 1; i <= a.length(); ++i)
    {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.length(); ++j)
        {
            const int above = row[(size_t) j];
            const bool same = juce::CharacterFunctions::toLowerCase (a[i - 1]) == juce::CharacterFunctions::toLowerCase (b[j - 1]);
            row[(size_t) j] = juce::jmin (above + 1, row[(size_t) j - 1] + 1, diagonal + (same ? 0 : 1));
            diagonal = above;
        }
    }
    return row.back();
}

inline juce::String quoted (const juce::String& key) { return "\"" + key + "\""; }

inline juce::String withSuggestion (const juce::String& key, const juce::StringArray& knownKeys)
{
    for (const auto& known : knownKeys)
        if (editDistance (key, known) <= 2)
            return quoted (key) + " (did you mean " + quoted (known) + "?)";
    return quoted (key);
}
} // namespace detail

// The keys a state record may hold: those the plug-in writes, and those it writes only
// for some settings or only outside the standalone application.
inline juce::StringArray knownKeys (juce::AudioProcessor& plugin)
{
    juce::StringArray keys { "channel_weights", "midi_progr_change_channel", "midi_progr_change_mode",
                             "midi_CC_receive_mode", "midi_receive_from_DAW" };
    juce::MemoryBlock record;
    plugin.getStateInformation (record);
    const auto parsed = juce::JSON::parse (record.toString());
    if (auto* object = parsed.getDynamicObject())
        for (const auto& property : object->getProperties())
            keys.addIfNotAlreadyThere (property.name.toString());
    return keys;
}

// The record's text, or nothing with error set when the file is not one JSON object.
// warnings receives a line for each kind of surprise: keys the plug-in ignores, a
// missing version, values that are not numbers and values it limits to their ranges.
inline std::optional<juce::String> read (const juce::File& file, const juce::StringArray& knownKeys,
                                         juce::StringArray& warnings, juce::String& error)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto* data = static_cast<const char*> (bytes.getData());
    // The plug-in reads the same bytes with the same limits, up to the first zero byte.
    const auto checked = StateRecordText::parse (data, bytes.getSize());
    if (checked.refusal.isNotEmpty())
    {
        error = "is not a state record: " + checked.refusal;
        return std::nullopt;
    }
    const auto length = (int) (std::find (data, data + bytes.getSize(), '\0') - data);
    // Text that is not UTF-8 would be read past its end by the position searches below.
    if (! juce::CharPointer_UTF8::isValidString (data, length))
    {
        error = "is not a state record: it is not UTF-8 text";
        return std::nullopt;
    }
    const auto& parsed = checked.value;
    const auto& result = checked.parsing;
    const auto text = juce::String::fromUTF8 (data, length);
    if (result.failed())
    {
        // The framework's message reads "LINE:COLUMN: error: WHAT".
        const auto position = result.getErrorMessage().upToFirstOccurrenceOf (": error: ", false, false);
        error = "is not a state record: invalid JSON at line " + position.upToFirstOccurrenceOf (":", false, false)
              + ", column " + position.fromFirstOccurrenceOf (":", false, false) + ": "
              + result.getErrorMessage().fromFirstOccurrenceOf (": error: ", false, false);
        return std::nullopt;
    }
    if (parsed.getDynamicObject() == nullptr)
    {
        error = parsed.isVoid() ? "is empty, not a state record (a JSON object)"
                                : "is not a state record: it holds a JSON array, not an object";
        return std::nullopt;
    }
    const auto start = text.length() - text.trimStart().length();
    const auto end = start + detail::endOfFirstValue (text.substring (start));
    if (text.substring (end).trim().isNotEmpty())
    {
        const auto extra = end + (text.substring (end).length() - text.substring (end).trimStart().length());
        error = "is not a state record: text follows the JSON object at " + detail::positionOf (text, extra);
        return std::nullopt;
    }

    auto& record = *parsed.getDynamicObject();
    juce::StringArray unknown;
    for (const auto& property : record.getProperties())
        if (! knownKeys.contains (property.name.toString()))
            unknown.add (detail::withSuggestion (property.name.toString(), knownKeys));
    if (! unknown.isEmpty())
        warnings.add ("has keys the plug-in ignores: " + unknown.joinIntoString (", "));

    const bool isOld = (int) record.getProperty ("version") <= kLastNormalisedVersion;
    const auto parameterKeys = std::count_if (sParameterDefs.begin(), sParameterDefs.end(),
                                              [&] (const auto& row) { return record.hasProperty (row.second.name); });
    if (record.getProperty ("version").isVoid() && parameterKeys > 0)
        warnings.add ("has no \"version\", so its " + juce::String ((int) parameterKeys) + " parameter values are read "
                      "as in an old record: as shares 0..1 of their ranges (1 is the maximum)");

    juce::StringArray notNumbers, limited;
    for (const auto& [index, def] : sParameterDefs)
    {
        if (! record.hasProperty (def.name))
            continue;
        const auto& stored = record.getProperty (def.name);
        const auto storedText = juce::JSON::toString (stored, true);
        const bool isNumber = stored.isInt() || stored.isInt64() || stored.isDouble();
        const bool isScalar = isNumber || stored.isBool() || stored.isString();
        if (! isScalar)
        {
            notNumbers.add (detail::quoted (def.name) + " " + storedText + " (the default, " + juce::String (def.defaultValue) + ", is used)");
            continue;
        }

        // The same conversions as the plug-in's, in float.
        const float read = (float) (double) stored;
        float value = read;
        if (isOld && ! keptPlainInOldRecords (index))
            value = def.minValue + (def.maxValue - def.minValue) * read;
        if (! isNumber)
            notNumbers.add (detail::quoted (def.name) + " " + storedText + " (read as " + juce::String (read) + ")");
        if (value < def.minValue || value > def.maxValue)
            limited.add (detail::quoted (def.name) + " " + storedText + (value != read ? ", read as " + juce::String (value) + "," : "")
                         + " to " + juce::String (juce::jlimit (def.minValue, def.maxValue, value))
                         + " (range " + juce::String (def.minValue) + " to " + juce::String (def.maxValue) + ")");
    }
    if (! notNumbers.isEmpty())
        warnings.add ("has values that are not numbers: " + notNumbers.joinIntoString (", "));
    if (! limited.isEmpty())
        warnings.add ("has values outside their ranges, which the plug-in limits: " + limited.joinIntoString (", "));

    return text;
}
} // namespace PresetCheck
