/*
    OSC datagrams written out byte by byte, with what the parser makes of
    them: the messages it reads (address, then "f" or "i" and the value of
    each argument) or a refusal. Shared by the parser's table test and the
    receiver test, which sends each one over UDP.
*/
#pragma once

#include "triggers/OscPacket.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Builds a fixed table that pairs raw datagram bytes with the outcome expected for them. Small
// builder functions supply the byte vectors used whole as cases, and the remaining rows spell
// their bytes out in place. Expected messages are stored as plain text in the format that
// describeOscMessage produces, so a parsed message can be turned into text and compared as a
// string. The table is created on the first call to oscPacketCases and handed out by const
// reference, so its callers all read the same rows.
struct OscPacketCase
{
    // Rows in the table fill these fields by position, so changing the field order means changing
    // each row with it. The pointer doesn't own its text; the rows pass string literals, which
    // live as long as the program.
    const char* name;
    std::vector<uint8_t> bytes;
    // Needed alongside messages because an empty list is ambiguous: the empty bundle is accepted
    // and yields no messages, while the refused rows have an empty list too.
    bool ok;
    // One string per message, in packet order, so the two-element bundle expects "/sc/tap f1"
    // before "/sc/sync i2". The text must match describeOscMessage character for character,
    // including the single space before each type letter.
    std::vector<std::string> messages; // when ok
};

// Appends each argument to the address as a space, a type letter and the value. An address
// "/sc/gm" with float 0.5, int 7 and float 2 becomes "/sc/gm f0.5 i7 f2". With no arguments the
// result is the bare address.
inline std::string describeOscMessage (const OscPacket::Message& m)
{
    std::string text = m.address;
    for (const auto& a : m.arguments)
    {
        // Holds one argument at a time. The longest int text, " i-2147483648", takes 14 bytes with
        // its NUL, and %g with its default six significant digits stays about as short, so nothing
        // is cut off.
        char value[32];
        // %g drops trailing zeros, which is why the table says "f1" and not "f1.0". It also rounds
        // to six significant digits, so floats that differ only beyond that give the same text;
        // choose expected values that are short in decimal. Any type other than 'f' is printed
        // from the integer member.
        if (a.type == 'f')
            std::snprintf (value, sizeof value, " f%g", (double) a.f);
        else
            std::snprintf (value, sizeof value, " i%d", (int) a.i);
        text += value;
    }
    return text;
}

// "/sc/gm" ",f" 1.0: the valid message the other cases are made from.
inline std::vector<uint8_t> validGrandMaster()
{
    // 16 bytes: the six address characters plus two NULs make 8, the tags take 4 and the float 4.
    // nestedBundles starts from these bytes, and its expected text "/sc/gm f1" depends on them.
    return {
        '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00, // address, NUL and padding
        ',', 'f', 0x00, 0x00,                       // type tags
        0x3f, 0x80, 0x00, 0x00,                     // float32 1.0, big-endian
    };
}

// "/sc/", then bytes 0x81-0xfe, ",f" 1.0: one such datagram crashed the
// framework's parser (its address is not valid UTF-8).
inline std::vector<uint8_t> nonAsciiAddress()
{
    // The address is 15 bytes and its NUL completes the fourth word, followed by well-formed tags
    // and a finite float. Length and padding are therefore in order, which leaves the address
    // bytes as the reason for refusal.
    return {
        0x2f, 0x73, 0x63, 0x2f,   0x81, 0x8e, 0x85, 0xe9,   0x8f, 0xfb, 0xe1, 0xb0,
        0x8c, 0xaf, 0xfe, 0x00,   0x2c, 0x66, 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00,
    };
}

