/*
    A seeded mutation driver for the OSC packet parser: takes the written-out
    cases as seeds, mutates them (bit flips, bytes, huge and negative sizes,
    cuts, inserts, splices) or makes random packets, parses each and checks
    what an accepted packet must hold. A crash shows as the process dying;
    a broken rule is handed to onBroken with the bytes. Run for a fixed
    number of packets by the tests and as long as wanted by bench/OscParserFuzz.
    Runs on the calling thread.
*/
#pragma once

#include "tests/triggers/OscPacketCases.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

struct OscFuzzFigures
{
    uint64_t packets = 0;
    uint64_t accepted = 0;
    uint64_t broken = 0;
};

namespace oscfuzz
{
inline bool acceptedPacketHoldsTheRules (const std::vector<uint8_t>& bytes, const OscPacket::Result& r, std::string& why)
{
    if (bytes.size() % 4 != 0 || bytes.empty())
    {
        why = "accepted a packet whose length is not a positive multiple of four";
        return false;
    }
    for (const auto& m : r.messages)
    {
        if (m.address.empty() || m.address[0] != '/')
        {
            why = "accepted an address that does not start with /";
            return false;
        }
        for (char c : m.address)
            if (c <= ' ' || c > '~' || c == '#')
            {
                why = "accepted an address character outside printable ASCII";
                return false;
            }
        for (const auto& a : m.arguments)
            if ((a.type != 'f' && a.type != 'i') || (a.type == 'f' && ! std::isfinite (a.f)))
            {
                why = "accepted an argument type or value not taken";
                return false;
            }
        try
        {
            (void) m.toOscMessage();
        }
        catch (const juce::OSCFormatError&)
        {
            why = "an accepted address that the framework refuses";
            return false;
        }
    }
    return true;
}

inline std::vector<uint8_t> mutate (std::mt19937& rng, const std::vector<OscPacketCase>& seeds)
{
    auto pick = [&rng] (std::size_t n) { return n == 0 ? (std::size_t) 0 : (std::size_t) (rng() % n); };
    static const uint8_t interestingBytes[] = { 0x00, 0x01, 0x7f, 0x80, 0xff, '/', '#', ',', 'f', 'i', 's', ' ' };
    static const uint32_t interestingWords[] = { 0x00000000u, 0x00000004u, 0x00000010u, 0x7ffffffcu, 0x7fffffffu,
                                                 0x80000000u, 0xfffffffcu, 0xffffffffu, 0x7fc00000u, 0x7f800000u };

    const int kind = (int) (rng() % 10);
    if (kind == 0) // random bytes
    {
        std::vector<uint8_t> p (pick (80));
        for (auto& b : p) b = (uint8_t) rng();
        return p;
    }
    if (kind == 1) // random bytes after "/", padded and followed by ",f" 1.0
    {
        std::vector<uint8_t> p { '/' };
        for (std::size_t n = 1 + pick (20); n > 0; --n) p.push_back ((uint8_t) (1 + rng() % 255));
        do p.push_back (0); while (p.size() % 4 != 0);
        p.insert (p.end(), { ',', 'f', 0x00, 0x00, 0x3f, 0x80, 0x00, 0x00 });
        return p;
    }

    auto p = seeds[pick (seeds.size())].bytes;
    for (int n = 1 + (int) pick (6); n > 0; --n)
    {
        switch (rng() % 8)
        {
            case 0: if (! p.empty()) p[pick (p.size())] ^= (uint8_t) (1u << (rng() % 8)); break;
            case 1: if (! p.empty()) p[pick (p.size())] = interestingBytes[pick (sizeof interestingBytes)]; break;
            case 2:
                if (p.size() >= 4)
                {
                    const auto at = pick (p.size() / 4) * 4;
                    const auto w = interestingWords[pick (sizeof interestingWords / sizeof interestingWords[0])];
                    for (int k = 0; k < 4; ++k) p[at + (std::size_t) k] = (uint8_t) (w >> (24 - 8 * k));
                }
                break;
            case 3: p.resize (pick (p.size() + 1)); break;
            case 4: p.insert (p.begin() + (std::ptrdiff_t) pick (p.size() + 1), (std::size_t) (1 + pick (8)), (uint8_t) rng()); break;
            case 5:
                if (! p.empty())
                {
                    const auto at = pick (p.size());
                    p.erase (p.begin() + (std::ptrdiff_t) at, p.begin() + (std::ptrdiff_t) std::min (p.size(), at + 1 + pick (8)));
                }
                break;
            case 6: // a piece of another seed
            {
                const auto& other = seeds[pick (seeds.size())].bytes;
                if (! other.empty())
                {
                    const auto from = pick (other.size());
                    const auto len = std::min (other.size() - from, (std::size_t) (1 + pick (24)));
                    p.insert (p.begin() + (std::ptrdiff_t) pick (p.size() + 1), other.begin() + (std::ptrdiff_t) from,
                              other.begin() + (std::ptrdiff_t) (from + len));
                }
                break;
            }
            default: // wrap in a bundle with a size that may lie
            {
                const uint32_t size = (rng() % 4 == 0) ? (uint32_t) rng() : (uint32_t) p.size();
                std::vector<uint8_t> b { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                         (uint8_t) (size >> 24), (uint8_t) (size >> 16), (uint8_t) (size >> 8), (uint8_t) size };
                b.insert (b.end(), p.begin(), p.end());
                p = std::move (b);
                break;
            }
        }
    }
    return p;
}
} // namespace oscfuzz

// Runs for the given time and at least atLeast packets, however slow the machine.
inline OscFuzzFigures fuzzOscPacketParser (uint32_t seed, double seconds,
                                           const std::function<void (const std::vector<uint8_t>&, const std::string&)>& onBroken,
                                           uint64_t atLeast = 0)
{
    std::mt19937 rng (seed);
    const auto& seeds = oscPacketCases();
    OscFuzzFigures figures;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);

    while (figures.packets < atLeast || std::chrono::steady_clock::now() < end)
        for (int batch = 0; batch < 1000; ++batch)
        {
            const auto bytes = oscfuzz::mutate (rng, seeds);
            const auto result = OscPacket::parse (bytes.data(), bytes.size());
            ++figures.packets;
            if (! result.ok())
                continue;
            ++figures.accepted;
            std::string why;
            if (! oscfuzz::acceptedPacketHoldsTheRules (bytes, result, why))
            {
                ++figures.broken;
                onBroken (bytes, why);
            }
        }
    return figures;
}
