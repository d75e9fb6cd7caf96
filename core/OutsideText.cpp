/*
 * Turns bytes and markup from outside the program into strings and characters the framework can
 * take without misreading them. Bytes are first tested for strict UTF-8, and a failure sends the
 * whole input down the path that reads one byte as one character, so no input is refused for its
 * encoding. Whole bodies first lose their byte-order mark, which picks UTF-16 or that same UTF-8
 * test. XML is scanned for size, depth and DTDs before the framework's recursive reader sees it.
 * Nothing here keeps state between calls.
 */
#include "core/OutsideText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isWellFormedUtf8 (const uint8_t* p, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const uint8_t c = p[i];
        int extra = 0;
        // lowest is the smallest value that needs a sequence of this length. C0 80 decodes to 0,
        // below 0x80, so it is refused as overlong.
        uint32_t lowest = 0, value = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xe0) == 0xc0) { extra = 1; lowest = 0x80; value = c & 0x1fu; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; lowest = 0x800; value = c & 0x0fu; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; lowest = 0x10000; value = c & 0x07u; }
        else return false;
        // i + extra is the index of the sequence's last byte, so a sequence cut off by the end is
        // refused before that byte is read.
        if (i + extra >= size)
            return false;
        for (size_t k = 1; k <= (size_t) extra; ++k)
        {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the
            // euro sign.
            value = (value << 6) | (p[i + k] & 0x3fu);
        }
        if (value < lowest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += (size_t) extra + 1;
    }
    return true;
}

using Characters = std::vector<juce::juce_wchar>;

// Cannot fail: each byte 0 to 255 becomes the character of the same number, so a lone E9 becomes
// U+00E9. The bytes must be unsigned here, or those from 0x80 up would turn negative in the cast.
Characters bytesAsCharacters (const uint8_t* bytes, size_t size)
{
    Characters characters;
    characters.reserve (size);
    for (size_t i = 0; i < size; ++i)
        characters.push_back ((juce::juce_wchar) bytes[i]);
    return characters;
}

// The text of the characters up to the first NUL, built in one piece: a page may be megabytes.
juce::String stringOf (Characters characters)
{
    // The pointer type carries no length, so the string is read up to this terminator. The vector
    // is taken by value, which leaves a caller's own copy without it.
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

// Walks the markup as the framework's reader would nest it, skipping quoted
// attribute values, comments and CDATA; false past maxDepth or at a DTD.
bool isShallowXml (const char* p, size_t size, int maxDepth)
{
    auto startsWith = [p, size] (size_t at, const char* text)
    {
        const size_t n = std::strlen (text);
        return at + n <= size && std::memcmp (p + at, text, n) == 0;
    };
    // Gives the index just behind the end mark, or size when the mark is missing, so an unclosed
    // comment or tag ends the walk instead of running past the text.
    auto skipPast = [p, size] (size_t from, const char* end)
    {
        const size_t n = std::strlen (end);
        for (size_t k = from; k + n <= size; ++k)
            if (std::memcmp (p + k, end, n) == 0)
                return k + n;
        return size;
    };

    int depth = 0;
    for (size_t i = 0; i < size;)
    {
        if (p[i] != '<')
        {
            ++i;
            continue;
        }
        // Comments and CDATA also begin with "<!", so they must be tested before the DTD branch,
        // which would otherwise refuse them.
        if (startsWith (i, "<!--"))
            i = skipPast (i + 4, "-->");
        else if (startsWith (i, "<![CDATA["))
            i = skipPast (i + 9, "]]>");
        else if (startsWith (i, "<!"))
            return false; // a DTD: entities could expand without end
        else if (startsWith (i, "<?"))
            i = skipPast (i + 2, "?>");
        else if (startsWith (i, "</"))
        {
            // Held at 0, so stray closing tags cannot build up credit that would let later
            // elements nest deeper than maxDepth.
            depth = std::max (0, depth - 1);
            i = skipPast (i + 2, ">");
        }
        else
        {
            size_t j = i + 1;
            char last = 0;
            while (j < size && p[j] != '>')
            {
                if (p[j] == '"' || p[j] == '\'')
                {
                    const char quote = p[j];
                    // A '>' inside a quoted value does not close the tag. In <a b="x>y"> the walk
                    // jumps from quote to quote and stops at the final '>'.
                    for (++j; j < size && p[j] != quote; ++j) {}
                }
                last = j < size ? p[j] : 0;
                ++j;
            }
            // last is the character just before '>'. A '/' there marks an element without content,
            // which has no closing tag to lower the depth again and so is not counted: <a><b/></a>
            // reaches depth 1.
            if (last != '/' && ++depth > maxDepth)
                return false;
            i = j + 1;
        }
    }
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    const size_t size = text.getNumBytesAsUTF8();
    // The size is tested first, so the walk never covers more than maxOutsideXmlBytes. Both tests
    // have to come before parseXML, as the recursion happens inside it.
    if (size > maxOutsideXmlBytes || ! isShallowXml (text.toRawUTF8(), size, maxOutsideXmlDepth))
        return nullptr;
    return juce::parseXML (text);
}

juce::String shortOutsideText (const juce::String& text, size_t maxLength)
{
    // A text of exactly maxLength bytes is kept. A longer one is emptied rather than cut, since
    // part of a structured text could read as a different valid one.
    return text.getNumBytesAsUTF8() > maxLength ? juce::String() : text;
}

juce::String shownOutsideText (const juce::String& text)
{
    // Counting stops at the bound: the text may be megabytes long.
    auto end = text.getCharPointer();
    // Steps by character, not byte, so the cut never splits a sequence. 200 characters come back
    // unchanged; 201 give the first 200 and the dots.
    for (int n = 0; n < maxShownOutsideChars && ! end.isEmpty(); ++n)
        ++end;
    return end.isEmpty() ? text : juce::String (text.getCharPointer(), end) + "...";
}

juce::String textFromOutsideBytes (const char* bytes, int length)
{
    if (bytes == nullptr)
        return {};
    // A negative length means the bytes end at a NUL. With a length given, reading stops at the
    // first NUL or at length, whichever comes first, so the bytes need no terminator.
    const auto size = length < 0 ? std::strlen (bytes) : strnlen (bytes, (size_t) length);
    const auto* p = reinterpret_cast<const uint8_t*> (bytes);
    if (isWellFormedUtf8 (p, size))
        return juce::String::fromUTF8 (bytes, (int) size);
    // Otherwise each byte is one character.
    return stringOf (bytesAsCharacters (p, size));
}

namespace
{
enum class BodyEncoding
{
    utf16LittleEndian,
    utf16BigEndian,
    utf8OrBytes // UTF-8 when well-formed, else one byte a character
};

// The encoding a body's byte-order mark selects; the mark is taken off bytes and size.
BodyEncoding takeByteOrderMark (const uint8_t*& bytes, size_t& size)
{
    // The size tests keep the mark checks from reading past a body of one or two bytes. A body
    // that is only a mark is left with size 0 and gives an empty text.
    if (size >= 2 && juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes))
    {
        bytes += 2;
        size -= 2;
        return BodyEncoding::utf16BigEndian;
    }
    if (size >= 2 && juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes))
    {
        bytes += 2;
        size -= 2;
        return BodyEncoding::utf16LittleEndian;
    }
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }
    // Reached with or without a UTF-8 mark: that mark only gets dropped, and the bytes behind it
    // must still pass the UTF-8 test.
    return BodyEncoding::utf8OrBytes;
}

