/*
 * Checks the JSON record in which the processor saves its state, and how that record is read back.
 * Round trips take the text from one processor and hand it to a second one, so that nothing can
 * survive by merely staying in memory. Other tests feed hand-written records to cover older
 * versions, missing or mistyped values, limits and damaged data. Values are given a distinct
 * setting before such a restore, which makes a restored default distinguishable from a value left
 * alone.
 */
#include "support/UserPreferences.h"
#include "support/ProcessorFixture.h"

using StateRecord = ProcessorFixture;

namespace
{
// Text that is not valid JSON gives a void var, so callers check for an object before relying on
// the content.
juce::var parse (const juce::String& text)
{
    return juce::JSON::parse (text);
}

// Adds the outer braces, so the cases below list just the members.
juce::String record (const juce::String& body)
{
    return "{" + body + "}";
}
} // namespace

TEST_F (StateRecord, FreshRecordListsItsKeysInOrder)
{
    const auto text = stateText();
    // JUCE's JSON writer ends its lines with a carriage return and a line feed.
    EXPECT_TRUE (text.contains ("\r\n"));

    const auto parsed = parse (text);
    auto* object = parsed.getDynamicObject();
    ASSERT_NE (object, nullptr);
    const auto& properties = object->getProperties();

    // Properties keep the order in which they were set, so this compares positions and not just
    // presence. Parameter names come from sParameterDefs, and a new parameter therefore extends
    // the expected list by itself; the other keys must be added here by hand.
    juce::StringArray expected { "version", "BPM_From_DAW_Control", "currentUserPreset", "PresetComment", "PresetMadeBy" };
    for (const auto& [index, def] : sParameterDefs)
        expected.add (def.name);
    expected.addArray ({ "midi_progr_change_channel", "midi_progr_change_mode", "midi_CC_receive_mode",
                         "midi_receive_from_DAW", "pluginResizedW", "pluginResizedH" });

    ASSERT_EQ (properties.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (properties.getName (i).toString(), expected[i]) << i;

    EXPECT_EQ ((int) properties["version"], 66564);
    EXPECT_EQ ((int) properties["BPM_From_DAW_Control"], 1);
    // A fresh plug-in writes -1, whereas a record without this key restores channel 0, as a later
    // test shows.
    EXPECT_EQ ((int) properties["midi_progr_change_channel"], -1);
}

TEST_F (StateRecord, WritesTheFloatsExactValue)
{
    // 0.4 has no exact float; the nearest one is about 0.400000005960. Writing those digits
    // instead of a rounded 0.4 lets the reader arrive at the same float again.
    EXPECT_TRUE (stateText().contains ("\"Phaser_Rate\": 0.40000000596046"));
}

TEST_F (StateRecord, ChannelWeightsAppearOnlyWhenOneDiffersAndTravel)
{
    EXPECT_FALSE (stateText().contains ("channel_weights"));

    // One changed weight is enough to write the whole array of 16.
    processor->channelWeights[3] = 0.5f;
    const auto text = stateText();
    const auto parsed = parse (text);
    auto* weights = parsed["channel_weights"].getArray();
    ASSERT_NE (weights, nullptr);
    EXPECT_EQ (weights->size(), 16);

    QuillfenAudioProcessor other;
    other.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    EXPECT_EQ (other.channelWeights, processor->channelWeights);
}

TEST_F (StateRecord, RoundTripRestoresEveryValueAndText)
{
    processor->setParameterValue (ParamIndex::Wah_Freq, 1234.5f);
    // -33.3 has no exact binary form, so the exact comparison below holds only if enough digits
    // are written.
    processor->setParameterValue (ParamIndex::Trem_Thresh, -33.3f);
    // Accented letters, a dash, quotes and a line break have to be escaped or encoded properly, or
    // the record would not parse or the text would come back changed.
    processor->getPresetLibrary().restoreTexts (
        { "Pads:Glass", juce::String::fromUTF8 ("Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9\xe2\x80\x94 \"quoted\"\nline two"), "Ana" });
    processor->pluginResizedW = 900;
    processor->pluginResizedH = 700;
    processor->getMidiControl().midiChannel = 4;
    const auto text = stateText();
    ASSERT_TRUE (parse (text).isObject());

    QuillfenAudioProcessor other;
    other.setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
    for (const auto& [index, def] : sParameterDefs)
        EXPECT_EQ (other.getParameterValue (index), processor->getParameterValue (index)) << def.name;
    EXPECT_EQ (other.getPresetLibrary().getPresetTexts().comment, processor->getPresetLibrary().getPresetTexts().comment);
    EXPECT_EQ (other.getPresetLibrary().getPresetTexts().madeBy, "Ana");
    EXPECT_EQ (other.getPresetLibrary().getPresetTexts().name, "Pads:Glass");
    EXPECT_EQ (other.pluginResizedW, 900);
    EXPECT_EQ (other.pluginResizedH, 700);
    EXPECT_EQ (other.getMidiControl().midiChannel, 4);
    // Restoring sets many parameters, yet must not leave the preset marked as edited.
    EXPECT_FALSE (other.getPresetLibrary().isPresetModified());
}

TEST_F (StateRecord, OldRecordsStoreNormalisedValues)
{
    // Records below version 66304, or without a version, hold normalised values: In Gain spans -30
    // to 30, so 0.25 becomes -30 + 0.25 * 60 = -15. From 66304 on values are plain, and a Wah_Freq
    // of 1 is raised to the minimum of 50. Four of the LFO fractions are plain even in old
    // records, but Trem_LFOFrac is not: 0.5 becomes 50. A missing parameter gets its default, and
    // a version given as text counts as its number.
    const struct { const char* body; const char* id; float expected; } cases[] {
        { "\"version\": 66000, \"In Gain\": 0.5", "In Gain", 0.0f },
        { "\"version\": 66564, \"In Gain\": 0.5", "In Gain", 0.5f },
        { "\"In Gain\": 0.25", "In Gain", -15.0f },
        { "\"version\": 66303, \"Wah_Freq\": 1", "Wah_Freq", 20000.0f },
        { "\"version\": 66304, \"Wah_Freq\": 1", "Wah_Freq", 50.0f },
        { "\"version\": 66000, \"Phaser_LFOFrac\": 3", "Phaser_LFOFrac", 3.0f },
        { "\"version\": 66000, \"Phaser_LFOQFrac\": 4", "Phaser_LFOQFrac", 4.0f },
        { "\"version\": 66000, \"Chorus_LFOFrac\": 5", "Chorus_LFOFrac", 5.0f },
        { "\"version\": 66000, \"Wah_LFOFrac\": 8", "Wah_LFOFrac", 8.0f },
        { "\"version\": 66000, \"Trem_LFOFrac\": 0.5", "Trem_LFOFrac", 50.0f },
        { "\"version\": 66000", "In Gain", 0.0f },
        { "\"version\": 66564", "BPM", 120.0f },
        { "\"version\": \"66564\", \"In Gain\": 0.5", "In Gain", 0.5f },
    };
    for (const auto& c : cases)
    {
        processor->setParameterValue (findParameterIndex (c.id), -7.0f); // somewhere else first
        restore (record (c.body));
        EXPECT_NEAR (processor->getParameterValue (findParameterIndex (c.id)), c.expected, 1e-4f) << c.body;
    }
}

TEST_F (StateRecord, ShortWeightArraysSetOnlyTheirEntries)
{
    // 0.75 marks the entries that the short array must leave alone.
    processor->channelWeights.fill (0.75f);
    restore (record ("\"channel_weights\": [0.5, 0.25]"));
    EXPECT_EQ (processor->channelWeights[0], 0.5f);
    EXPECT_EQ (processor->channelWeights[1], 0.25f);
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ (processor->channelWeights[(size_t) i], 0.75f);

    // A value that is not an array is ignored as a whole.
    restore (record ("\"channel_weights\": 3"));
    EXPECT_EQ (processor->channelWeights[0], 0.5f);

    // Weights beyond a float's range would be written back as null, and read as 0.
    restore (record ("\"channel_weights\": [1e39, -1e39, 0.125]"));
    // The largest float is about 3.4e38, so both huge entries are skipped and the old weights
    // stay. Skipping does not shift the rest: 0.125 still lands at index 2.
    EXPECT_EQ (processor->channelWeights[0], 0.5f);
    EXPECT_EQ (processor->channelWeights[1], 0.25f);
    EXPECT_EQ (processor->channelWeights[2], 0.125f);
}

TEST_F (StateRecord, BrokenRecordsRestoreDefaults)
{
    const auto full = stateText();
    // Two of these do parse: the one with mistyped values and the one that ends at its zero byte.
    // They still give the default Wah_Freq, because its value is unusable in the first and absent
    // in the second.
    const std::vector<std::string> broken {
        "", "not json at all", "[1, 2, 3]", "42", "null",
        full.substring (0, full.length() / 2).toStdString(),
        "{\"BPM\": \"fast\", \"Wah_Freq\": [1, 2], \"In Gain\": {\"a\": 1}}",
        std::string ("{\"BPM\": 150}\0 trailing", 21),
        // Hostile: deep enough to overflow the parser's stack, and keys enough to take it minutes.
        "{\"BPM\": 150, \"x\": " + std::string (45000, '[') + std::string (45000, ']') + "}",
        "{\"BPM\": 150, " + [] { std::string keys; for (int k = 0; k < 300000; ++k) keys += "\"k" + std::to_string (k) + "\":0,"; return keys; }() + "\"z\": 0}",
    };

    for (const auto& text : broken)
    {
        // Set again for each record, since the previous one has already put the defaults back.
        processor->setParameterValue (ParamIndex::Wah_Freq, 999.0f);
        processor->BPM_From_DAW_Control = 0;
        processor->getPresetLibrary().restoreTexts ({ "kept", "old", {} });
        processor->channelWeights[5] = 0.3f;
        processor->setStateInformation (text.data(), (int) text.size());

        EXPECT_EQ (processor->getParameterValue (ParamIndex::Wah_Freq), 2500.0f) << text;
        EXPECT_EQ (processor->BPM_From_DAW_Control, 1);
        EXPECT_EQ (processor->getPresetLibrary().getPresetTexts().comment, "");
        // Not everything is reset: the comment is cleared, while the preset's name and the channel
        // weights stay as they were.
        EXPECT_EQ (processor->getPresetLibrary().getPresetTexts().name, "kept");
        EXPECT_EQ (processor->channelWeights[5], 0.3f);
        EXPECT_EQ (processor->pluginResizedW, 0);
    }

    // Neither a null pointer with a positive size nor a negative size may lead to a read of the
    // data.
    processor->setStateInformation (nullptr, 100);
    processor->setStateInformation (full.toRawUTF8(), -5);
    EXPECT_EQ (processor->getParameterValue (ParamIndex::BPM), 120.0f);
}

TEST_F (StateRecord, NestingUpToTheLimitIsReadAndBracketsInStringsDoNotCount)
{
    // The object itself is one level, and 63 arrays inside it make 64.
    const std::string atLimit = "{\"version\": 66564, \"BPM\": 150, \"x\": " + std::string (63, '[') + std::string (63, ']') + "}";
    processor->setStateInformation (atLimit.data(), (int) atLimit.size());
    EXPECT_EQ (processor->getParameterValue (ParamIndex::BPM), 150.0f);

    // 100 brackets would exceed the limit if those within strings were counted. The escaped quote
    // after them checks that a backslash is honoured and the string is not taken to end there. The
    // tempo differs from the one above, so a refused record cannot pass by leaving 150 behind.
    const std::string quoted = "{\"version\": 66564, \"BPM\": 140, \"PresetComment\": \"" + std::string (100, '[') + "\\\"\"}";
    processor->setStateInformation (quoted.data(), (int) quoted.size());
    EXPECT_EQ (processor->getParameterValue (ParamIndex::BPM), 140.0f);
}

TEST_F (StateRecord, ZeroByteEndsTheRecord)
{
    // The explicit length is needed because a string built from a plain literal would stop at the
    // zero byte: 30 characters of record, the zero byte and 10 more make 41.
    const std::string text ("{\"version\": 66564, \"BPM\": 150}\0{\"BPM\": 99", 41);
    processor->setStateInformation (text.data(), (int) text.size());
    EXPECT_EQ (processor->getParameterValue (ParamIndex::BPM), 150.0f);
}

TEST_F (StateRecord, OutOfRangeValuesAreLimitedToTheRange)
{
    // The current version makes these plain values. 1e300 does not even fit a float, and still has
    // to end at the maximum of 800.
    restore (record ("\"version\": 66564, \"Wah_Freq\": 99999, \"In Gain\": -500, \"BPM\": 1e300"));
    EXPECT_EQ (processor->getParameterValue (ParamIndex::Wah_Freq), 20000.0f);
    EXPECT_EQ (processor->getParameterValue (ParamIndex::InGain), -30.0f);
    EXPECT_EQ (processor->getParameterValue (ParamIndex::BPM), 800.0f);
}

TEST_F (StateRecord, RestoreStoresTheMidiModesInThePreferences)
{
    restore (record ("\"midi_progr_change_mode\": 2, \"midi_CC_receive_mode\": 1, \"midi_receive_from_DAW\": 1"));
    EXPECT_EQ (processor->getMidiControl().midiProgChangeMode, 2);
    EXPECT_EQ (processor->getMidiControl().midiCCReceiveMode, 1);
    EXPECT_EQ (processor->getMidiControl().midiReceiveFromDAW, 1);
    // The record has no channel key, which gives 0.
    EXPECT_EQ (processor->getMidiControl().midiChannel, 0);
}

TEST (StandaloneStateRecord, LeavesTheMidiKeysOut)
{
    UserPreferences::storeFile().deleteFile();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    QuillfenAudioProcessor processor;
    // The type is taken over during construction, so it can be reset at once without affecting
    // this processor.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // A channel other than 0 shows below that the 9 in the record was ignored and that the value
    // was not reset either.
    processor.getMidiControl().midiChannel = 5;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto text = block.toString();
    for (const char* key : { "midi_progr_change_channel", "midi_progr_change_mode", "midi_CC_receive_mode", "midi_receive_from_DAW" })
        EXPECT_FALSE (text.contains (key)) << key;

    const juce::String withMidi = "{\"midi_progr_change_channel\": 9, \"midi_progr_change_mode\": 1}";
    processor.setStateInformation (withMidi.toRawUTF8(), (int) withMidi.getNumBytesAsUTF8());
    EXPECT_EQ (processor.getMidiControl().midiChannel, 5);
    EXPECT_EQ (processor.getMidiControl().midiProgChangeMode, 0);
}

TEST_F (StateRecord, GetStateInsertsBeforeExistingBytes)
{
    // The record goes in front of what the block already holds, so a caller who wants the record
    // alone has to pass an empty block.
    juce::MemoryBlock block ("tail", 4);
    processor->getStateInformation (block);
    EXPECT_TRUE (block.toString().startsWith ("{"));
    EXPECT_TRUE (block.toString().endsWith ("}tail"));
}
