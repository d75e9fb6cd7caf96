/*
 * Checks the byte layout that PendraPackets reads and writes, with no sockets or comms. The
 * parsers get a pointer and a size and answer with an empty optional for bytes they refuse; the
 * makers and the display line writer are compared with bytes written out by hand.
 */
#include "triggers/PendraPackets.h"

#include <gtest/gtest.h>

namespace
{
std::vector<juce::uint8> packet (const char* tag, std::size_t size)
{
    std::vector<juce::uint8> bytes (size, 0);
    std::memcpy (bytes.data(), tag, std::min<std::size_t> (4, size));
    return bytes;
}

std::vector<juce::uint8> reply (juce::uint8 byte10, juce::uint8 byte11, std::size_t size = 28, const char* tag = "BSPR")
{
    auto bytes = packet (tag, size);
    // The 3-byte case ends before bytes 10 and 11, so they are left out there; packet likewise
    // copies only 3 bytes of the tag.
    if (size > 11) { bytes[10] = byte10; bytes[11] = byte11; }
    return bytes;
}
} // namespace

TEST (PendraPacketsTest, discoveryReplies)
{
    struct ReplyCase { std::vector<juce::uint8> bytes; std::optional<int> type; const char* why; };
    const ReplyCase cases[] = {
        { reply (0x00, 0x07), PendraSurfaceType::playback, "playback" },
        { reply (0x00, 0x08), PendraSurfaceType::shortcut, "shortcut" },
        { reply (0x00, 0x09, 64), PendraSurfaceType::program, "program, longer reply" },
        { reply (0x07, 0x00), std::nullopt, "type bytes swapped" },
        { reply (0x00, 0x0a), std::nullopt, "unknown type" },
        { reply (0x00, 0x07, 27), std::nullopt, "one byte short" },
        { reply (0x00, 0x07, 28, "PODD"), std::nullopt, "wrong tag" },
        { reply (0x00, 0x07, 3), std::nullopt, "shorter than a tag" },
    };

    for (auto& c : cases)
        EXPECT_EQ (PendraPackets::parseDiscoveryReply (c.bytes.data(), c.bytes.size()), c.type) << c.why;

    // A null pointer with size 0 must be refused by its size, before a byte is read.
    EXPECT_EQ (PendraPackets::parseDiscoveryReply (nullptr, 0), std::nullopt);
}

TEST (PendraPacketsTest, surfaceInputKeepsTheFirst28Bytes)
{
    auto bytes = packet ("PODD", 40);
    // From byte 4 on each byte holds its own index, so a shifted or skipped byte would show.
    for (std::size_t i = 4; i < bytes.size(); ++i) bytes[i] = (juce::uint8) i;

    auto input = PendraPackets::parseSurfaceInput (bytes.data(), bytes.size());
    ASSERT_TRUE (input.has_value());
    EXPECT_TRUE (std::equal (input->begin(), input->end(), bytes.begin()));

    EXPECT_FALSE (PendraPackets::parseSurfaceInput (bytes.data(), 27).has_value());
    auto wrongTag = packet ("BSPR", 28);
    EXPECT_FALSE (PendraPackets::parseSurfaceInput (wrongTag.data(), wrongTag.size()).has_value());
}

TEST (PendraPacketsTest, pollAndNumberBytes)
{
    EXPECT_EQ (PendraPackets::makePoll(), (std::vector<juce::uint8> { 'B', 'S', 'P', 'P', 0x01 }));

    // The packet is 42 bytes long and the value sent is 42 as well; the value stands in byte 37
    // alone.
    std::vector<juce::uint8> expected (42, 0);
    std::memcpy (expected.data(), "PIDD", 4);
    expected[4] = 0x01;
    expected[37] = 42;
    EXPECT_EQ (PendraPackets::makeNumber (42), expected);
}

TEST (PendraPacketsTest, displayLinesAreCutAt32BytesAndWrittenOverOneBuffer)
{
    auto buffer = PendraPackets::makeDisplayBatchBuffer();
    const juce::String longLine ("0123456789012345678901234567890123456789");

    PendraPackets::writeDisplayLine (buffer, 0, longLine);
    const juce::uint8 header[] = { 'P', 'I', 'D', 'D', 0x01, 0x02, 0x00, 0x00 };
    EXPECT_TRUE (std::equal (std::begin (header), std::end (header), buffer.begin()));
    // 40 characters go in and bytes 8 to 39 take the first 32, which leaves byte 40 for the
    // closing zero.
    EXPECT_EQ (juce::String ((const char*) buffer.data() + 8), longLine.substring (0, 32));
    EXPECT_EQ (buffer[40], 0);

    // The next line writes its number, text and zero over the same bytes.
    PendraPackets::writeDisplayLine (buffer, 3, "Hi");
    EXPECT_EQ (buffer[7], 3);
    // Reading stops at the zero in byte 10, so digits that may be left behind it from the longer
    // line do not count.
    EXPECT_EQ (juce::String ((const char*) buffer.data() + 8), "Hi");
}
