#include "core/OutsideText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isWellFormedUtf8 (const uint8_t* p, int size)
{
    for (int i = 0; i < size;)
    {
        const uint8_t c = p[i];
        int extra = 0;
        uint32_t lowest = 0, value = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xe0) == 0xc0) { extra = 1; lowest = 0x80; value = c & 0x1fu; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; lowest = 0x800; value = c & 0x0fu; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; lowest = 0x10000; value = c & 0x07u; }
        else return false;
        if (i + extra >= size)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (p[i + k] & 0x3fu);
        }
        if (value < lowest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}
} // namespace

juce::String textFromOutsideBytes (const char* bytes, int length)
{
    if (bytes == nullptr)
        return {};
    const auto size = length < 0 ? (int) std::strlen (bytes) : (int) strnlen (bytes, (size_t) length);
    if (isWellFormedUtf8 (reinterpret_cast<const uint8_t*> (bytes), size))
        return juce::String::fromUTF8 (bytes, size);

    juce::String text;
    text.preallocateBytes ((size_t) size * 2);
    for (int i = 0; i < size; ++i)
        text += juce::String::charToString ((juce::juce_wchar) (uint8_t) bytes[i]);
    return text;
}

juce::String textFromOutsideData (const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (bytes == nullptr || size == 0)
        return {};
    // The framework reads UTF-16 one code unit at a time, within the given size.
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                      || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        return juce::String::createStringFromData (bytes, (int) std::min (size, (size_t) std::numeric_limits<int>::max()));
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }
    return textFromOutsideBytes (reinterpret_cast<const char*> (bytes), (int) std::min (size, (size_t) std::numeric_limits<int>::max()));
}
