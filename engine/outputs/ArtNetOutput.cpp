#include "engine/outputs/ArtNetOutput.h"
#include "core/ConsoleLog.h"

#include <cstring>

using namespace juce;

namespace
{
const String broadcastAddress ("255.255.255.255");
constexpr int headerSize = 18;
constexpr int channelsPerUniverse = 512;
} // namespace

ArtNetOutput::ArtNetOutput (int mask, String address, int destinationPort, int physicalValue, int base)
    : nodeAddress (std::move (address)),
      port (destinationPort),
      universeMask (mask),
      physical (physicalValue),
      portAddressBase (base)
{
    const bool broadcast = nodeAddress == broadcastAddress;
    const auto list = universeListText (universeMask);
    const auto destination = broadcast ? "broadcast universe " + list + " to"
                                       : "unicast universe " + list + " to node " + nodeAddress;
    logToConsole (TRANS ("Starting Art-Net") + " (" + destination + " port " + String (port) + ")");

    socket = std::make_unique<DatagramSocket> (broadcast);
}

ArtNetOutput::~ArtNetOutput() = default;

String ArtNetOutput::universeListText (int mask, int universes)
{
    StringArray numbers;
    for (int u = 0; u < jmin (universes, 16); ++u)
        if ((mask & (1 << u)) != 0)
            numbers.add (String (u + 1));
    return numbers.joinIntoString (",");
}

void ArtNetOutput::fillHeader (uint8* packet, uint8 sequenceValue, int physicalValue)
{
    std::memcpy (packet, "Art-Net", 8); // the identifier and its zero byte
    packet[8] = 0x00;                   // OpCode 0x5000, low byte first
    packet[9] = 0x50;
    packet[10] = 0x00;                  // protocol version 14, high byte first
    packet[11] = 0x0E;
    packet[12] = sequenceValue;
    packet[13] = (uint8) (physicalValue & 0xFF);
    packet[14] = 0;                     // Port-Address, set per universe
    packet[15] = 0;
    packet[16] = 0x02;                  // Length 512, high byte first
    packet[17] = 0x00;
}

void ArtNetOutput::sendFrame (const uint8_t* output, int channelCount)
{
    const int universes = channelCount / channelsPerUniverse;
    if (socket == nullptr)
        return;

    uint8 packet[packetSize];
    // Every packet of one frame carries the Sequence the frame started with.
    fillHeader (packet, sequence, physical);

    for (int u = 0; u < jmin (universes, 16); ++u)
    {
        if ((universeMask & (1 << u)) == 0)
            continue;

        const auto portAddress = (uint16) (portAddressBase + u);
        packet[14] = (uint8) (portAddress & 0xFF);
        packet[15] = (uint8) (portAddress >> 8);
        std::memcpy (packet + headerSize, output + u * channelsPerUniverse, channelsPerUniverse);

        if (socket->getRawSocketHandle() >= 0)
        {
            const int written = socket->write (nodeAddress, port, packet, packetSize);
            // A show keeps running when a node is unreachable; say so once per output.
            if (written != packetSize && ! sendFailureLogged)
            {
                sendFailureLogged = true;
                logToConsole ("Art-Net send to " + nodeAddress + " port " + String (port)
                              + " failed; further failures of this output are not logged");
            }
        }

        ++sequence; // wraps from 255 to 0, also when the packet was not sent
    }
}