// UTF-16 units: pairs make one character, a lone half is a replacement
// character, a zero unit is a NUL character, an odd last byte is dropped.
Characters charactersOfUtf16 (const uint8_t* bytes, size_t size, bool bigEndian)
{
    // i counts units, not bytes. The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in
    // big-endian order.
    const auto unitAt = [&] (size_t i) {
        const uint32_t a = bytes[2 * i], b = bytes[2 * i + 1];
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    const size_t units = size / 2;
    Characters characters;
    characters.reserve (units);
    for (size_t i = 0; i < units; ++i)
    {
        const uint32_t unit = unitAt (i);
        if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < units && unitAt (i + 1) >= 0xdc00 && unitAt (i + 1) <= 0xdfff)
        {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra ++i steps over the second half, which would otherwise come out
            // again as a replacement character.
            characters.push_back ((juce::juce_wchar) (0x10000 + ((unit - 0xd800) << 10) + (unitAt (i + 1) - 0xdc00)));
            ++i;
        }
        else
            characters.push_back ((juce::juce_wchar) (unit >= 0xd800 && unit <= 0xdfff ? 0xfffd : unit));
    }
    return characters;
}
} // namespace

juce::String textFromOutsideData (const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (bytes == nullptr || size == 0)
        return {};
    switch (takeByteOrderMark (bytes, size))
    {
        case BodyEncoding::utf16LittleEndian: return stringOf (charactersOfUtf16 (bytes, size, false));
        case BodyEncoding::utf16BigEndian: return stringOf (charactersOfUtf16 (bytes, size, true));
        case BodyEncoding::utf8OrBytes: break;
    }
    // The length parameter is an int whose negative values mean "up to the NUL". Without the clamp
    // a huge size could turn negative and start a search for a NUL the body may not have.
    return textFromOutsideBytes (reinterpret_cast<const char*> (bytes), (int) std::min (size, (size_t) std::numeric_limits<int>::max()));
}

std::vector<juce::juce_wchar> charactersFromOutsideData (const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (bytes == nullptr || size == 0)
        return {};
    switch (takeByteOrderMark (bytes, size))
    {
        case BodyEncoding::utf16LittleEndian: return charactersOfUtf16 (bytes, size, false);
        case BodyEncoding::utf16BigEndian: return charactersOfUtf16 (bytes, size, true);
        case BodyEncoding::utf8OrBytes: break;
    }
    // textFromOutsideBytes would stop at the first NUL, so the same test and fallback are applied
    // here to the full size.
    if (! isWellFormedUtf8 (bytes, size))
        return bytesAsCharacters (bytes, size);

    // Well-formed, so no sequence runs past the end; a NUL byte is one character.
    Characters characters;
    characters.reserve (size);
    const auto* end = bytes + size;
    // The end is found by address, not by an empty character, because a NUL must be passed over
    // like the rest.
    for (juce::CharPointer_UTF8 p (reinterpret_cast<const char*> (bytes)); reinterpret_cast<const uint8_t*> (p.getAddress()) < end;)
        characters.push_back (p.getAndAdvance());
    return characters;
}

std::vector<std::string> wellFormedArguments (int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    // A null argv gives an empty list and a null entry an empty string, so positions still match
    // argv.
    for (int i = 0; i < argc && argv != nullptr; ++i)
        arguments.emplace_back (textFromOutsideBytes (argv[i]).toStdString());
    return arguments;
}
