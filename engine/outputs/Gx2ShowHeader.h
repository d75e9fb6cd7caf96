/*
    The 256-byte header of a Gx2 show image and of the interface's standalone
    settings block: magic "SFA1", show name, record count, channel count,
    flags, loop delay, loop count and a CRC-16/XMODEM of bytes 0 to 253, all
    numbers little-endian. Also the CRC that protects the header and each frame
    record of the image.

    Threads: a plain value; any thread.
*/
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>

class Gx2ShowHeader
{
public:
    static constexpr int size = 256;
    static constexpr int nameSize = 128;

    enum Flags : uint8_t
    {
        secondDmxPort = 1,
        playAtPowerOn = 2
    };

    // "SFA1", no name, no records, 512 channels, no flags, no delay, loop for ever, CRC 0.
    Gx2ShowHeader();

    // CRC-16/XMODEM: polynomial 0x1021, initial 0, not reflected, no final XOR.
    static uint16_t crc16 (const uint8_t* data, size_t length);

    uint16_t computeCrc() const; // of bytes 0 to 253
    void updateCrc();

    // The text's bytes, cut to 127 so a terminating zero always fits.
    void setName (const juce::String& name);
    juce::String getName() const;
    void setRecordCount (uint32_t count);
    uint32_t getRecordCount() const;
    void setChannelCount (uint16_t count);
    uint16_t getChannelCount() const;
    void setFlags (uint8_t flags) { bytes[138] = flags; }
    uint8_t getFlags() const { return bytes[138]; }
    void setLoopDelay (uint8_t seconds) { bytes[139] = seconds; }
    uint8_t getLoopDelay() const { return bytes[139]; }
    void setLoopCount (uint16_t count);
    uint16_t getLoopCount() const;
    uint16_t getCrc() const;

    const uint8_t* data() const { return bytes.data(); }
    uint8_t* data() { return bytes.data(); }

private:
    std::array<uint8_t, size> bytes {};
};

// Little-endian helpers shared by the image writer and reader.
inline void putLe16 (uint8_t* p, uint16_t v)
{
    p[0] = (uint8_t) v;
    p[1] = (uint8_t) (v >> 8);
}

inline void putLe32 (uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t) (v >> (8 * i));
}

inline uint16_t getLe16 (const uint8_t* p) { return (uint16_t) (p[0] | (p[1] << 8)); }

inline uint32_t getLe32 (const uint8_t* p)
{
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}
