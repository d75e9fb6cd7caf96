/*
    The Pendra surface protocol on the wire: the one bounded place where the
    surfaces' datagrams are read and the program's packets are written. Every
    reader checks the length before it reads. Plain functions on bytes; any
    thread may call them.
*/
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

struct PendraSurfaceType
{
    enum : int { playback = 0x0700, shortcut = 0x0800, program = 0x0900 };
};

struct PendraPackets
{
    static constexpr std::size_t receiveBufferSize = 1000;
    static constexpr std::size_t inputSize = 28;
    static constexpr std::size_t numberPacketSize = 42;
    static constexpr std::size_t displayLinePacketSize = 41;
    static constexpr std::size_t maxDisplayLineBytes = 32;

    using Input = std::array<juce::uint8, inputSize>;

    // "BSPR" of at least 28 bytes with a known surface type; else nothing.
    static std::optional<int> parseDiscoveryReply (const juce::uint8* data, std::size_t size);

    // "PODD" of at least 28 bytes: its first 28 bytes; else nothing.
    static std::optional<Input> parseSurfaceInput (const juce::uint8* data, std::size_t size);

    // "BSPP" 0x01.
    static std::vector<juce::uint8> makePoll();

    // "PIDD" 0x01 with the number in byte 37.
    static std::vector<juce::uint8> makeNumber (juce::uint8 value);

    // Clears a 41-byte batch buffer once before its first line.
    static std::array<juce::uint8, displayLinePacketSize> makeDisplayBatchBuffer();

    // Writes one line's number, text (UTF-8, cut at 32 bytes) and zero over the batch buffer.
    static void writeDisplayLine (std::array<juce::uint8, displayLinePacketSize>& buffer,
                                  int lineNumber, const juce::String& text);
};
