/*
    Renders a cue list offline through the engine's export mode into a Gx2 show
    image and writes it into a Gx2's standalone show memory: render at 40
    frames a second, render again at a lower rate while the image is larger
    than the memory, erase the memory's 64 KB blocks, complete the header and
    write the image block by block, the header's block last, so that until the
    image is complete the memory holds no show. A render ends early when its
    image can no longer fit at any frame rate, and when a cue waits for a
    trigger, which never comes while rendering. A progress window (or a test)
    runs it and shows its status and progress through Gx2ExportProgress.

    Threads: construct and destroy on the message thread; run on the export
    worker thread, which alone uses the interface meanwhile. engineLayerChanged
    is called on the thread that ends the layer (normally the engine thread).
*/
#pragma once

#include "engine/EngineObservable.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

class DmxEngineLayer;
class DmxStroboxComms;

class Gx2ExportProgress
{
public:
    virtual ~Gx2ExportProgress() = default;
    virtual void setStatus (const juce::String& text) = 0;
    virtual void setProgress (double proportion) = 0;
    virtual bool shouldCancel() = 0;
};

class Gx2Export : public EngineObserver
{
public:
    enum Result
    {
        success = 0,
        tooLarge = 1,
        writeFailed = 2,
        eraseFailed = 3,
        neverEnds = 4 // a cue waits for a trigger: the list cannot end offline
    };

    static constexpr float fullQuality = 40.0f;
    static constexpr float lowestQuality = 5.0f;

    // portFlag's low byte becomes the header flags (1: the second DMX port).
    Gx2Export (DmxStroboxComms& comms, int cuelistId, int portFlag, bool playAtPowerOn,
               uint8_t loopDelay, uint16_t loopCount);
    ~Gx2Export() override;

    // The whole download; false when the user cancelled (the result is then unchanged).
    bool run (Gx2ExportProgress& progress);

    int getResult() const { return result; }
    uint32_t getImageSize() const { return imageSize; }
    uint32_t getMemorySize() const { return memorySize; }
    // The image as written (header completed); empty until the write began.
    const juce::MemoryBlock& getImage() const { return image; }
    // The number of the cue that waited for a trigger (result neverEnds).
    juce::String getWaitingCueNumber() const { return waitingCue; }

    // The export frame rate of the next render after an image that was too large.
    static float nextQuality (float quality, uint32_t imageSize, uint32_t memorySize);
    static juce::String renderStatus (float quality);
    // Image bytes past which a render at quality cannot fit in memorySize at any
    // lower quality either: the next quality would fall below the lowest.
    static size_t renderLimit (float quality, uint32_t memorySize);

    void engineLayerChanged (DmxEngineLayer* layer, int event, int arg, int timeMs) override;

private:
    bool render (float quality, Gx2ExportProgress& progress, int totalMs);
    void endExport();
    bool write (Gx2ExportProgress& progress);

    int result = success;
    uint32_t imageSize = 0;
    uint32_t memorySize = 0;
    DmxStroboxComms& comms;
    const int portFlag;
    const bool playAtPowerOn;
    const uint8_t loopDelay;
    const uint16_t loopCount;
    const int cuelistId;
    std::atomic<bool> finished { false };
    std::atomic<bool> waitsForTrigger { false };
    juce::String waitingCue; // written before finished is set
    juce::MemoryBlock image;
    juce::WaitableEvent finishedEvent;
    std::unique_ptr<DmxEngineLayer> layer;

    JUCE_DECLARE_NON_COPYABLE (Gx2Export)
};