// A bundle of "/sc/tap" 1.0 and "/sc/sync" ",i" 2.
inline std::vector<uint8_t> validBundle()
{
    // An element size counts the element only, not its own four bytes. The first is 8 + 4 + 4 =
    // 16. The second is 20 because "/sc/sync" fills two words exactly, so its terminating NUL
    // needs a third: 12 + 4 + 4. Editing an address or argument here means recomputing the size in
    // front of it.
    return {
        '#', 'b', 'u', 'n',   'd', 'l', 'e', 0x00,  // "#bundle"
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, // time tag: at once
        0x00, 0x00, 0x00, 0x10,                     // element size 16
        '/', 's', 'c', '/',   't', 'a', 'p', 0x00,
        ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x14,                     // element size 20
        '/', 's', 'c', '/',   's', 'y', 'n', 'c',   0x00, 0x00, 0x00, 0x00,
        ',', 'i', 0x00, 0x00,   0x00, 0x00, 0x00, 0x02,
    };
}

// Bundles nested depth deep, the innermost holding "/sc/gm" 1.0.
inline std::vector<uint8_t> nestedBundles (int depth)
{
    // Wrapping goes from the inside out, so the message comes first. A depth of 0 or less skips
    // the loop and returns the bare message.
    std::vector<uint8_t> packet = validGrandMaster();
    for (int d = 0; d < depth; ++d)
    {
        // Taken before the new header is added, since the size field describes the enclosed
        // element alone. It is 16 on the first pass, then 36, then 56, because each layer adds 20
        // bytes: 16 of header and 4 of size.
        const auto size = (uint32_t) packet.size();
        // The size is written high byte first by shifting; 36 becomes 00 00 00 24 in hex. The
        // casts keep the low eight bits of each shift and are required, as a braced list doesn't
        // allow narrowing from a non-constant uint32_t.
        std::vector<uint8_t> outer {
            '#', 'b', 'u', 'n', 'd', 'l', 'e', 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
            (uint8_t) (size >> 24), (uint8_t) (size >> 16), (uint8_t) (size >> 8), (uint8_t) size,
        };
        outer.insert (outer.end(), packet.begin(), packet.end());
        // The finished bundle becomes the element that the next pass wraps. Depth 8 ends at 176
        // bytes and depth 9 at 196.
        packet = outer;
    }
    return packet;
}

