// A Pendra surface for tests: a UDP socket on 127.0.0.1 with an ephemeral
// port that sends the surface's real packets and receives the program's.
#pragma once

#include "triggers/PendraModel.h"
#include "triggers/PendraPackets.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <vector>

struct FakePendraSurface
{
    static constexpr int timeoutMs = 30000; // generous: sanitizer builds on a busy machine

    FakePendraSurface()
    {
        socket.setEnablePortReuse (false); // the port is ours alone while the test runs
        socket.bindToPort (0, "127.0.0.1");
    }

    int port() const { return socket.getBoundPort(); }
    PendraEndpoint endpoint() const { return { "127.0.0.1", port() }; }

    void send (const std::vector<juce::uint8>& bytes, int toPort)
    {
        socket.write ("127.0.0.1", toPort, bytes.data(), (int) bytes.size());
    }

    void send (const PendraPackets::Input& packet, int toPort)
    {
        socket.write ("127.0.0.1", toPort, packet.data(), (int) packet.size());
    }

    // The next datagram, or nothing within the time-out.
    std::vector<juce::uint8> receive (int waitMs = timeoutMs)
    {
        if (socket.waitUntilReady (true, waitMs) != 1)
            return {};

        std::vector<juce::uint8> bytes (2000);
        juce::String senderAddress;
        int senderPort = 0;
        const int size = socket.read (bytes.data(), (int) bytes.size(), false, senderAddress, senderPort);
        bytes.resize ((std::size_t) std::max (0, size));
        return bytes;
    }

    static std::vector<juce::uint8> discoveryReply (int type)
    {
        std::vector<juce::uint8> bytes (28, 0);
        std::memcpy (bytes.data(), "BSPR", 4);
        bytes[10] = (juce::uint8) (type & 0xff);
        bytes[11] = (juce::uint8) (type >> 8);
        return bytes;
    }

    // "PODD" with every button released (active low), every fader and encoder at 0.
    static PendraPackets::Input idleInput()
    {
        PendraPackets::Input packet {};
        std::memcpy (packet.data(), "PODD", 4);
        for (std::size_t byte = 6; byte <= 14; ++byte)
            packet[byte] = 0xff;
        return packet;
    }

    // One display line packet as the program sends it: "PIDD" 1 2 0, the line
    // number, the text and a zero over a buffer cleared once per batch.
    static std::vector<juce::uint8> displayLine (int lineNumber, const char* text)
    {
        std::vector<juce::uint8> bytes (41, 0);
        std::memcpy (bytes.data(), "PIDD", 4);
        bytes[4] = 1;
        bytes[5] = 2;
        bytes[7] = (juce::uint8) lineNumber;
        std::memcpy (bytes.data() + 8, text, std::min<std::size_t> (std::strlen (text), 32));
        return bytes;
    }

    juce::DatagramSocket socket { false };
};
