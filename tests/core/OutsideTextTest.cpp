// Found by the fuzz targets: malformed UTF-8 from a show file corrupted the heap.
#include "core/OutsideText.h"

#include <gtest/gtest.h>

// Which reading applies shows in the result's length: well-formed sequences give one character per
// code point, and otherwise there is one character per byte, carrying that byte's value.
TEST (OutsideText, wellFormedUtf8ReadsAsUtf8AndAnythingElseByteForByte)
{
    struct Case
    {
        const char* bytes;
        // With -1 the text ends at its NUL. A given length is only an upper limit: "abcdef" with 3
        // gives "abc", while "abc\0def" with 7 still ends at the NUL.
        int length;
        juce::String expected;
    };
    // The malformed rows are a five-byte form (0xf8), a sequence cut short (0xe2 0x82), an
    // overlong slash (0xc0 0xaf) and a surrogate written as UTF-8 (0xed 0xa0 0x80). A null pointer
    // gives an empty text whatever length comes with it.
    const Case cases[] = {
        { "Gr\xc3\xbcn", -1, juce::String::fromUTF8 ("Gr\xc3\xbcn") },
        { "A\xf0\x9f\x8e\xb5", -1, juce::String::fromUTF8 ("A\xf0\x9f\x8e\xb5") },
        { "\xf8\x88\x80\x80\x80", -1, juce::String::charToString (0xf8) + juce::String::charToString (0x88)
                                          + juce::String::charToString (0x80) + juce::String::charToString (0x80)
                                          + juce::String::charToString (0x80) },
        { "x\xe2\x82", -1, "x" + juce::String::charToString (0xe2) + juce::String::charToString (0x82) },
        { "\xc0\xaf", -1, juce::String::charToString (0xc0) + juce::String::charToString (0xaf) },
        { "\xed\xa0\x80", -1, juce::String::charToString (0xed) + juce::String::charToString (0xa0) + juce::String::charToString (0x80) },
        { "abc\0def", 7, "abc" },
        { "abcdef", 3, "abc" },
        { nullptr, 4, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textFromOutsideBytes (c.bytes, c.length), c.expected) << (c.bytes == nullptr ? "null" : c.bytes);

    // The fuzz input that broke the heap: many five-byte forms in a row.
    std::string longRun;
    // Each turn adds six bytes, so the run is 1200 bytes long.
    for (int i = 0; i < 200; ++i)
        longRun += "\xfc\x84\x80\x80\x80\x80";
    // One character per byte means a length of exactly 1200; a smaller one would show that some
    // sequence was still decoded as a unit.
    EXPECT_EQ (textFromOutsideBytes (longRun.data(), (int) longRun.size()).length(), (int) longRun.size());
}

// A reply body: a byte-order mark selects the encoding and is dropped.
TEST (OutsideText, aBodysByteOrderMarkSelectsItsEncoding)
{
    // A vector carries its own size, so the zero bytes that UTF-16 rows need do not end the body
    // early.
    const auto bytes = [] (std::initializer_list<int> list) {
        std::vector<uint8_t> b;
        for (auto v : list)
            b.push_back ((uint8_t) v);
        return b;
    };
    // This character lies beyond 16 bits, so UTF-16 needs the pair 0xd83d 0xde00, stored
    // little-endian as 3d d8 00 de.
    const auto smile = juce::String::charToString (0x1f600);
    // It takes the place of half a surrogate pair: 0xd83d followed by 'b' gives one, and so does
    // 0xdc00 with no high half before it. The odd last byte in that second row is dropped without
    // a replacement.
    const auto replacement = juce::String::charToString (0xfffd);
    struct Case
    {
        std::vector<uint8_t> body;
        juce::String expected;
    };
    // Without a mark, 'A' 0xe9 'B' is not valid UTF-8 and is read byte for byte. UTF-16 text ends
    // at its first zero unit, so 'a', 0, 'b' gives "a". A mark with nothing after it and an empty
    // body both give an empty text.
    const Case cases[] = {
        { bytes ({ 0xef, 0xbb, 0xbf, '1', '|', 'C', 'a', 'f', 0xc3, 0xa9 }), juce::String::fromUTF8 ("1|Caf\xc3\xa9") },
        { bytes ({ 'A', 0xe9, 'B' }), "A" + juce::String::charToString (0xe9) + "B" },
        { bytes ({ 0xff, 0xfe, 'O', 0, 'K', 0 }), "OK" },
        { bytes ({ 0xfe, 0xff, 0, 'O', 0, 'K' }), "OK" },
        { bytes ({ 0xff, 0xfe, 0x3d, 0xd8, 0x00, 0xde, '!', 0 }), smile + "!" },
        { bytes ({ 0xff, 0xfe, 'a', 0, 0x3d, 0xd8, 'b', 0 }), "a" + replacement + "b" },
        { bytes ({ 0xfe, 0xff, 0xdc, 0x00, 0, 'z', 0x00 }), replacement + "z" },
        { bytes ({ 0xff, 0xfe, 'a', 0, 0, 0, 'b', 0 }), "a" },
        { bytes ({ 0xff, 0xfe }), {} },
        { {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textFromOutsideData (c.body.data(), c.body.size()), c.expected) << c.expected;
}

// A body read whole: its characters run to its last byte, a NUL among them; the encoding is chosen
// as for its text, over the whole body.
TEST (OutsideText, aBodysCharactersRunToItsLastByte)
{
    using Characters = std::vector<juce::juce_wchar>;
    // The explicit lengths keep the NULs inside the strings. One bad byte changes the reading of
    // the whole body: c3 a9 00 gives 0xe9 and 0, but with ff after the NUL, c3 and a9 become two
    // characters. The literal "\xff\xfe" is split before the a, which would otherwise count as a
    // further hex digit of the escape.
    const std::pair<std::string, Characters> cases[] = {
        { std::string ("ab\0c", 4), { 'a', 'b', 0, 'c' } },
        { std::string ("\xc3\xa9\0", 3), { 0xe9, 0 } },
        { std::string ("\xc3\xa9\0\xff", 4), { 0xc3, 0xa9, 0, 0xff } },
        { std::string ("\xef\xbb\xbf\0z", 5), { 0, 'z' } },
        { std::string ("\xff\xfe" "a\0\0\0b\0", 8), { 'a', 0, 'b' } },
        { std::string (), {} },
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ (charactersFromOutsideData (body.data(), body.size()), expected) << body;
}

TEST (OutsideText, argumentsBecomeWellFormedUtf8)
{
    // The third path is malformed, as 0xe9 is followed by a space and 0xf0 by a dot. Read byte for
    // byte, 0xe9 becomes U+00E9, written as c3 a9, and 0xf0 becomes U+00F0, written as c3 b0.
    const char* argv[] = { "/usr/bin/Lumetra", "/shows/Gr\xc3\xbcn.lsf", "/shows/Caf\xe9 \xf0.lsf" };
    const auto arguments = wellFormedArguments (3, argv);
    ASSERT_EQ (arguments.size(), 3u);
    EXPECT_EQ (arguments[0], "/usr/bin/Lumetra");
    EXPECT_EQ (arguments[1], "/shows/Gr\xc3\xbcn.lsf");
    EXPECT_EQ (arguments[2], "/shows/Caf\xc3\xa9 \xc3\xb0.lsf");
}

// The framework's XML reader recurses once per level: a show's setting reaches
// it only when the nesting, as that reader would see it, stays shallow.
TEST (OutsideText, xmlFromAShowIsParsedOnlyWhenShallowAndSmall)
{
    auto nested = [] (const juce::String& open, const juce::String& close, int levels)
    { return juce::String::repeatedString (open, levels) + juce::String::repeatedString (close, levels); };
    struct Case
    {
        const char* name;
        juce::String text;
        bool parses;
    };
    // In the three rows with something hidden, a counter that took each "</a>" or "/>" at face
    // value would come back to zero at every level, while a real reader goes 1000 deep. The 10000
    // empty elements side by side are only two levels deep and must pass, so it is depth that
    // counts and not the number of elements.
    const Case cases[] = {
        { "a device state", "<DEVICESETUP deviceType=\"ALSA\"><MIDIINPUT name=\"a\"/></DEVICESETUP>", true },
        { "at the depth bound", nested ("<a>", "</a>", maxOutsideXmlDepth), true },
        { "one level deeper", nested ("<a>", "</a>", maxOutsideXmlDepth + 1), false },
        { "60,000 levels", nested ("<a>", "</a>", 60000), false },
        { "60,000 unclosed levels", juce::String::repeatedString ("<a>", 60000), false },
        { "closings hidden in CDATA", nested ("<a><![CDATA[</a>]]>", "</a>", 1000), false },
        { "closings hidden in comments", nested ("<a><!-- </a> -->", "</a>", 1000), false },
        { "self-closing hidden in a value", nested ("<a x=\"/>\">", "</a>", 1000), false },
        { "many empty elements side by side", "<r>" + juce::String::repeatedString ("<a/>", 10000) + "</r>", true },
        { "a DTD", "<!DOCTYPE r [<!ENTITY x \"y\">]><r>&x;</r>", false },
        { "beyond the size bound", "<r>" + juce::String::repeatedString ("x", (int) maxOutsideXmlBytes) + "</r>", false },
        { "no XML", "..", false },
    };
    for (auto& c : cases)
        EXPECT_EQ (parseOutsideXml (c.text) != nullptr, c.parses) << c.name;

    // A text beyond the limit comes back empty, not cut: 200 times "1 " is 400 characters against
    // a limit of 256.
    EXPECT_EQ (shortOutsideText ("fs 10 10 400 300", 256), "fs 10 10 400 300");
    EXPECT_EQ (shortOutsideText (juce::String::repeatedString ("1 ", 200), 256), juce::String());
}

TEST (OutsideText, aShownTextIsCutAtItsBound)
{
    // The bound counts characters, not bytes: this letter takes two bytes in UTF-8, yet the full
    // number of them passes uncut.
    const auto atBound = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), maxShownOutsideChars);
    EXPECT_EQ (shownOutsideText ("Par left"), "Par left");
    EXPECT_EQ (shownOutsideText (atBound), atBound);
    // The dots come on top of the bound, so a cut text is three characters longer than the longest
    // uncut one.
    EXPECT_EQ (shownOutsideText (atBound + "x"), atBound + "...");
    EXPECT_EQ (shownOutsideText (juce::String::repeatedString ("9", 1 << 20)),
               juce::String::repeatedString ("9", maxShownOutsideChars) + "...");
}
