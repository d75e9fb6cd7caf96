// Found by the fuzz targets: malformed UTF-8 from a show file corrupted the heap.
#include "core/OutsideText.h"

#include <gtest/gtest.h>

TEST (OutsideText, wellFormedUtf8ReadsAsUtf8AndAnythingElseByteForByte)
{
    struct Case
    {
        const char* bytes;
        int length;
        juce::String expected;
    };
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
    for (int i = 0; i < 200; ++i)
        longRun += "\xfc\x84\x80\x80\x80\x80";
    EXPECT_EQ (textFromOutsideBytes (longRun.data(), (int) longRun.size()).length(), (int) longRun.size());
}
