/*
 * Unpacks a show image from memory, checking size, magic and header CRC before it trusts the
 * record and channel counts, then walks the records in order. On failure the image keeps what was
 * read so far, so use it only after true. Bytes after the last counted record are ignored.
 */
#include "engine/outputs/Gx2ShowImageReader.h"

#include <cstring>

bool readGx2ShowImage (const uint8_t* data, size_t length, Gx2ShowImage& image, juce::String& error)
{
    image = {};
    if (data == nullptr || length < (size_t) Gx2ShowHeader::size)
    {
        error = "The show image is shorter than its header";
        return false;
    }
    std::memcpy (image.header.data(), data, Gx2ShowHeader::size);
    if (std::memcmp (data, "SFA1", 4) != 0)
    {
        error = "The show image does not begin with SFA1";
        return false;
    }
    if (image.header.getCrc() != image.header.computeCrc())
    {
        error = "The show image's header CRC does not match";
        return false;
    }

    const size_t channels = image.header.getChannelCount();
    // Four bytes of time, the levels and two of CRC: 512 channels make 518 bytes, so the second
    // record starts at 774.
    const size_t recordSize = channels + 6;
    const uint32_t count = image.header.getRecordCount();
    size_t offset = Gx2ShowHeader::size;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The offset never passes length, so this subtraction cannot wrap around, whereas adding a
        // size to the offset could.
        if (length - offset < recordSize)
        {
            error = "The show image ends inside record " + juce::String (i);
            return false;
        }
        const uint8_t* record = data + offset;
        if (Gx2ShowHeader::crc16 (record, channels + 4) != getLe16 (record + channels + 4))
        {
            error = "The CRC of record " + juce::String (i) + " does not match";
            return false;
        }
        image.records.push_back ({ getLe32 (record), std::vector<uint8_t> (record + 4, record + 4 + channels) });
        offset += recordSize;
    }
    return true;
}
