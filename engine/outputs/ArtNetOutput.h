/*
    One Art-Net connection of the show: sends each selected output universe as
    an ArtDmx packet (530 bytes, protocol version 14) over UDP, one packet per
    universe per frame, to one node or to the limited broadcast address. A
    frame's packets leave in one system call.

    Threads: created and deleted on the message thread while it holds the
    output lock; sendFrame runs on the engine thread under the output lock.
    It is never used by two threads at once and has no lock of its own.
*/
#pragma once

#include "engine/DmxOutput.h"

#include <juce_core/juce_core.h>
#include <array>
#include <memory>

class ArtNetOutput : public DmxOutput
{
public:
    static constexpr int maxUniverses = 8;
    static constexpr int packetSize = 530;

    ArtNetOutput (int universeMask, juce::String nodeAddress, int port, int physical, int portAddressBase);
    ~ArtNetOutput() override;

    // frame holds channelCount bytes (universeCount × 512); mask bits of universes beyond it are ignored.
    void sendFrame (const uint8_t* frame, int channelCount) override;

    // "1,2" for mask 3: the selected universes counted from 1.
    static juce::String universeListText (int universeMask, int universes = maxUniverses);

    // Fills the fixed part of an ArtDmx packet (identifier, OpCode, version, Sequence, Physical, Length).
    static void fillHeader (juce::uint8* packet, juce::uint8 sequence, int physical);

    const juce::String& getNodeAddress() const { return nodeAddress; }
    int getPort() const { return port; }
    int getUniverseMask() const { return universeMask; }
    int getPhysical() const { return physical; }
    int getPortAddressBase() const { return portAddressBase; }
    juce::uint8 getSequence() const { return sequence; }

private:
    static constexpr int maxPackets = 16;
    struct Destination;

    bool resolveDestination();
    void sendPackets (int count);

    std::unique_ptr<juce::DatagramSocket> socket;
    std::unique_ptr<Destination> destination;
    std::array<std::array<juce::uint8, packetSize>, maxPackets> packets {};
    juce::String nodeAddress;
    int port;
    juce::uint8 sequence = 0;
    int universeMask;
    int physical;
    int portAddressBase;
    bool sendFailureLogged = false;

    JUCE_DECLARE_NON_COPYABLE (ArtNetOutput)
};
