/*
 * Checks and builds the surfaces' UDP packets as plain bytes, with no shared state. Parsers return
 * nothing unless the size and four-byte tag fit. For text, the caller makes one batch buffer, then
 * rewrites and sends it line by line.
 */
#include "triggers/PendraPackets.h"

#include <cstring>

namespace
{
bool hasTag (const juce::uint8* data, std::size_t size, const char* tag)
{
    return size >= 4 && std::memcmp (data, tag, 4) == 0;
}
}

std::optional<int> PendraPackets::parseDiscoveryReply (const juce::uint8* data, std::size_t size)
{
    if (data == nullptr || size < inputSize || ! hasTag (data, size, "BSPR"))
        return std::nullopt;

    // Low byte first: bytes 0x02, 0x01 give 0x0102, or 258.
    const int type = data[10] | (data[11] << 8);

    if (type == PendraSurfaceType::playback || type == PendraSurfaceType::shortcut
        || type == PendraSurfaceType::program)
        return type;

    return std::nullopt;
}

std::optional<PendraPackets::Input> PendraPackets::parseSurfaceInput (const juce::uint8* data, std::size_t size)
{
    if (data == nullptr || size < inputSize || ! hasTag (data, size, "PODD"))
        return std::nullopt;

    Input input {};
    // Longer datagrams are accepted, but only the first inputSize bytes are kept.
    std::memcpy (input.data(), data, inputSize);
    return input;
}

std::vector<juce::uint8> PendraPackets::makePoll()
{
    return { 'B', 'S', 'P', 'P', 0x01 };
}

std::vector<juce::uint8> PendraPackets::makeNumber (juce::uint8 value)
{
    std::vector<juce::uint8> packet (numberPacketSize, 0);
    std::memcpy (packet.data(), "PIDD", 4);
    packet[4] = 0x01;
    packet[37] = value;
    return packet;
}

std::array<juce::uint8, PendraPackets::displayLinePacketSize> PendraPackets::makeDisplayBatchBuffer()
{
    std::array<juce::uint8, displayLinePacketSize> buffer {};
    std::memcpy (buffer.data(), "PIDD", 4);
    buffer[4] = 0x01;
    buffer[5] = 0x02;
    buffer[6] = 0x00;
    return buffer;
}

void PendraPackets::writeDisplayLine (std::array<juce::uint8, displayLinePacketSize>& buffer,
                                      int lineNumber, const juce::String& text)
{
    buffer[7] = (juce::uint8) lineNumber;

    const char* utf8 = text.toRawUTF8();
    const auto length = std::min (std::strlen (utf8), maxDisplayLineBytes);
    std::memcpy (buffer.data() + 8, utf8, length);
    // The buffer is reused, so the terminator cuts off the previous line: "Hi" after "Hello"
    // leaves "lo" behind the NUL. The packet must hold at least maxDisplayLineBytes plus 9 bytes.
    buffer[8 + length] = 0;
}
