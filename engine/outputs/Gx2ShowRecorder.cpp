/*
 * Builds a show image in memory from the frames it is sent. Call prepare first, then start;
 * sendFrame appends a record only when the levels change, until stop or the size limit ends it.
 * The header stays as prepare made it, with record count and CRC 0, since recording only appends
 * behind it.
 */
#include "engine/outputs/Gx2ShowRecorder.h"

#include <algorithm>
#include <cstring>

void Gx2ShowRecorder::prepare (int channelCount, double framesPerSecond, size_t limitBytes)
{
    const std::lock_guard<std::mutex> sl (mutex);
    const Gx2ShowHeader header;
    image.replaceAll (header.data(), Gx2ShowHeader::size);
    timeMs = 0;
    // Truncated, not compensated: the stored times run slightly fast.
    stepMs = (uint32_t) (1000.0 / framesPerSecond);
    channels = std::clamp (channelCount, 0, 0xFFFF);
    previous.assign ((size_t) channels, 0);
    recording = false;
    overflowed = false;
    limit = limitBytes;
}

void Gx2ShowRecorder::start()
{
    // Neither image nor time is reset here, so a start after a stop carries on the same recording.
    const std::lock_guard<std::mutex> sl (mutex);
    recording = true;
}

void Gx2ShowRecorder::stop()
{
    // sendFrame holds the same mutex throughout, so once stop returns no frame is still being
    // added.
    const std::lock_guard<std::mutex> sl (mutex);
    recording = false;
}

void Gx2ShowRecorder::sendFrame (const uint8_t* frame, int channelCount)
{
    const std::lock_guard<std::mutex> sl (mutex);
    if (! recording)
        return;

    // Levels past the end of the engine's frame read as 0.
    const size_t available = (size_t) std::clamp (channelCount, 0, channels);
    std::vector<uint8_t> levels ((size_t) channels, 0);
    // An empty frame may come as a null pointer: copying nothing from it is still undefined.
    if (available > 0)
        std::memcpy (levels.data(), frame, available);

    // The first frame is stored even if it is all zero and so equals the cleared previous levels;
    // playback then has a record at time 0.
    const bool first = image.getSize() <= (size_t) Gx2ShowHeader::size;
    if (first || levels != previous)
    {
        std::vector<uint8_t> record ((size_t) channels + 6);
        putLe32 (record.data(), timeMs);
        std::copy (levels.begin(), levels.end(), record.begin() + 4);
        putLe16 (record.data() + 4 + channels, Gx2ShowHeader::crc16 (record.data(), (size_t) channels + 4));
        // Checked before appending, so the image always ends on a whole record. With 512 channels
        // and a limit of 1000, the first record makes 774 bytes and the second, needing 1292,
        // stops the recording.
        if (limit > 0 && image.getSize() + record.size() > limit)
        {
            overflowed = true;
            recording = false;
            return;
        }
        image.append (record.data(), record.size());
    }
    // Runs for unchanged frames too: at 24 frames per second the step is 41, so a change three
    // frames after the first is stamped 123.
    timeMs += stepMs;
    previous.swap (levels);
}

size_t Gx2ShowRecorder::getImageSize() const
{
    const std::lock_guard<std::mutex> sl (mutex);
    return image.getSize();
}

bool Gx2ShowRecorder::hasOverflowed() const
{
    const std::lock_guard<std::mutex> sl (mutex);
    return overflowed;
}

juce::MemoryBlock Gx2ShowRecorder::getImage() const
{
    const std::lock_guard<std::mutex> sl (mutex);
    return image;
}

int Gx2ShowRecorder::getChannelCount() const
{
    const std::lock_guard<std::mutex> sl (mutex);
    return channels;
}

Gx2ShowRecorder& getGx2ShowRecorder()
{
    static Gx2ShowRecorder recorder;
    return recorder;
}
