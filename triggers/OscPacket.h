/*
    OSC datagrams on the wire: the one bounded place where an OSC packet from
    outside is read. A packet is a message or a bundle of messages and
    bundles (nested a few deep); every length is checked before it is read,
    strings are printable ASCII, NUL-terminated and padded with NULs to four
    bytes, and only float32 and int32 arguments are taken (floats finite).
    A packet that breaks any rule is refused whole: none of its messages is
    handed on. Pure functions on bytes; any thread may call them.
*/
#pragma once

#include <juce_osc/juce_osc.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct OscPacket
{
    // Bundles inside bundles deeper than this are refused.
    static constexpr int maxBundleDepth = 8;
    // Larger than any UDP datagram.
    static constexpr std::size_t maxPacketSize = 65536;

    struct Argument
    {
        char type = 'f'; // 'f' float32 or 'i' int32
        float f = 0.0f;
        int32_t i = 0;
    };

    struct Message
    {
        std::string address; // checked: "/" then printable ASCII without space or "#"
        std::vector<Argument> arguments;

        // The framework's form of the message, for the handler; only checked bytes reach it.
        juce::OSCMessage toOscMessage() const;
    };

    struct Result
    {
        std::vector<Message> messages; // in packet order, bundles opened; empty when refused
        const char* refusal = nullptr; // why the packet was refused; null when it was read

        bool ok() const { return refusal == nullptr; }
    };

    static Result parse (const uint8_t* data, std::size_t size);
};
