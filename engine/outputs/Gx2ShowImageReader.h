/*
    Reads a Gx2 show image (a header, then frame records of channel count + 6
    bytes) in one bounded place: every length is checked before it is read, and
    every CRC is verified. Used to check what an export wrote into a Gx2.

    Threads: a plain function; any thread.
*/
#pragma once

#include "engine/outputs/Gx2ShowHeader.h"

#include <cstdint>
#include <vector>

struct Gx2FrameRecord
{
    uint32_t timeMs = 0;
    std::vector<uint8_t> levels;
};

struct Gx2ShowImage
{
    Gx2ShowHeader header;
    std::vector<Gx2FrameRecord> records;
};

// The header and its record count of records; false, with a reason, for a short
// image, a wrong magic or a CRC that does not match.
bool readGx2ShowImage (const uint8_t* data, size_t length, Gx2ShowImage& image, juce::String& error);