// Accepted packets come first, then refused ones. Many refused rows differ from a valid packet in
// one detail, so that a refusal points to one rule; keep the rest of the bytes well formed when
// adding a row. Limits are best covered from both sides, as with nesting: eight deep is accepted
// and nine is refused.
inline const std::vector<OscPacketCase>& oscPacketCases()
{
    // Sizes in the bundle rows are chosen against the 16-byte message that follows: 0x14 claims 20
    // bytes where 16 remain, 0x0c stops after 12 and cuts off the float, and 0x0e is 14, not a
    // whole number of words. In the int32 row, ff ff ff fe is -2 in two's complement, which shows
    // that the sign is kept.
    static const std::vector<OscPacketCase> cases {
        { "grand master 1.0", validGrandMaster(), true, { "/sc/gm f1" } },
        { "an int32 argument",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'i', 0x00, 0x00,   0xff, 0xff, 0xff, 0xfe },
          true, { "/sc/gm i-2" } },
        { "two arguments, the type tags filling their word with the NUL in the next",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 'i', 'f',   0x00, 0x00, 0x00, 0x00,
            0x3f, 0x00, 0x00, 0x00,   0x00, 0x00, 0x00, 0x07,   0x40, 0x00, 0x00, 0x00 },
          true, { "/sc/gm f0.5 i7 f2" } },
        { "no arguments",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 0x00, 0x00, 0x00 },
          true, { "/sc/gm" } },
        { "an address of four characters takes a whole word of NULs",
          { '/', 's', 'c', '/',   0x00, 0x00, 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x00, 0x00, 0x00, 0x00 },
          true, { "/sc/ f0" } },
        { "the printable characters the framework allows in an address",
          { '/', '!', '$', '*',   '?', '[', ']', '{',   '}', ',', '~', 0x00,   ',', 0x00, 0x00, 0x00 },
          true, { "/!$*?[]{},~" } },
        { "a bundle, in order", validBundle(), true, { "/sc/tap f1", "/sc/sync i2" } },
        { "an empty bundle",
          { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0x00,   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01 },
          true, {} },
        { "bundles nested eight deep", nestedBundles (8), true, { "/sc/gm f1" } },

        { "the 24 bytes that crashed the framework's parser", nonAsciiAddress(), false, {} },
        { "a control character in the address",
          { '/', 's', 'c', 0x07,   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a space in the address",
          { '/', 's', 'c', ' ',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a \"#\" in the address",
          { '/', 's', 'c', '#',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "DEL in the address",
          { '/', 's', 'c', 0x7f,   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a padding byte that is not NUL",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 'x',   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a type tag padding byte that is not NUL",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x01,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "an address without its NUL: the type tags run into it",
          { '/', 's', 'c', '/',   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a string with no NUL before the end of the packet",
          { '/', 's', 'c', '/',   'g', 'm', 'g', 'm' },
          false, {} },
        { "a word of padding too many",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   0x00, 0x00, 0x00, 0x00,
            ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "no type tags",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00 },
          false, {} },
        { "type tags without their comma",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   'f', 0x00, 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a second comma in the type tags",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', ',', 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a string argument",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 's', 0x00, 0x00,   'o', 'n', 0x00, 0x00 },
          false, {} },
        { "a true argument",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'T', 0x00, 0x00 },
          false, {} },
        { "a blob argument declaring 2 GB",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'b', 0x00, 0x00,   0x7f, 0xff, 0xff, 0xff },
          false, {} },
        { "a declared float that is not there",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 'f', 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a word after the last argument",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00 },
          false, {} },
        { "a NaN argument",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x7f, 0xc0, 0x00, 0x00 },
          false, {} },
        { "a signalling NaN with a payload",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0xff, 0x80, 0x00, 0x01 },
          false, {} },
        { "an infinite argument",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x7f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a minus infinite argument",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0xff, 0x80, 0x00, 0x00 },
          false, {} },
        { "a length that is not a multiple of four",
          { '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00 },
          false, {} },
        { "an empty datagram", {}, false, {} },
        { "neither a message nor a bundle",
          { 's', 'c', '/', 'g',   'm', 0x00, 0x00, 0x00,   ',', 0x00, 0x00, 0x00 },
          false, {} },
        { "a bundle header spelt wrong",
          { '#', 'b', 'u', 'n', 'd', 'l', 'x', 0x00,   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01 },
          false, {} },
        { "a bundle without its time tag",
          { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0x00 },
          false, {} },
        { "a bundle element declaring 2 GB",
          { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0x00,   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
            0x7f, 0xff, 0xff, 0xfc,
            '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a bundle element declaring a negative size",
          { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0x00,   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
            0xff, 0xff, 0xff, 0xf0,
            '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a bundle element one word longer than what is left",
          { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0x00,   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
            0x00, 0x00, 0x00, 0x14,
            '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a bundle element shorter than its message",
          { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0x00,   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
            0x00, 0x00, 0x00, 0x0c,
            '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a bundle element of size 0",
          { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0x00,   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
            0x00, 0x00, 0x00, 0x00 },
          false, {} },
        { "a bundle element size that is not a multiple of four",
          { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0x00,   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
            0x00, 0x00, 0x00, 0x0e,
            '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "a bundle element size cut short",
          { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0x00,   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
            0x00, 0x00 },
          false, {} },
        { "a good message in a bundle beside a bad one refuses the whole bundle",
          { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0x00,   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
            0x00, 0x00, 0x00, 0x10,
            '/', 's', 'c', '/',   'g', 'm', 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x10,
            '/', 's', 'c', '/',   'g', 0xe9, 0x00, 0x00,   ',', 'f', 0x00, 0x00,   0x3f, 0x80, 0x00, 0x00 },
          false, {} },
        { "bundles nested nine deep", nestedBundles (9), false, {} },
    };
    // The reference stays valid until static objects are destroyed at program exit, so callers may
    // keep it or pointers to its rows while tests run.
    return cases;
}
