/*
 * Checks the processor's answers to vendor-specific VST2 calls and the preset metadata it sends to
 * the host. Calls from the host carry a tag and a code packed into one index, with a pointer to
 * the data to fill or read. In the other direction, HostMessages stands in for the host's callback
 * and records each message, whose MessagePack bytes the tests then decode. Metadata goes out when
 * a restore was started by the plug-in's own preset load, or when sendPresetMetadata is called
 * directly.
 */
#include "support/Diagnostics.h"
#include "support/ProcessorFixture.h"

#include <msgpack.hpp>
#include <cstring>

namespace
{
// The tag takes the upper 16 bits and the code the lower ones: 0x4E49 with code 12 gives
// 0x4E49000C. A code above 0xFFFF would spill into the tag.
juce::int32 vendorIndex (juce::uint32 tag, juce::uint32 code)
{
    return (juce::int32) ((tag << 16) | code);
}

// What the host's vendor callback received.
struct HostMessages
{
    struct Call
    {
        juce::int32 opcode, index;
        juce::pointer_sized_int value;
        std::string bytes;
        float opt;
    };
    std::vector<Call> calls;

    // The callback holds a pointer to this object, which must therefore stay in place for as long
    // as the processor may call it.
    std::function<juce::VSTCallbackHandler::VstHostCallbackType> callback()
    {
        return [this] (juce::int32 opcode, juce::int32 index, juce::pointer_sized_int value, void* ptr, float opt)
        {
            // value is the number of bytes behind ptr. They are copied, so a test can decode them
            // after the call has returned.
            calls.push_back ({ opcode, index, value, std::string (static_cast<const char*> (ptr), (size_t) value), opt });
            return (juce::pointer_sized_int) 0;
        };
    }
};

std::vector<std::pair<std::string, msgpack::object>> decodeMap (const msgpack::object& object)
{
    // A vector keeps the order in which the keys were sent, which a std::map would lose. The
    // values still point into the unpacked data, so its handle must outlive the entries.
    std::vector<std::pair<std::string, msgpack::object>> entries;
    for (uint32_t i = 0; i < object.via.map.size; ++i)
        entries.emplace_back (object.via.map.ptr[i].key.as<std::string>(), object.via.map.ptr[i].val);
    return entries;
}
} // namespace

using VendorExtension = ProcessorFixture;

TEST_F (VendorExtension, UnderstandsOnlyTheNksCapability)
{
    // The comparison is case-sensitive, and a null pointer is answered with 0 like an unknown
    // name.
    char nks[] = "NKSCallbacks", lower[] = "nkscallbacks", other[] = "sendVstEvents";
    EXPECT_EQ (processor->handleVstPluginCanDo (0, 0, nks, 0), 1);
    EXPECT_EQ (processor->handleVstPluginCanDo (0, 0, lower, 0), 0);
    EXPECT_EQ (processor->handleVstPluginCanDo (0, 0, other, 0), 0);
    EXPECT_EQ (processor->handleVstPluginCanDo (0, 0, nullptr, 0), 0);
}

