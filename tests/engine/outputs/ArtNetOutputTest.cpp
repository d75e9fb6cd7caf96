/*
 * Sends frames through ArtNetOutput and checks the packets, the sequence counter and the log lines
 * that result. The parameterised test builds a frame with patternFrame, sends it to a
 * LoopbackReceiver on this machine and compares each datagram with one that expectedPacket
 * assembles by hand. The other tests build an output for one situation and look at getSequence,
 * the packet bytes or takeLog. Where the log is compared as a whole, takeLog is called once
 * beforehand to drop older lines.
 */
#include "engine/outputs/ArtNetOutput.h"
#include "OutputTestSupport.h"

#include <gtest/gtest.h>
#include <array>
#include <vector>

using namespace juce;

namespace
{
// Every universe's channels are distinct: channel c of universe u holds (u * 7 + c) & 0xFF.
std::array<uint8, 4096> patternFrame (int salt = 0)
{
    // The salt makes successive frames differ: universe 2, channel 5 holds 14 + 5 = 19 in frame 0
    // and 20 in frame 1, so a stale frame sent again would fail the comparison.
    std::array<uint8, 4096> frame {};
    for (int u = 0; u < 8; ++u)
        for (int c = 0; c < 512; ++c)
            frame[(size_t) (u * 512 + c)] = (uint8) ((u * 7 + c + salt) & 0xFF);
    return frame;
}

// universeData must point at 512 readable bytes. With the 18 header bytes this gives the 530 bytes
// the tests expect. The Port-Address goes low byte first, so 0x123B becomes 0x3B, 0x12.
std::vector<uint8> expectedPacket (uint8 sequence, uint8 physical, uint16 portAddress,
                                   const uint8* universeData)
{
    std::vector<uint8> p {
        'A', 'r', 't', '-', 'N', 'e', 't', 0x00, // identifier
        0x00, 0x50,                              // OpCode ArtDmx, low byte first
        0x00, 0x0E,                              // protocol version 14
        sequence,
        physical,
        (uint8) (portAddress & 0xFF), (uint8) (portAddress >> 8),
        0x02, 0x00,                              // Length 512, high byte first
    };
    p.insert (p.end(), universeData, universeData + 512);
    return p;
}
} // namespace

