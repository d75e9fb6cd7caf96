/*
 * Plays a cue list on a layer of its own, records the frames and repeats this at lower frame rates
 * until the image fits, then erases the memory and writes. run drives these steps and blocks in
 * render, while engineLayerChanged ends a render from the layer's thread; the two meet through the
 * atomic flags and finishedEvent. The process-wide recorder holds the latest render's image, which
 * run copies once recording has ended.
 */
#include "assembly/Gx2Export.h"

#include "database/CuelistModel.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "engine/outputs/DmxStroboxComms.h"
#include "engine/outputs/Gx2ShowRecorder.h"
#include "fixtures/FixtureProxyFactory.h"

#include <algorithm>
#include <cmath>

Gx2Export::Gx2Export (DmxStroboxComms& c, int list, int port, bool powerOn, uint8_t delay, uint16_t loops)
    : comms (c), portFlag (port), playAtPowerOn (powerOn), loopDelay (delay), loopCount (loops), cuelistId (list)
{
    auto* engine = DmxEngine::getInstance();
    layer = std::make_unique<DmxEngineLayer> (engine);
    const ScopedRankedLock sl (getEngineLayerLock());
    // Observing starts before the engine gets the layer, so no end of a render goes unheard.
    layer->addObserver (this);
    layer->setStopped (false);
    engine->addLayer (layer.get());
}

Gx2Export::~Gx2Export()
{
    endExport();
    // The engine may already be gone at shutdown, and asking for it here must not create a new
    // one.
    auto* engine = DmxEngine::getInstanceWithoutCreating();
    const ScopedRankedLock sl (getEngineLayerLock());
    layer->removeObserver (this);
    if (engine != nullptr)
        engine->removeLayer (layer.get());
    layer.reset();
}

// Divides the rate by how far the image overshot, then takes one more off as margin: at 40 with an
// image 1.5 times the memory, 40 / 1.5 - 1 gives about 25.7. For an image larger than the memory
// the result is more than 1 below the old rate, so the loop in run must end. memory must not be 0.
float Gx2Export::nextQuality (float quality, uint32_t image, uint32_t memory)
{
    return quality / ((float) image / (float) memory) - 1.0f;
}

juce::String Gx2Export::renderStatus (float quality)
{
    if (quality == fullQuality)
        return "Rendering cuelist @ full quality";
    return "Too large, trying quality = " + juce::String ((int) (quality * 100.0f / fullQuality)) + "%";
}

// At 40 with 1,000,000 bytes this gives ceil(40,000,000 / 6) + 1 = 6,666,668. Rounding up and
// adding one keeps the limit above the exact threshold, so a render that could still be retried
// lower is not cut short.
size_t Gx2Export::renderLimit (float quality, uint32_t memory)
{
    // nextQuality < lowest exactly when image > memory × quality / (lowest + 1).
    return (size_t) std::ceil ((double) memory * quality / (lowestQuality + 1.0)) + 1;
}

void Gx2Export::engineLayerChanged (DmxEngineLayer* changed, int event, int, int)
{
    if (event != layerIdle && event != layerWaitingForTrigger)
        return;
    if (event == layerWaitingForTrigger)
    {
        // No trigger reaches a render: the list would wait for ever.
        const auto& cues = changed->getCuelistData().cues;
        const int next = changed->getNextCue();
        waitingCue = next >= 0 && next < (int) cues.size() ? cues[(size_t) next].numberText : juce::String();
        waitsForTrigger.store (true);
    }
    // The frame in which the layer ends is not recorded.
    if (auto* engine = DmxEngine::getInstanceWithoutCreating())
        engine->setExportRecorder (nullptr);
    getGx2ShowRecorder().stop();
    // Set after waitingCue, waitsForTrigger and the recorder's stop, because render's thread goes
    // on to use them as soon as it sees this flag.
    finished.store (true);
    finishedEvent.signal();
}

// May be called repeatedly: render, run and the destructor each use it on their own way out.
void Gx2Export::endExport()
{
    if (auto* engine = DmxEngine::getInstanceWithoutCreating())
        engine->setExportRecorder (nullptr);
    getGx2ShowRecorder().stop();
    DmxEngine::endExportFrameRate();
}

