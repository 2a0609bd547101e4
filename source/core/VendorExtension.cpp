/*
 * Answers a host's vendor calls by splitting the index into a tag and a code, then reading or
 * writing the value through the host's pointer. Value queries, size queries and sets share the
 * VendorCode numbers, and a set stores the view mode in the same member that value queries read.
 * In the other direction, the preset's name goes out as a MessagePack map through the callback the
 * host handed over, so nothing is sent before that callback is stored.
 */
#include "core/PluginProcessor.h"

#include "support/Diagnostics.h"

#include <msgpack.hpp>
#include <cstring>

// The host vendor extension of the VST interface: capability query, vendor-specific
// calls and the preset metadata message.

namespace
{
// Upper 16 bits of a vendor-specific index; read as ASCII they are NI, Ni and ni.
constexpr juce::uint32 kQueryValueTag = 0x4E49;
constexpr juce::uint32 kQuerySizeTag = 0x4E69;
constexpr juce::uint32 kSetValueTag = 0x6E69;
// The message to the host combines this tag and the code below into one index, 0x4B490023.
constexpr juce::uint32 kPresetMetadataTag = 0x4B49;
constexpr int kPresetMetadataCode = 35;

enum VendorCode : juce::uint32 { apiVersion = 12, viewMode = 13, flag = 28, nksVersion = 32 };

template <typename T>
void writeAt (void* ptr, std::size_t offset, T value)
{
    // The host's pointer plus offset need not be aligned for T, so the bytes are copied rather
    // than assigned.
    std::memcpy (static_cast<char*> (ptr) + offset, &value, sizeof (value));
}

// Answers a value query; ptr is not null.
bool answerValue (juce::uint32 code, void* ptr, int currentViewMode)
{
    switch (code)
    {
        case apiVersion: writeAt (ptr, 0, (juce::int32) 3); return true;
        case viewMode:   writeAt (ptr, 0, (juce::int32) currentViewMode); return true;
        case flag:       writeAt (ptr, 0, (juce::uint8) 1); return true;
        case nksVersion: writeAt (ptr, 0, (juce::int64) 1); return true;
        default:         return false;
    }
}

// Answers the size in bytes of a code's value and a flag; ptr may be null.
bool answerSize (juce::uint32 code, void* ptr)
{
    struct SizeRow { juce::uint32 code; juce::int64 size; juce::uint8 flag; };
    // The sizes must match what answerValue writes. The two rows flagged 1 are also the codes that
    // handleVstManufacturerSpecific accepts in a set, with the same sizes, 4 and 8.
    constexpr SizeRow rows[] { { apiVersion, 4, 0 }, { viewMode, 4, 1 }, { flag, 1, 0 }, { nksVersion, 8, 1 } };
    for (const auto& row : rows)
    {
        if (row.code != code)
            continue;
        if (ptr != nullptr)
        {
            // The size takes bytes 0 to 7 and the flag byte 8, so the host's buffer needs 9 bytes.
            // Writing the fields one by one keeps the padding of SizeRow out of it.
            writeAt (ptr, 0, row.size);
            writeAt (ptr, 8, row.flag);
        }
        return true;
    }
    return false;
}

const char* viewModeName (int mode)
{
    // Mode 0 and every value without a name of its own share the last text.
    return mode == 1 ? "big" : mode == 2 ? "compact" : "not embedded";
}

// A string header in the length forms hosts expect: fixstr below 32 bytes, str8 up
// to 254, str16 up to 65534, str32 beyond.
void packString (msgpack::sbuffer& buffer, const std::string& text)
{
    const auto size = text.size();
    msgpack::packer<msgpack::sbuffer> packer (buffer);
    if (size < 32)
    {
        packer.pack_str ((uint32_t) size);
    }
    else if (size <= 254)
    {
        // MessagePack would allow 255 here too, but that length takes the next form: 255 bytes
        // give the header DA 00 FF.
        const char header[] { (char) 0xD9, (char) size };
        buffer.write (header, sizeof (header));
    }
    else if (size <= 65534)
    {
        // Lengths go high byte first, as MessagePack requires: 300 bytes give DA 01 2C.
        const char header[] { (char) 0xDA, (char) (size >> 8), (char) size };
        buffer.write (header, sizeof (header));
    }
    else
    {
        const char header[] { (char) 0xDB, (char) (size >> 24), (char) (size >> 16), (char) (size >> 8), (char) size };
        buffer.write (header, sizeof (header));
    }
    // Appends the bare bytes, so the header must already be in the same buffer.
    packer.pack_str_body (text.data(), (uint32_t) size);
}

// A slash wins over a colon: "A/B:C" gives "B:C", while "Bank:Lead" gives "Lead". A name ending in
// its separator gives an empty string.
juce::String presetDisplayName (const juce::String& preset)
{
    if (preset.containsChar ('/'))
        return preset.fromLastOccurrenceOf ("/", false, false);
    if (preset.containsChar (':'))
        return preset.fromLastOccurrenceOf (":", false, false);
    return preset;
}

msgpack::sbuffer encodePresetMetadata (const juce::String& presetName)
{
    // The UTF-8 form, so packString counts bytes and not characters.
    const auto name = presetDisplayName (presetName).toStdString();

    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer (buffer);
    // The map header only announces the number of pairs. It must equal the key and value pairs
    // packed below, or a reader loses its place in the message.
    packer.pack_map (6); // keys in byte order
    packString (buffer, "author");
    packString (buffer, "harlowe");
    packString (buffer, "bankchain");
    packer.pack_array (1);
    packString (buffer, "Quillfen");
    packString (buffer, "deviceType");
    packString (buffer, "FX");
    packString (buffer, "name");
    packString (buffer, name);
    packString (buffer, "uuid");
    packString (buffer, name);
    packString (buffer, "vendor");
    packString (buffer, "Harlowe");
    return buffer;
}
} // namespace

