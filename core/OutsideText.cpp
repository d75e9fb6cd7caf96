#include "core/OutsideText.h"

#include <cstring>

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
