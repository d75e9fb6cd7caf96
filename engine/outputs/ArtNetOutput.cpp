/*
 * Sends channel levels as Art-Net packets over UDP, one for each universe chosen by a bit mask.
 * The constructor opens the socket and looks up the node; sendFrame() then fills one packet per
 * chosen universe and hands the batch to sendPackets(). A failed lookup is tried again with each
 * batch, and a failed send is logged once per output without stopping later frames.
 */
#include "engine/outputs/ArtNetOutput.h"
#include "core/ConsoleLog.h"

#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

using namespace juce;

namespace
{
const String broadcastAddress ("255.255.255.255");
constexpr int headerSize = 18;
constexpr int channelsPerUniverse = 512;
} // namespace

// The node's address, looked up once (the socket is IPv4).
struct ArtNetOutput::Destination
{
    // sockaddr_storage has room for an address of any family; length tells how much of it is used.
    sockaddr_storage address {};
    socklen_t length = 0;
};

ArtNetOutput::ArtNetOutput (int mask, String address, int destinationPort, int physicalValue, int base)
    : nodeAddress (std::move (address)),
      port (destinationPort),
      universeMask (mask),
      physical (physicalValue),
      portAddressBase (base)
{
    const bool broadcast = nodeAddress == broadcastAddress;
    const auto list = universeListText (universeMask);
    const auto line = broadcast ? TRANS ("Starting Art-Net (broadcast universe $1 to port $3)")
                                : TRANS ("Starting Art-Net (unicast universe $1 to node $2 port $3)");
    logToConsole (line.replace ("$1", list).replace ("$2", nodeAddress).replace ("$3", String (port)));

    // The flag enables broadcasting on the socket; without it the system refuses to send to the
    // broadcast address.
    socket = std::make_unique<DatagramSocket> (broadcast);
    resolveDestination();
}

ArtNetOutput::~ArtNetOutput() = default;

bool ArtNetOutput::resolveDestination()
{
    // A lookup that succeeded is kept for the life of the output; a null destination means that
    // none has succeeded yet.
    if (destination != nullptr)
        return true;

    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    // The port is passed as digits, so no service name is looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo (nodeAddress.toRawUTF8(), String (port).toRawUTF8(), &hints, &found) != 0 || found == nullptr)
        return false;

    auto resolved = std::make_unique<Destination>();
    // An address that does not fit leaves destination null, which counts as a failed lookup; the
    // list is freed either way.
    if (found->ai_addrlen <= sizeof (resolved->address))
    {
        std::memcpy (&resolved->address, found->ai_addr, found->ai_addrlen);
        resolved->length = found->ai_addrlen;
        destination = std::move (resolved);
    }
    freeaddrinfo (found);
    return destination != nullptr;
}

String ArtNetOutput::universeListText (int mask, int universes)
{
    StringArray numbers;
    // Bit 0 stands for universe 1, so a mask of 5 gives "1,3".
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
    // Only whole universes are sent: 1000 channels make one universe, and the last 488 are left
    // out.
    const int universes = channelCount / channelsPerUniverse;
    if (socket == nullptr)
        return;

    // Counts the packets filled, without gaps: a mask of 5 puts the first and third universes into
    // packets 0 and 1.
    int count = 0;
    for (int u = 0; u < jmin (universes, maxPackets); ++u)
    {
        if ((universeMask & (1 << u)) == 0)
            continue;

        // Every packet of one frame carries the Sequence the frame started with.
        auto* packet = packets[(size_t) count++].data();
        fillHeader (packet, sequence, physical);
        // The low byte goes first: base 255 with u = 1 gives 256, sent as 0 and then 1.
        const auto portAddress = (uint16) (portAddressBase + u);
        packet[14] = (uint8) (portAddress & 0xFF);
        packet[15] = (uint8) (portAddress >> 8);
        std::memcpy (packet + headerSize, output + u * channelsPerUniverse, channelsPerUniverse);
    }

    // A negative handle means that the socket is not open.
    if (count > 0 && socket->getRawSocketHandle() >= 0)
        sendPackets (count);

    // Advances by packets, not by frames: after a frame of three packets that carried 254, the
    // next carries 1.
    sequence = (uint8) (sequence + count); // wraps from 255 to 0, also for packets not sent
}

void ArtNetOutput::sendPackets (int count)
{
    int sent = 0;
    bool complete = false;
    if (resolveDestination())
    {
        // The vectors point straight into the packet buffers, which must stay unchanged until the
        // call returns. The arrays hold maxPackets entries, a limit that the loop in sendFrame()
        // keeps.
        iovec vectors[maxPackets];
        mmsghdr messages[maxPackets] {};
        for (int i = 0; i < count; ++i)
        {
            vectors[i] = { packets[(size_t) i].data(), (size_t) packetSize };
            auto& header = messages[i].msg_hdr;
            header.msg_name = &destination->address;
            header.msg_namelen = destination->length;
            header.msg_iov = &vectors[i];
            header.msg_iovlen = 1;
        }

        while (sent < count)
        {
            // The system may accept only the first part of the batch, so each further call starts
            // at the first message not yet sent.
            const int n = ::sendmmsg (socket->getRawSocketHandle(), messages + sent, (unsigned) (count - sent), 0);
            // Interrupted by a signal before any message went out: the same messages are tried
            // again.
            if (n < 0 && errno == EINTR)
                continue;
            // Any other error drops the rest of this frame, so the loop cannot spin on a node that
            // keeps failing.
            if (n <= 0)
                break;
            sent += n;
        }

        // Success needs every message accepted and each one sent at its full length.
        complete = sent == count;
        for (int i = 0; i < sent; ++i)
            complete = complete && messages[i].msg_len == (unsigned) packetSize;
    }

    // A show keeps running when a node is unreachable; say so once per output.
    if (! complete && ! sendFailureLogged)
    {
        sendFailureLogged = true;
        logToConsole (TRANS ("Art-Net send to $1 port $2 failed; further failures of this output are not logged")
                          .replace ("$1", nodeAddress).replace ("$2", String (port)));
    }
}
