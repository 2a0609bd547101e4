#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A list of MIDI byte packets in the system MIDI service's layout: a 32-bit packet
// count, then per packet a 64-bit time stamp, a 16-bit byte count and the bytes.
class MIDIPacketList
{
public:
    static constexpr std::size_t headerSize = 10; // time stamp and length

    // Packets longer than 65535 bytes keep their first 65535.
    void add (const std::uint8_t* data, std::size_t size, std::uint64_t timeStamp = 0);

    std::uint32_t numPackets() const noexcept;

    // Calls visit (bytes, length) for each packet in order. A length that runs past
    // the end of the list is cut to the end.
    template <typename Visit>
    void forEachPacket (Visit&& visit) const
    {
        std::size_t offset = sizeof (std::uint32_t);
        for (std::uint32_t i = 0; i < numPackets() && offset + headerSize <= bytes.size(); ++i)
        {
            const auto length = std::min<std::size_t> (readLength (offset), bytes.size() - offset - headerSize);
            visit (bytes.data() + offset + headerSize, length);
            offset += headerSize + length;
        }
    }

private:
    std::size_t readLength (std::size_t packetOffset) const noexcept;

    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t> (sizeof (std::uint32_t), 0);
};

// Splits one packet's bytes into messages without running status: data bytes that
// follow no status byte are dropped, 0xC0..0xDF carry one data byte, every other
// status (system messages too) up to two, and missing data bytes read 0.
// Calls emit (statusByte, data1, data2) per message.
template <typename Emit>
void parseMidiPacket (const std::uint8_t* data, std::size_t length, Emit&& emit)
{
    std::size_t i = 0;
    while (i < length)
    {
        const int status = data[i];
        const std::size_t remaining = length - i;
        if ((status & 0x80) == 0)
        {
            ++i;
            continue;
        }
        if (remaining < 2)
        {
            emit (status, 0, 0);
            return;
        }

        const int data1 = data[i + 1];
        const bool oneDataByte = status >= 0xC0 && status <= 0xDF;
        const int data2 = (! oneDataByte && remaining >= 3) ? data[i + 2] : 0;
        i += oneDataByte ? 2 : std::min<std::size_t> (3, remaining);
        emit (status, data1, data2);
    }
}