bool Gx2Export::render (float quality, Gx2ExportProgress& progress, int totalMs)
{
    progress.setStatus (renderStatus (quality));
    progress.setProgress (0.0);
    // Cleared before go(), since the layer can end inside that call and a later reset would wipe
    // out its signal.
    finished.store (false);
    finishedEvent.reset();

    auto* engine = DmxEngine::getInstance();
    DmxEngine::setExportFrameRate (quality);
    // No more levels than the engine's frame holds.
    const int channels = std::min (FixtureProxyFactory::getInstance()->getUsedChannelCount(), usedChannelCount());
    auto& recorder = getGx2ShowRecorder();
    recorder.prepare (channels, quality, renderLimit (quality, memorySize));
    {
        // Taking frames only once the layer runs keeps frames merged before the
        // start out of the image; a list that ends at once records none.
        const ScopedRankedLock sl (getEngineLayerLock());
        engine->setExportRecorder (&recorder);
        layer->go();
        if (! finished.load())
            recorder.start();
    }

    while (! finished.load() && ! recorder.hasOverflowed())
    {
        if (progress.shouldCancel())
        {
            endExport();
            layer->stop(); // a cancelled render must not go on playing live
            return false;
        }
        // A total length of 0 would divide by zero, so the bar then stays at 0.
        if (totalMs > 0)
            progress.setProgress (juce::jlimit (0.0, 1.0, (double) layer->getCueClock() / 1000.0 / totalMs));
        // The layer's end wakes this at once; the 250 ms limit is there to notice a cancel or an
        // overflow, which do not signal the event.
        finishedEvent.wait (250);
    }
    if (! finished.load() || waitsForTrigger.load())
    {
        endExport();
        layer->stop(); // ended early: the list must not go on playing live
    }
    // An overflowed or waiting render also returns true; run tells these cases apart afterwards.
    imageSize = (uint32_t) recorder.getImageSize();
    return true;
}

bool Gx2Export::run (Gx2ExportProgress& progress)
{
    result = success;
    progress.setStatus ("Convert cuelist, 100% quality...");

    CuelistModel list (cuelistId);
    // Loaded once: each further render starts the same layer again with go().
    list.loadIntoLayer (*layer);
    const int totalMs = layer->getTotalLengthMs();
    const auto name = list.getName();

    // Without the memory's size nothing can be made to fit: reported as an erase failure.
    bool busy = false;
    if (! comms.getMemoryStatus (memorySize, busy))
    {
        result = eraseFailed;
        return true;
    }

    float quality = fullQuality;
    for (;;)
    {
        if (! render (quality, progress, totalMs))
            return false;
        if (waitsForTrigger.load())
        {
            result = neverEnds;
            return true;
        }
        if (getGx2ShowRecorder().hasOverflowed())
        {
            result = tooLarge;
            return true;
        }
        if (imageSize <= memorySize)
            break;
        // With no memory the division is skipped, and the 0 falls below the lowest rate, which
        // ends in tooLarge.
        quality = memorySize == 0 ? 0.0f : nextQuality (quality, imageSize, memorySize);
        if (quality < lowestQuality)
        {
            endExport();
            result = tooLarge;
            return true;
        }
    }
    endExport();

    progress.setStatus ("Resetting Gx2 memory...");
    progress.setProgress (0.0);
    uint32_t size = 0;
    if (! comms.getMemoryStatus (size, busy))
    {
        result = eraseFailed;
        return true;
    }
    // Rounds up to whole 64 KB blocks: 100,000 bytes give 2. The 64-bit sum keeps a size near the
    // 32-bit maximum from wrapping to a small count.
    const int blocks = (int) (((uint64_t) size + 0xFFFF) >> 16);
    for (int i = 0; i < blocks; ++i)
    {
        if (progress.shouldCancel())
            return false;
        if (! comms.eraseMemoryBlock (i))
        {
            result = eraseFailed;
            return true;
        }
        progress.setProgress ((double) i / blocks);
    }

    image = getGx2ShowRecorder().getImage();
    const int channels = getGx2ShowRecorder().getChannelCount();
    Gx2ShowHeader header;
    header.setName (name);
    header.setChannelCount ((uint16_t) channels);
    // A record takes channels + 6 bytes: with 100 channels, 10,600 bytes after the header make 100
    // records.
    header.setRecordCount ((uint32_t) ((image.getSize() - Gx2ShowHeader::size) / (size_t) (channels + 6)));
    header.setFlags ((uint8_t) ((portFlag & 0xFF) | (playAtPowerOn ? Gx2ShowHeader::playAtPowerOn : 0)));
    header.setLoopDelay (loopDelay);
    header.setLoopCount (loopCount);
    // Must follow the last setter, or the checksum would not match the fields.
    header.updateCrc();
    image.copyFrom (header.data(), 0, Gx2ShowHeader::size);

    progress.setStatus ("Downloading...");
    if (! write (progress))
        return false;
    return true;
}

bool Gx2Export::write (Gx2ExportProgress& progress)
{
    // The records first and the header's block last: until the image is complete
    // the erased header says the memory holds no show, so a cancel or a failed
    // write never leaves a header over records that are not there.
    const int size = (int) image.getSize();
    // An image with nothing after the header starts at 0 and is written by this loop alone.
    int position = size > Gx2ShowHeader::size ? Gx2ShowHeader::size : 0;
    while (position != -1)
    {
        if (progress.shouldCancel())
            return false;
        // The call moves position on itself, and -1 ends the loop.
        if (! comms.writeMemoryBlock (position, image))
        {
            result = writeFailed;
            // A failure still returns true, as false is kept for a cancel; callers read result.
            return true;
        }
        progress.setProgress (position < 0 ? 1.0 : (double) position / (double) size);
    }
    if (size > Gx2ShowHeader::size)
    {
        if (progress.shouldCancel())
            return false;
        int headerPosition = 0;
        if (! comms.writeMemoryBlock (headerPosition, image))
            result = writeFailed;
    }
    progress.setProgress (1.0);
    return true;
}
