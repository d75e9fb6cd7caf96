/*
 * Keeps the header as its raw 256 bytes, with each getter and setter working at a fixed offset, so
 * data() can be stored or sent as it is. The setters leave the CRC alone: call updateCrc after the
 * last change, or getCrc and computeCrc will differ.
 */
#include "engine/outputs/Gx2ShowHeader.h"
#include "core/OutsideText.h"

#include <algorithm>
#include <cstring>

Gx2ShowHeader::Gx2ShowHeader()
{
    std::memcpy (bytes.data(), "SFA1", 4);
    setChannelCount (512);
    setLoopCount (0xFFFF);
}

uint16_t Gx2ShowHeader::crc16 (const uint8_t* data, size_t length)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i)
    {
        // Each byte enters at the top of the register and is shifted out bit by bit. A single byte
        // 1 gives 0x0100, reaches 0x8000 after seven shifts, and the eighth leaves 0x1021.
        crc = (uint16_t) (crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) != 0 ? (uint16_t) ((crc << 1) ^ 0x1021) : (uint16_t) (crc << 1);
    }
    return crc;
}

uint16_t Gx2ShowHeader::computeCrc() const { return crc16 (bytes.data(), size - 2); }
void Gx2ShowHeader::updateCrc() { putLe16 (bytes.data() + 254, computeCrc()); }
uint16_t Gx2ShowHeader::getCrc() const { return getLe16 (bytes.data() + 254); }

void Gx2ShowHeader::setName (const juce::String& name)
{
    // Clearing the whole field first removes the tail of a longer earlier name and supplies the
    // terminating zero.
    std::fill (bytes.begin() + 4, bytes.begin() + 4 + nameSize, (uint8_t) 0);
    const auto utf8 = name.toRawUTF8();
    const auto length = std::min<size_t> (std::strlen (utf8), nameSize - 1);
    std::memcpy (bytes.data() + 4, utf8, length);
}

juce::String Gx2ShowHeader::getName() const
{
    const auto* start = reinterpret_cast<const char*> (bytes.data() + 4);
    // Without a zero in the field, find returns its end, so the length never exceeds 128.
    const auto length = std::find (start, start + nameSize, '\0') - start;
    return textFromOutsideBytes (start, (int) length);
}

void Gx2ShowHeader::setRecordCount (uint32_t count) { putLe32 (bytes.data() + 132, count); }
uint32_t Gx2ShowHeader::getRecordCount() const { return getLe32 (bytes.data() + 132); }
void Gx2ShowHeader::setChannelCount (uint16_t count) { putLe16 (bytes.data() + 136, count); }
uint16_t Gx2ShowHeader::getChannelCount() const { return getLe16 (bytes.data() + 136); }
void Gx2ShowHeader::setLoopCount (uint16_t count) { putLe16 (bytes.data() + 140, count); }
uint16_t Gx2ShowHeader::getLoopCount() const { return getLe16 (bytes.data() + 140); }
