/*
    Records the engine's frames into a Gx2 show image while the engine is in
    export mode: a new header, then a record (time, levels of the first
    channels of universe 1, CRC) for the first frame and for every frame whose
    levels differ from the previous one; an unchanged frame only advances the
    time by the truncated frame period.

    One recorder serves the whole process (getGx2ShowRecorder), so the engine's
    pointer to it never dangles. Threads: prepare, start, stop and the getters on the
    export worker; sendFrame on the engine thread. A short lock of its own
    guards the image.
*/
#pragma once

#include "engine/DmxOutput.h"
#include "engine/outputs/Gx2ShowHeader.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <mutex>
#include <vector>

class Gx2ShowRecorder : public DmxOutput
{
public:
    // A new image holding one new header; frames are taken from start until stop,
    // or until the image would grow past limitBytes (0: no limit).
    void prepare (int channelCount, double framesPerSecond, size_t limitBytes = 0);
    void start();
    void stop();

    void sendFrame (const uint8_t* frame, int channelCount) override;

    size_t getImageSize() const;
    // The image reached its limit and stopped taking frames.
    bool hasOverflowed() const;
    juce::MemoryBlock getImage() const;
    int getChannelCount() const;

private:
    mutable std::mutex mutex;
    bool recording = false;
    bool overflowed = false;
    size_t limit = 0;
    juce::MemoryBlock image;
    uint32_t timeMs = 0;
    uint32_t stepMs = 41;
    int channels = 0;
    std::vector<uint8_t> previous;
};

Gx2ShowRecorder& getGx2ShowRecorder();
