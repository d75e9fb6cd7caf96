/*
 * Checks OscPacket::parse from four sides: written-out cases with their expected texts, cuts of
 * valid packets at each length, random address bytes, and a long seeded fuzz run. The parser gets
 * plain byte vectors, with no socket or message loop. Messages are compared as text through
 * describe, and hex puts the bytes of a failing packet into the failure output. Both random tests
 * use fixed seeds, so a failure comes back on the next run.
 */
#include "tests/triggers/OscPacketCases.h"
#include "tests/triggers/OscPacketFuzz.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
std::vector<std::string> describe (const OscPacket::Result& r)
{
    std::vector<std::string> texts;
    for (const auto& m : r.messages)
        texts.push_back (describeOscMessage (m));
    return texts;
}

std::string hex (const std::vector<uint8_t>& bytes)
{
    std::string text;
    // Two hex digits and the terminator take three of the four bytes.
    char b[4];
    for (auto c : bytes)
    {
        std::snprintf (b, sizeof b, "%02x", c);
        text += b;
    }
    return text;
}
} // namespace

TEST (OscPacketTest, everyWrittenOutCase)
{
    for (const auto& c : oscPacketCases())
    {
        SCOPED_TRACE (c.name);
        const auto r = OscPacket::parse (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (r.ok(), c.ok) << (r.refusal != nullptr ? r.refusal : "read");
        // Compared for refused cases too, so what a refusal leaves in messages is also pinned.
        EXPECT_EQ (describe (r), c.messages);
    }
}

TEST (OscPacketTest, everyCutOfAMessageIsRefusedAndABundleOnlyKeepsWholeElements)
{
    const auto message = validGrandMaster();
    for (std::size_t n = 0; n < message.size(); ++n)
        EXPECT_FALSE (OscPacket::parse (message.data(), n).ok()) << n << " bytes";

    // A bundle cut between elements is a shorter bundle; cut anywhere else, it is refused.
    const auto bundle = validBundle();
    for (std::size_t n = 0; n < bundle.size(); ++n)
    {
        // The bundle header is 16 bytes: eight of "#bundle" with its zero and eight of time tag.
        // The first element adds a 4-byte size and a 16-byte message, which gives 16 + 4 + 16 =
        // 36.
        const auto r = OscPacket::parse (bundle.data(), n);
        if (n == 16)
            EXPECT_TRUE (r.ok() && r.messages.empty());
        else if (n == 36)
            EXPECT_EQ (describe (r), std::vector<std::string> { "/sc/tap f1" });
        else
            EXPECT_FALSE (r.ok()) << n << " bytes";
    }
}

TEST (OscPacketTest, randomBytesAfterTheSlashAreRefusedUnlessPrintable)
{
    std::mt19937 rng (36);
    for (int i = 0; i < 2000; ++i)
    {
        std::vector<uint8_t> p { '/' };
        bool printable = true;
        for (int n = 1 + (int) (rng() % 16); n > 0; --n)
        {
            const auto b = (uint8_t) (1 + rng() % 255);
            printable = printable && b > ' ' && b <= '~' && b != '#';
            p.push_back (b);
        }
        // At least one zero is added even when the length already fits, since the address needs
        // its terminator: 4 bytes become 8.
        do p.push_back (0); while (p.size() % 4 != 0);
        p.insert (p.end(), { ',', 'f', 0x00, 0x00, 0x3f, 0x80, 0x00, 0x00 });

        EXPECT_EQ (OscPacket::parse (p.data(), p.size()).ok(), printable) << hex (p);
    }
}

TEST (OscPacketTest, aDatagramLargerThanAnyUdpPacketIsRefused)
{
    std::vector<uint8_t> p (OscPacket::maxPacketSize + 4, 0);
    p[0] = '/';
    EXPECT_FALSE (OscPacket::parse (p.data(), p.size()).ok());
    EXPECT_FALSE (OscPacket::parse (nullptr, 16).ok());
}

TEST (OscPacketTest, fuzzedPacketsNeitherCrashNorBreakTheRules)
{
    // Longer runs: bench/OscParserFuzz (see the README).
    // The same packets on every run, however busy the machine.
    const auto figures = fuzzOscPacketParser (20261213, 0.0, [] (const std::vector<uint8_t>& bytes, const std::string& why) {
        ADD_FAILURE() << why << ": " << hex (bytes);
    }, 2000000);
    // With zero seconds the packet count alone ends the run.
    EXPECT_GE (figures.packets, 2000000u);
    EXPECT_GT (figures.accepted, 0u);
    EXPECT_EQ (figures.broken, 0u);
}