juce::pointer_sized_int QuillfenAudioProcessor::handleVstPluginCanDo (juce::int32, juce::pointer_sized_int, void* ptr, float)
{
    // The match is exact; a null pointer or another capability string gets 0.
    return ptr != nullptr && std::strcmp (static_cast<const char*> (ptr), "NKSCallbacks") == 0 ? 1 : 0;
}

juce::pointer_sized_int QuillfenAudioProcessor::handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                                                void* ptr, float)
{
    // For example, index 0x4E49000D splits into tag 0x4E49 and code 13, a query for the view mode.
    const auto tag = ((juce::uint32) index >> 16) & 0xFFFF;
    const auto code = (juce::uint32) index & 0xFFFF;

    // The null check here keeps the precondition of answerValue; answerSize does its own, so a
    // host can ask with null whether a code is known.
    if (tag == kQueryValueTag)
        return ptr != nullptr && answerValue (code, ptr, nksViewMode) ? 1 : 0;

    if (tag == kQuerySizeTag)
        return answerSize (code, ptr) ? 1 : 0;

    if (tag == kSetValueTag && ptr != nullptr)
    {
        // For a set, value carries the payload's size in bytes. It must equal the size of the type
        // copied out below; any other size falls through to 0.
        if (code == viewMode && value == 4)
        {
            juce::int32 mode;
            std::memcpy (&mode, ptr, sizeof (mode));
            Diagnostics::print ("Set the plugin to %s view\n", viewModeName (mode));
            nksViewMode = mode;
            return 1;
        }
        if (code == nksVersion && value == 8)
        {
            juce::uint64 version;
            std::memcpy (&version, ptr, sizeof (version));
            Diagnostics::print ("Current nks version of the host is: %llu\n", (unsigned long long) version);
            return 1;
        }
    }
    return 0;
}

void QuillfenAudioProcessor::handleVstHostCallbackAvailable (std::function<VstHostCallbackType>&& callback)
{
    hostCallback = std::move (callback);
}

void QuillfenAudioProcessor::sendPresetMetadata()
{
    if (! hostCallback)
        return;
    // The message owns its bytes and ends with this method, so the pointer passed on is valid only
    // during the call.
    auto message = encodePresetMetadata (presetLibrary.getPresetTexts().name);
    const auto index = (juce::int32) ((kPresetMetadataTag << 16) | kPresetMetadataCode);
    hostCallback (0, index, (juce::pointer_sized_int) message.size(), message.data(), 0.0f);
}
