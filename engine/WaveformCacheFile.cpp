/*
 * Names the cache file of an audio file, and checks a thumbnail's header fields in their stored
 * order and then against the file's size.
 */
#include "engine/WaveformCacheFile.h"

juce::File WaveformCacheFile::forAudioFile (const juce::String& audioPath)
{
    return juce::File (audioPath + ".lumetra");
}

bool WaveformCacheFile::isIntact (const juce::File& file, int samplesPerThumbSample)
{
    juce::FileInputStream in (file);
    if (! in.openedOk() || in.getTotalLength() < headerSize)
        return false;

    char magic[4] {};
    if (in.read (magic, 4) != 4 || std::memcmp (magic, "jatm", 4) != 0)
        return false;
    const int perThumbSample = in.readInt();
    const juce::int64 totalSamples = in.readInt64();
    const juce::int64 finished = in.readInt64();
    // Widened to 64 bits so that the size computed at the end cannot overflow.
    const juce::int64 thumbSamples = in.readInt();
    const juce::int64 channels = in.readInt();
    const int sampleRate = in.readInt();

    if (perThumbSample != samplesPerThumbSample || totalSamples <= 0 || sampleRate <= 0)
        return false;
    // One thumbnail sample of slack either way: with 512 per sample and 100000 in total, 99488 to
    // 100512 pass.
    if (finished < totalSamples - perThumbSample || finished > totalSamples + perThumbSample)
        return false;
    if (channels < 1 || channels > 64 || thumbSamples < 0 || thumbSamples > totalSamples / perThumbSample + 2)
        return false;
    // Two bytes per channel and thumbnail sample: 100 samples of 2 channels need 52 + 400 = 452
    // bytes.
    return in.getTotalLength() == headerSize + thumbSamples * channels * 2;
}
