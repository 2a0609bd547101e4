/*
 * Appends packets to one flat byte buffer and reads its fields with memcpy, because 10-byte
 * headers and packets of any length leave later fields unaligned.
 */
#include "midi/MidiPackets.h"

#include <algorithm>
#include <cstring>

void MIDIPacketList::add (const std::uint8_t* data, std::size_t size, std::uint64_t timeStamp)
{
    const auto length = (std::uint16_t) std::min<std::size_t> (size, 0xFFFF);
    std::uint8_t header[headerSize];
    std::memcpy (header, &timeStamp, sizeof (timeStamp));
    std::memcpy (header + sizeof (timeStamp), &length, sizeof (length));
    bytes.insert (bytes.end(), header, header + headerSize);
    bytes.insert (bytes.end(), data, data + length);

    // The count at the front is rewritten last: a 3-byte packet added to an empty list grows the
    // buffer from 4 to 17 bytes.
    const auto count = numPackets() + 1;
    std::memcpy (bytes.data(), &count, sizeof (count));
}

std::uint32_t MIDIPacketList::numPackets() const noexcept
{
    std::uint32_t count;
    std::memcpy (&count, bytes.data(), sizeof (count));
    return count;
}

std::size_t MIDIPacketList::readLength (std::size_t packetOffset) const noexcept
{
    std::uint16_t length;
    std::memcpy (&length, bytes.data() + packetOffset + sizeof (std::uint64_t), sizeof (length));
    return length;
}