TEST_F (VendorExtension, AnswersTheVendorSpecificTable)
{
    using Bytes = std::vector<std::uint8_t>;
    // Tag 0x4E49 writes the value itself. Tag 0x4E69 describes it: eight bytes of size, lowest
    // byte first, then a flag. The sizes 4, 4, 1 and 8 match the widths of the four values, and
    // the flag is 1 for codes 13 and 32, the two that the host sets through tag 0x6E69 in the next
    // test.
    const struct { juce::uint32 tag, code; Bytes written; } rows[] {
        { 0x4E49, 12, { 3, 0, 0, 0 } },
        { 0x4E49, 13, { 0, 0, 0, 0 } },
        { 0x4E49, 28, { 1 } },
        { 0x4E49, 32, { 1, 0, 0, 0, 0, 0, 0, 0 } },
        { 0x4E69, 12, { 4, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 0x4E69, 13, { 4, 0, 0, 0, 0, 0, 0, 0, 1 } },
        { 0x4E69, 28, { 1, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 0x4E69, 32, { 8, 0, 0, 0, 0, 0, 0, 0, 1 } },
    };
    for (const auto& row : rows)
    {
        // The buffer is longer than any answer and filled with 0xAA, so a byte written too far
        // shows up in the comparison.
        Bytes buffer (16, 0xAA);
        EXPECT_EQ (processor->handleVstManufacturerSpecific (vendorIndex (row.tag, row.code), 0, buffer.data(), 0), 1);
        Bytes expected = row.written;
        expected.resize (16, 0xAA);
        EXPECT_EQ (buffer, expected) << std::hex << row.tag << " " << std::dec << row.code;

        // Without a place to write, only the size rows still answer.
        EXPECT_EQ (processor->handleVstManufacturerSpecific (vendorIndex (row.tag, row.code), 0, nullptr, 0),
                   row.tag == 0x4E69 ? 1 : 0);
    }

    Bytes buffer (16, 0xAA);
    // An unknown code, an unknown tag, and an attempt to set code 12, which can only be read. Each
    // is refused without touching the buffer.
    for (const auto index : { vendorIndex (0x4E49, 14), vendorIndex (0x4E4A, 12), vendorIndex (0x6E69, 12) })
        EXPECT_EQ (processor->handleVstManufacturerSpecific (index, 4, buffer.data(), 0), 0);
    EXPECT_EQ (buffer, Bytes (16, 0xAA));
}

TEST_F (VendorExtension, HostSetsTheViewModeAndReportsItsVersion)
{
    Diagnostics::Capture capture;
    juce::int32 mode = 2;
    // The size must match the value exactly: 8 bytes are refused for this 4-byte mode. The log
    // compared at the end has no line for the refused call.
    EXPECT_EQ (processor->handleVstManufacturerSpecific (vendorIndex (0x6E69, 13), 8, &mode, 0), 0);
    EXPECT_EQ (processor->handleVstManufacturerSpecific (vendorIndex (0x6E69, 13), 4, &mode, 0), 1);

    juce::int32 reported = -1;
    processor->handleVstManufacturerSpecific (vendorIndex (0x4E49, 13), 0, &reported, 0);
    EXPECT_EQ (reported, 2);

    // This is 2^32 + 2, which would be printed as 2 if the upper half were lost.
    juce::uint64 version = 0x100000002ULL;
    EXPECT_EQ (processor->handleVstManufacturerSpecific (vendorIndex (0x6E69, 32), 8, &version, 0), 1);
    mode = 7;
    processor->handleVstManufacturerSpecific (vendorIndex (0x6E69, 13), 4, &mode, 0);

    EXPECT_EQ (capture.printed(), (std::vector<std::string> { "Set the plugin to compact view\n",
                                                              "Current nks version of the host is: 4294967298\n",
                                                              "Set the plugin to not embedded view\n" }));
}

TEST_F (VendorExtension, OwnPresetLoadsSendTheirMetadata)
{
    HostMessages host;
    processor->handleVstHostCallbackAvailable (host.callback());

    // The name sent is what follows the last colon or slash, so the bank and folder in front of it
    // are dropped.
    const struct { const char* preset; const char* name; } cases[] {
        { "Warm", "Warm" }, { "Pads:Warm", "Warm" }, { "Factory/Pads:Old/Warm", "Warm" }, { "a:b:Soft", "Soft" },
    };
    for (const auto& c : cases)
    {
        host.calls.clear();
        // Marks the restore as the plug-in's own load. The restore clears the mark, so it has to
        // be set again for each case.
        processor->getPresetLibrary().loadingUserPreset = 1;
        restore (juce::String (R"({"currentUserPreset": ")") + c.preset + "\"}");
        EXPECT_EQ (processor->getPresetLibrary().loadingUserPreset, 0);
        ASSERT_EQ (host.calls.size(), 1u) << c.preset;

        const auto& call = host.calls[0];
        EXPECT_EQ (call.opcode, 0);
        EXPECT_EQ (call.index, vendorIndex (0x4B49, 35));
        EXPECT_EQ (call.opt, 0.0f);
        // In MessagePack 0x80 starts a small map and the low four bits hold its size, hence 0x86.
        EXPECT_EQ ((std::uint8_t) call.bytes[0], 0x86) << "a map of six";

        const auto decoded = msgpack::unpack (call.bytes.data(), call.bytes.size());
        // decoded has to stay a named variable, because entries refers to memory that it owns.
        const auto entries = decodeMap (decoded.get());
        ASSERT_EQ (entries.size(), 6u);
        // The keys are compared by position, so the order in which they are written counts.
        const char* keys[] { "author", "bankchain", "deviceType", "name", "uuid", "vendor" };
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ (entries[i].first, keys[i]);
        EXPECT_EQ (entries[0].second.as<std::string>(), "harlowe");
        EXPECT_EQ (entries[1].second.as<std::vector<std::string>>(), std::vector<std::string> { "Quillfen" });
        EXPECT_EQ (entries[2].second.as<std::string>(), "FX");
        EXPECT_EQ (entries[3].second.as<std::string>(), c.name) << c.preset;
        EXPECT_EQ (entries[4].second.as<std::string>(), c.name);
        EXPECT_EQ (entries[5].second.as<std::string>(), "Harlowe");
    }
}

TEST_F (VendorExtension, NothingIsSentOnTheHostsOwnRestoreOrForShortNames)
{
    HostMessages host;
    restore (R"({"currentUserPreset": "Warm"})"); // no callback yet
    processor->handleVstHostCallbackAvailable (host.callback());
    restore (R"({"currentUserPreset": "Warm"})");
    processor->getPresetLibrary().loadingUserPreset = 1;
    // A name of one character is too short to send, but the mark is cleared all the same and
    // cannot leak into the host's next restore.
    restore (R"({"currentUserPreset": "W"})");
    EXPECT_TRUE (host.calls.empty());
    EXPECT_EQ (processor->getPresetLibrary().loadingUserPreset, 0);
}

TEST_F (VendorExtension, LongNamesUseTheLengthFormsHostsExpect)
{
    HostMessages host;
    processor->handleVstHostCallbackAvailable (host.callback());

    // Each form ends one short of what it could hold: 255 would fit the one-byte length after 0xD9
    // but uses 0xDA, and 65535 likewise moves on to 0xDB. An encoder that picks the shortest form
    // would fail here. For 31 the length is part of the first byte: 0xA0 + 31 = 0xBF.
    const struct { size_t length; std::vector<std::uint8_t> header; } cases[] {
        { 31, { 0xBF } },
        { 32, { 0xD9, 32 } },
        { 254, { 0xD9, 254 } },
        { 255, { 0xDA, 0x00, 0xFF } },
        { 65534, { 0xDA, 0xFF, 0xFE } },
        { 65535, { 0xDB, 0x00, 0x00, 0xFF, 0xFF } },
    };
    for (const auto& c : cases)
    {
        host.calls.clear();
        editPresetTexts (*processor, [&] (PresetTexts& t) { t.name = juce::String::repeatedString ("w", (int) c.length); });
        // Called directly, this sends without the mark that a restore needs.
        processor->sendPresetMetadata();
        ASSERT_EQ (host.calls.size(), 1u);
        const auto& bytes = host.calls[0].bytes;

        // The name follows the key "name" (a fixstr of 4).
        const auto at = bytes.find (std::string ("\xA4name", 5));
        ASSERT_NE (at, std::string::npos);
        // Skips the five bytes of the key, 0xA4 and the four letters, to reach the length header
        // of the value.
        const std::vector<std::uint8_t> header (bytes.begin() + (long) at + 5, bytes.begin() + (long) (at + 5 + c.header.size()));
        EXPECT_EQ (header, c.header) << c.length;

        const auto decoded = msgpack::unpack (bytes.data(), bytes.size()); // owns what entries point into
        const auto entries = decodeMap (decoded.get());
        // Entry 4 is the uuid, which repeats the name and so has the same length; the header check
        // above covered the name itself.
        EXPECT_EQ (entries[4].second.as<std::string>().size(), c.length) << c.length;
    }
}