struct ArtNetCase
{
    int mask, physical, firstUniverse;
    std::vector<int> universes;       // 0-based universes sent, in order
    // Runs parallel to universes, index by index: the first universe plus the 0-based universe, as
    // in 16 + 1 = 17.
    std::vector<uint16> portAddresses;
    uint8 physicalByte;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name the case in
// failure messages.
void PrintTo (const ArtNetCase& c, std::ostream* os)
{
    *os << "mask " << c.mask << " physical " << c.physical << " first universe " << c.firstUniverse;
}

class ArtNetPackets : public ::testing::TestWithParam<ArtNetCase> {};

TEST_P (ArtNetPackets, everyByteOfEveryPacketOfTwoFrames)
{
    const auto& c = GetParam();
    // Comes before the output, whose destination port is the receiver's.
    LoopbackReceiver receiver;
    ArtNetOutput output (c.mask, "127.0.0.1", receiver.port(), c.physical, c.firstUniverse);

    for (int frameIndex = 0; frameIndex < 2; ++frameIndex)
    {
        const auto frame = patternFrame (frameIndex);
        output.sendFrame (frame.data(), 4096);
        // All packets of one frame share the Sequence the frame started with.
        const auto sequence = (uint8) (frameIndex * c.universes.size());
        // With mask 5 two packets leave per frame, so both packets of frame 0 carry 0, both of
        // frame 1 carry 2, and the counter ends at 4.
        for (size_t i = 0; i < c.universes.size(); ++i)
        {
            const auto packet = receiver.receive();
            ASSERT_EQ (packet.size(), 530u);
            EXPECT_EQ (packet, expectedPacket (sequence, c.physicalByte, c.portAddresses[i],
                                               frame.data() + c.universes[i] * 512))
                << "frame " << frameIndex << " packet " << i;
        }
    }
    // The expected packets have been read by now, so one more would mean a universe outside the
    // mask was sent.
    EXPECT_TRUE (receiver.nothingWaiting());
    EXPECT_EQ (output.getSequence(), (uint8) (2 * c.universes.size()));
}

INSTANTIATE_TEST_SUITE_P (MasksAndBases, ArtNetPackets, ::testing::Values (
    ArtNetCase { 1, 0, 0, { 0 }, { 0 }, 0 },
    ArtNetCase { 5, 0, 0, { 0, 2 }, { 0, 2 }, 0 },              // universes 1 and 3
    ArtNetCase { 6, 3, 16, { 1, 2 }, { 17, 18 }, 3 },           // first universe 16
    ArtNetCase { 1, 5, 4, { 0 }, { 4 }, 5 },                    // Physical never enters the Port-Address
    ArtNetCase { 0x80 | 0x100 | 0x200, 260, 0x1234, { 7 }, { 0x1234 + 7 }, 4 }, // bits above 8 universes ignored; Physical 260 is 4
    ArtNetCase { 255, 0, 256, { 0, 1, 2, 3, 4, 5, 6, 7 }, { 256, 257, 258, 259, 260, 261, 262, 263 }, 0 }));

TEST (ArtNetOutput, maskZeroSendsNothingAndNeverCountsAndLogsAnEmptyList)
{
    takeLog();
    LoopbackReceiver receiver;
    ArtNetOutput output (0, "255.255.255.255", 6454, 0, 0);
    // The empty universe list leaves two spaces in a row in this line.
    EXPECT_EQ (takeLog(), "Starting Art-Net (broadcast universe  to port 6454)\n");

    const auto frame = patternFrame();
    output.sendFrame (frame.data(), 4096);
    EXPECT_EQ (output.getSequence(), 0);
}

TEST (ArtNetOutput, startLinesNameTheUniversesAndTheDestination)
{
    takeLog();
    { ArtNetOutput broadcast (3, "255.255.255.255", 6454, 0, 0); }
    { ArtNetOutput unicast (0x85, "127.0.0.1", 7000, 0, 0); }
    // 0x85 has bits 0, 2 and 7 set, which the log counts from 1 as universes 1, 3 and 8.
    EXPECT_EQ (takeLog(),
               "Starting Art-Net (broadcast universe 1,2 to port 6454)\n"
               "Starting Art-Net (unicast universe 1,3,8 to node 127.0.0.1 port 7000)\n");
}

TEST (ArtNetOutput, sequenceWrapsFrom255To0)
{
    LoopbackReceiver receiver;
    ArtNetOutput output (1, "127.0.0.1", receiver.port(), 0, 0);
    const auto frame = patternFrame();
    // One packet leaves per frame, so the pass with i = 255 expects 255 and the last one, i = 256,
    // expects 0.
    for (int i = 0; i < 257; ++i)
    {
        output.sendFrame (frame.data(), 4096);
        const auto packet = receiver.receive();
        ASSERT_EQ (packet.size(), 530u);
        EXPECT_EQ (packet[12], (uint8) i);
    }
}

TEST (ArtNetOutput, aFailedSendIsLoggedOnceAndCountingGoesOn)
{
    // The system refuses datagrams to port 0, so every send fails without leaving the machine.
    ArtNetOutput output (3, "127.0.0.1", 0, 0, 0);
    // Called after the constructor so that the start line is dropped and the failure line stands
    // alone.
    takeLog();
    const auto frame = patternFrame();
    for (int i = 0; i < 3; ++i)
        output.sendFrame (frame.data(), 4096);
    EXPECT_EQ (takeLog(), "Art-Net send to 127.0.0.1 port 0 failed; "
                          "further failures of this output are not logged\n");
    // Three frames of two universes make 6: packets that could not be sent are counted too.
    EXPECT_EQ (output.getSequence(), 6);
}
