#include "engine/DmxEngine.h"

#include "core/ConsoleLog.h"
#include "core/DecimalDigits.h"
#include "core/SteadyClock.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "engine/LiveOutputLayer.h"
#include "engine/PatchLoadedFlag.h"
#include "engine/StageLevelLayer.h"
#include "engine/ThreadScheduling.h"
#include "events/DirectControlTarget.h"
#include "events/RemoteActionTargets.h"

#include <algorithm>
#include <cstring>
#include <utility>

int universeCount = 8;

int deviceChannel (int universe, int firstChannel, int channelCount, int offset)
{
    if (universe < 0 || universe >= universeCount || firstChannel < 0 || firstChannel >= 512 || offset < 0
        || offset >= channelCount)
        return -1;
    // A device may run on from the end of one universe into the next.
    const auto channel = (int64_t) universe * 512 + firstChannel + offset;
    return channel < usedChannelCount() ? (int) channel : -1;
}

static_assert (patchTableChannels == maxOutputChannels, "a patch fills the engine's tables");

namespace
{
std::atomic<DmxEngine*> enginePointer { nullptr };

// What the remote actions "DIRECT CONTROL" and "CANCEL DIRECT CONTROL" reach.
class EngineDirectControl final : public DirectControlTarget
{
public:
    void setDirectControl (const juce::String& channelList, float level) override
    {
        engine()->setDirectControl (channelList, level);
    }
    void cancelDirectControl (const juce::String& channelList) override { engine()->cancelDirectControl (channelList); }

private:
    static DmxEngine* engine() { return enginePointer.load (std::memory_order_acquire); }
};

EngineDirectControl directControlTarget;

// Changed under the rate lock; the frames read the rate and the flag without
// it, so a frame takes the lock only when the rate changed.
std::atomic<double> frameRate { 24.0 };
std::atomic<bool> rateChanged { true };
bool rateChangeLogged = true; // false: the pacer follows without a log line

std::atomic<int32_t> speedMaster { 10000 };
// Process-wide, so a layer made for one engine and listed in another is never missed.
std::atomic<uint64_t> contentVersion { 0 };
std::atomic<int32_t> grandMaster { 255 };

int clampedGrandMaster()
{
    return std::clamp<int> (grandMaster.load (std::memory_order_relaxed), 0, 255);
}

bool isChannelInRange (int channel)
{
    return channel >= 0 && channel < maxOutputChannels;
}

// The lists come from the remote actions, so their refusals carry the event handler's tag.
void logDirectControl (const char* text, const juce::String& arg1, const juce::String& arg2 = {})
{
    logToConsole (juce::translate (juce::String ("[Event handler] ") + text).replace ("$1", arg1).replace ("$2", arg2));
}

void logOutOfRange (int channel)
{
    logDirectControl ("Direct control: channel $1 is out of range (1 to $2)", juce::String (channel),
                      juce::String (usedChannelCount()));
}

// Calls apply with each 1-based channel number of a direct-control list. A
// list with other characters than digits, commas and spaces is refused with a
// log line; empty pieces are skipped. A piece is read up to its first blank
// ("3 1" is channel 3), as lists stored by other tools were always read.
// apply returns false to end the list.
template <typename Apply>
void forEachListedChannel (const juce::String& list, Apply&& apply)
{
    if (! list.containsOnly ("0123456789, "))
    {
        logDirectControl ("Direct control: '$1' is not a list of channels", list);
        return;
    }

    for (auto piece : juce::StringArray::fromTokens (list, ",", {}))
    {
        piece = piece.trimStart();
        if (piece.isEmpty())
            continue;

        int channel = 0;
        readDecimalDigits (piece.initialSectionContainingOnly ("0123456789"), channel);

        if (! apply (channel))
            return;
    }
}
} // namespace

//==============================================================================
DmxEngine::DmxEngine (StartMode mode)
    : juce::Thread ("HalvixEngine")
{
    liveOutputLayer = std::make_unique<LiveOutputLayer> (this);
    stageLevelLayer = std::make_unique<StageLevelLayer> (this);
    resetChannelInfo();
    resetLevelTables();
    EffectOscillator::fillWaveformTables();
    for (auto& o : directOverride)
        o.store (-1, std::memory_order_relaxed);

    if (mode == StartMode::startThread)
        startThread();
}

DmxEngine::~DmxEngine()
{
    // The thread is stopped before the outputs go, outside the output lock, so
    // a frame in progress can finish its send. It is waited for however long
    // that takes: a thread abandoned after a time-out would go on using the
    // outputs and the process-wide rate after they are reset.
    stopThread (-1);
    liveOutputLayer.reset();
    stageLevelLayer.reset();
    const ScopedRankedLock sl (getOutputLock());
    outputs.clear();
    // Layers in the list belong to their owners.

    // The rate is process-wide: the next engine starts from the default, not this one's.
    const ScopedRankedLock rl (getRateLock());
    frameRate = 24.0;
    rateChanged = true;
}

DmxEngine* DmxEngine::getInstance()
{
    auto* engine = enginePointer.load (std::memory_order_acquire);
    if (engine == nullptr)
    {
        engine = new DmxEngine();
        enginePointer.store (engine, std::memory_order_release);
        RemoteActionTargets::directControl = &directControlTarget;
    }
    return engine;
}

DmxEngine* DmxEngine::getInstanceWithoutCreating()
{
    return enginePointer.load (std::memory_order_acquire);
}

void DmxEngine::deleteInstance()
{
    if (RemoteActionTargets::directControl == &directControlTarget)
        RemoteActionTargets::directControl = nullptr;
    delete enginePointer.exchange (nullptr, std::memory_order_acq_rel);
}

//==============================================================================
void DmxEngine::run()
{
    auto& clock = getSteadyClock();
    FramePacer pacer;
    pacer.restart (clock.nowMicros(), 41666);
    logToConsole (TRANS ("[DMX engine] Started!"));
    auto scheduling = raiseCallingThreadPriority();

    bool wasExporting = false;
    while (! threadShouldExit())
    {
        checkRateChange (pacer, clock);
        // After the rate line, so the start-up lines keep their order.
        if (scheduling.isNotEmpty())
        {
            logToConsole (TRANS ("[DMX engine] Scheduling: $1").replace ("$1", scheduling));
            scheduling.clear();
        }

        // Pacing and priority follow the mode here; the frame reads it once as it merges.
        const bool exporting = exportMode.load();
        // An export renders without sleeping: on a real-time policy it would
        // starve every other thread of its core.
        if (exporting && ! wasExporting)
            lowerCallingThreadPriority();
        if (wasExporting && ! exporting)
        {
            pacer.restart (clock.nowMicros(), pacer.getPeriod()); // the grid did not run meanwhile
            raiseCallingThreadPriority();
        }
        wasExporting = exporting;
        if (! exporting)
            pacer.nextDeadline();

        const auto frameTime = clock.nowMicros();
        sendFrame ((uint32_t) frameTime, computeFrame());

        if (! exporting)
        {
            const auto wait = pacer.waitAfterFrame (clock.nowMicros());
            if (wait.rebased)
            {
                logToConsole (TRANS ("[DMX engine] Frame clock re-based after falling $1 ms behind")
                                  .replace ("$1", juce::String (wait.behindMicros / 1000)));
                // The frames are dropped, not the time: cue clocks stay with the wall clock.
                skippedMicros.fetch_add (wait.behindMicros, std::memory_order_relaxed);
            }
            if (wait.sleepMicros > 0)
                clock.sleepMicros (wait.sleepMicros);
        }
    }
}

bool DmxEngine::checkRateChange (FramePacer& pacer, SteadyClock& clock)
{
    if (! rateChanged.load())
        return false;

    const ScopedRankedLock sl (getRateLock());
    const double rate = frameRate.load();
    pacer.restart (clock.nowMicros(), FramePacer::periodForRate (rate));
    rateChanged = false;
    if (rateChangeLogged)
        logToConsole (TRANS ("[DMX engine] DMX frame rate = $1 (defined in File>Preferences)").replace ("$1", juce::String (rate)));
    return true;
}

void DmxEngine::runFrame()
{
    const auto frameTime = getSteadyClock().nowMicros();
    sendFrame ((uint32_t) frameTime, computeFrame());
}

bool DmxEngine::computeFrame()
{
    const ScopedRankedLock sl (getEngineLayerLock());
    mergeLayers();
    if (monitor != nullptr)
        monitor->frameMerged (output.data(), usedChannelCount());
    // A kept frame is already there.
    if (std::exchange (outputChanged, false))
        std::memcpy (frameToSend.data(), output.data(), (size_t) usedChannelCount());
    return mergeExporting;
}

void DmxEngine::setMonitor (DmxMonitor* newMonitor)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    monitor = newMonitor;
}

void DmxEngine::sendFrame (uint32_t frameTimeMicros, bool exporting)
{
    const int channels = usedChannelCount();
    {
        const ScopedRankedLock sl (getOutputLock());
        for (auto& o : outputs)
            o->readMidiInput (frameTimeMicros);
        for (auto& o : outputs)
            o->readRemoteKeys();
        if (! exporting)
            for (auto& o : outputs)
                o->sendFrame (frameToSend.data(), channels);
    }

    if (exporting)
        if (auto* recorder = exportRecorder.load())
            recorder->sendFrame (frameToSend.data(), channels);
}

//==============================================================================
double DmxEngine::getFrameRate()
{
    const ScopedRankedLock sl (getRateLock());
    return frameRate;
}

void DmxEngine::setFrameRate (double framesPerSecond)
{
    const ScopedRankedLock sl (getRateLock());
    if (framesPerSecond == frameRate)
        return;
    // A NaN reads as the slowest rate rather than poisoning the period.
    frameRate = ! (framesPerSecond >= 1.0) ? 1.0 : std::min (framesPerSecond, 40.0);
    rateChanged = true;
    rateChangeLogged = true;
}

void DmxEngine::setExportFrameRate (double framesPerSecond)
{
    {
        // The layers' clocks follow it; the pacer does not, an export is not paced.
        const ScopedRankedLock sl (getRateLock());
        frameRate = framesPerSecond;
    }
    logToConsole (TRANS ("[DMX engine] Export frame rate = ") + juce::String (framesPerSecond));
}

void DmxEngine::endExportFrameRate()
{
    const ScopedRankedLock sl (getRateLock());
    frameRate = 24.0;
    rateChanged = true;
    rateChangeLogged = false;
}

int DmxEngine::getSpeed()
{
    return speedMaster.load (std::memory_order_relaxed);
}

void DmxEngine::setSpeed (int speed)
{
    speedMaster.store (std::clamp (speed, 1000, 40000), std::memory_order_relaxed);

    // One layer at a time under the lock, so the engine thread is not held up.
    for (size_t i = 0;; ++i)
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        if (i >= layers.size())
            break;
        layers[i]->applyEffectSpeed();
    }
}

int DmxEngine::getGrandMaster()
{
    return clampedGrandMaster();
}

void DmxEngine::setGrandMaster (int level)
{
    grandMaster.store (std::clamp (level, 0, 255), std::memory_order_relaxed);
}

uint64_t DmxEngine::getFrameStepMicros()
{
    return getLayerStep().micros;
}

int64_t DmxEngine::getMasterFadeStepMs()
{
    return getLayerStep().masterMs;
}

LayerStep DmxEngine::getLayerStep()
{
    const auto speed = speedMaster.load (std::memory_order_relaxed);
    const double rate = frameRate.load();
    return { (uint64_t) ((double) (unsigned) (speed * 10000) / (rate * 100.0)),
             (int64_t) ((double) (unsigned) (speed * 10) / (rate * 100.0)) };
}

LayerStep DmxEngine::takeLayerStep()
{
    auto step = getLayerStep();
    if (const auto skipped = skippedMicros.exchange (0, std::memory_order_relaxed); skipped > 0)
        step.skippedMicros = (uint64_t) (skipped * speedMaster.load (std::memory_order_relaxed) / 10000);
    return step;
}

void DmxEngine::resyncAllEffects()
{
    const ScopedRankedLock sl (getEngineLayerLock());
    for (auto* layer : layers)
        layer->resyncEffects();
}

bool DmxEngine::hasLayers() const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return ! layers.empty();
}

//==============================================================================
void DmxEngine::addLayer (DmxEngineLayer* layer)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    noteContentChanged();
    layers.push_back (layer);
}

void DmxEngine::removeLayer (DmxEngineLayer* layer)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    noteContentChanged();
    auto it = std::find (layers.begin(), layers.end(), layer);
    if (it != layers.end())
        layers.erase (it);
}

void DmxEngine::moveLayerToTop (DmxEngineLayer* layer)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    noteContentChanged();
    auto it = std::find (layers.begin(), layers.end(), layer);
    if (it == layers.end())
        return;
    layers.erase (it);
    layers.push_back (layer);
}

void DmxEngine::moveLayerToBottom (DmxEngineLayer* layer)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    noteContentChanged();
    auto it = std::find (layers.begin(), layers.end(), layer);
    if (it == layers.end())
        return;
    layers.erase (it);
    layers.push_front (layer);
}

void DmxEngine::setHighlightLayer (DmxEngineLayer* layer)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    highlightLayer = layer;
}

void DmxEngine::moveHighlightLayerToTop()
{
    const ScopedRankedLock sl (getEngineLayerLock());
    if (highlightLayer != nullptr)
        moveLayerToTop (highlightLayer);
}

DmxEngineLayer* DmxEngine::getTopLayer() const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return layers.empty() ? nullptr : layers.back();
}

bool DmxEngine::containsLayer (DmxEngineLayer* layer) const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return std::find (layers.begin(), layers.end(), layer) != layers.end();
}

//==============================================================================
void DmxEngine::resetChannelInfo()
{
    const ScopedRankedLock sl (getEngineLayerLock());
    noteContentChanged();
    const auto n = (size_t) usedChannelCount();
    std::fill_n (category.begin(), n, AttributeCategory::none);
    std::fill_n (subcategory.begin(), n, 0);
    std::fill_n (invert.begin(), n, 0);
    std::fill_n (stepped.begin(), n, 0);
}

void DmxEngine::resetLevelTables()
{
    const ScopedRankedLock sl (getEngineLayerLock());
    noteContentChanged();
    const auto n = (size_t) usedChannelCount();
    std::fill_n (defaultLevel.begin(), n, 0);
    std::fill_n (heldLevel.begin(), n, 0);
    std::fill_n (shownHeldLevel.begin(), n, 0);
    std::fill_n (fadeOriginKept.begin(), n, 0);
}

void DmxEngine::setCategory (int channel, AttributeCategory value)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    noteContentChanged();
    if (channel >= 0 && channel < usedChannelCount())
        category[(size_t) channel] = value;
}

void DmxEngine::setSubcategory (int channel, int value)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    noteContentChanged();
    if (channel >= 0 && channel < usedChannelCount())
        subcategory[(size_t) channel] = value;
}

AttributeCategory DmxEngine::getCategory (int channel) const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return isChannelInRange (channel) ? category[(size_t) channel] : AttributeCategory::none;
}

int DmxEngine::getSubcategory (int channel) const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return isChannelInRange (channel) ? subcategory[(size_t) channel] : 0;
}

void DmxEngine::setDefaultLevel (int channel, uint8_t level)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    noteContentChanged();
    if (channel >= 0 && channel < usedChannelCount())
    {
        defaultLevel[(size_t) channel] = level;
        heldLevel[(size_t) channel] = heldDefault ((size_t) channel);
        shownHeldLevel[(size_t) channel] = heldLevel[(size_t) channel];
        fadeOriginKept[(size_t) channel] = 0;
    }
}

uint8_t DmxEngine::getDefaultLevel (int channel) const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return isChannelInRange (channel) ? defaultLevel[(size_t) channel] : 0;
}

void DmxEngine::setInvert (int channel)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    noteContentChanged();
    if (isChannelInRange (channel))
        invert[(size_t) channel] = 1;
}

void DmxEngine::restoreDefaultLevels()
{
    const ScopedRankedLock sl (getEngineLayerLock());
    noteContentChanged();
    for (size_t c = 0; c < (size_t) usedChannelCount(); ++c)
        heldLevel[c] = heldDefault (c);
    std::fill_n (fadeOriginKept.begin(), usedChannelCount(), 0);
}

void DmxEngine::restoreDefaultLevels (const DrivenChannelSet& channels)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    noteContentChanged();
    channels.forEach ([&] (int c) {
        if (c < usedChannelCount())
        {
            heldLevel[(size_t) c] = heldDefault ((size_t) c);
            fadeOriginKept[(size_t) c] = 0;
        }
    });
}

void DmxEngine::setPatchTables (const PatchTables& tables, bool keepHeldLevels)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    const auto n = (size_t) usedChannelCount();
    for (size_t c = 0; c < n; ++c)
    {
        // An inversion turned on or off changes where the default is held, as a new default does.
        const bool keep = keepHeldLevels && tables.defaultLevel[c] == defaultLevel[c]
                          && tables.category[c] == category[c] && tables.invert[c] == invert[c];
        category[c] = tables.category[c];
        subcategory[c] = tables.subcategory[c];
        defaultLevel[c] = tables.defaultLevel[c];
        invert[c] = tables.invert[c];
        stepped[c] = tables.stepped[c];
        if (! keep)
        {
            heldLevel[c] = shownHeldLevel[c] = heldDefault (c);
            fadeOriginKept[c] = 0;
        }
    }
    noteContentChanged();
}

uint8_t DmxEngine::getHeldLevel (int channel) const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return isChannelInRange (channel) ? heldLevel[(size_t) channel] : 0;
}

uint8_t DmxEngine::getHeldLayerLevel (int channel) const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return isChannelInRange (channel) ? throughInvert ((size_t) channel, heldLevel[(size_t) channel]) : 0;
}

uint8_t DmxEngine::getShownLayerLevel (int channel) const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return isChannelInRange (channel) ? throughInvert ((size_t) channel, shownHeldLevel[(size_t) channel]) : 0;
}

uint8_t DmxEngine::getOutputValue (int channel) const
{
    if (! isChannelInRange (channel))
        return 0;
    const ScopedRankedLock sl (getEngineLayerLock());
    return (uint8_t) afterGrandMaster ((size_t) channel, heldLevel[(size_t) channel], (unsigned) clampedGrandMaster());
}

bool DmxEngine::isHtpChannel (int channel) const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return isChannelInRange (channel) && isHtp ((size_t) channel);
}

//==============================================================================
void DmxEngine::setDirectOverride (int channel, int level)
{
    if (isChannelInRange (channel))
    {
        directOverride[(size_t) channel].store (level & 0xFF, std::memory_order_relaxed);
        noteContentChanged();
    }
}

void DmxEngine::clearDirectOverride (int channel)
{
    if (isChannelInRange (channel))
    {
        directOverride[(size_t) channel].store (-1, std::memory_order_relaxed);
        noteContentChanged();
    }
}

void DmxEngine::cancelAllDirectControl()
{
    for (int c = 0; c < usedChannelCount(); ++c)
        directOverride[(size_t) c].store (-1, std::memory_order_relaxed);
    noteContentChanged();
}

void DmxEngine::setDirectControl (const juce::String& channelList, float level)
{
    const int value = (int) (juce::jlimit (0.0f, 1.0f, level) * 255.0f);
    forEachListedChannel (channelList, [&] (int channel) {
        if (channel < 1 || channel > usedChannelCount())
            logOutOfRange (channel);
        else
            setDirectOverride (channel - 1, value);
        return true;
    });
}

void DmxEngine::cancelDirectControl (const juce::String& channelList)
{
    forEachListedChannel (channelList, [&] (int channel) {
        if (channel == 0)
        {
            cancelAllDirectControl();
            return false;
        }
        // A channel out of range ends the list.
        if (channel > usedChannelCount())
        {
            logOutOfRange (channel);
            return false;
        }
        clearDirectOverride (channel - 1);
        return true;
    });
}

int DmxEngine::getDirectOverride (int channel) const
{
    return isChannelInRange (channel) ? directOverride[(size_t) channel].load (std::memory_order_relaxed) : -1;
}

std::array<uint8_t, maxOutputChannels> DmxEngine::getOutput() const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return output;
}

//==============================================================================
void DmxEngine::noteContentChanged()
{
    contentVersion.fetch_add (1, std::memory_order_release);
}

uint64_t DmxEngine::getContentVersion()
{
    return contentVersion.load (std::memory_order_acquire);
}

bool DmxEngine::canKeepLastFrame (uint64_t version, unsigned gm, bool exporting) const
{
    return lastMerge.valid && lastMerge.version == version && lastMerge.gm == gm && lastMerge.exporting == exporting;
}

void DmxEngine::mergeLayers()
{
    merge (true);
}

void DmxEngine::mergeLayersWithoutTicking()
{
    merge (false);
}

void DmxEngine::merge (bool tickLayers)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    // Read once per frame under the lock an export starts under: the frame
    // that first ticks an export's layer is also the one recorded.
    if (mergeDepth == 0)
        mergeExporting = exportMode.load();
    const auto used = (size_t) usedChannelCount();
    // Taken every frame, so time skipped while nothing ticks is not handed to a
    // later start; a merge that ticks nothing leaves it to the next frame.
    const auto step = tickLayers ? takeLayerStep() : LayerStep {};

    if (! isPatchLoaded())
    {
        std::fill_n (output.begin(), used, 0);
        std::fill_n (touched.begin(), used, 0);
        lastMerge.valid = false;
        outputChanged = true;
        return;
    }

    // The passes walk a copy, so a merge nested inside a tick sees the same sequence.
    // The outermost merge reuses its buffer, so a frame does not allocate.
    const bool outermost = mergeDepth == 0;
    std::vector<DmxEngineLayer*> nestedSnapshot;
    auto& snapshot = outermost ? mergeSnapshot : nestedSnapshot;
    snapshot.assign (layers.begin(), layers.end());
    const juce::ScopedValueSetter<int> nesting (mergeDepth, mergeDepth + 1);
    const bool exporting = mergeExporting;

    // Every layer ticks each frame; a tick only changes its own layer.
    if (tickLayers)
        for (auto* layer : snapshot)
            layer->tick (exporting, step);

    // Read after the ticks, which count their own changes: when nothing
    // changed since the last merge its frame stands (held levels included).
    const auto version = contentVersion.load (std::memory_order_acquire);
    const auto gm = (unsigned) clampedGrandMaster();
    // A frame's merge puts what it holds on stage; one that ticks nothing sends no frame.
    const auto holdsShown = [&] {
        if (tickLayers && outermost)
            std::copy_n (heldLevel.begin(), used, shownHeldLevel.begin());
    };
    if (outermost && canKeepLastFrame (version, gm, exporting))
    {
        holdsShown();
        return;
    }

    outputChanged = true;
    mergePasses (snapshot, true, tickLayers);

    mergeFinalPass (gm);
    holdsShown();
    // A list that stopped has brought its defaults out in this frame: from now on it leaves
    // what it drove to the other layers.
    for (auto* layer : snapshot)
        layer->leaveMergeIfStopped();
    // A nested merge's frame is overwritten by the merge around it.
    lastMerge = { outermost, version, gm, exporting };
    if (outermost)
        std::swap (lastCrossfadeLayers, crossfadeLayers);
}

void DmxEngine::mergePasses (const std::vector<DmxEngineLayer*>& snapshot, bool live, bool ticked)
{
    const auto used = (size_t) usedChannelCount();
    std::fill_n (output.begin(), used, 0);
    std::fill_n (touched.begin(), used, 0);

    // A layer pulled to 0 without a master fade stops after this frame, unless it is a plain cue
    // list that plays: at 0 it still drives its positions, and its release has to run out. What
    // it leaves on stage are its own levels, without its effects' last offsets.
    auto stopsAtZero = [live] (const DmxEngineLayer& layer) {
        return live && ! layer.hasMasterFade() && layer.getMaster() == 0
            && (layer.isCrossfade() || layer.getState() == layerIdle);
    };
    for (auto* layer : snapshot)
        if (stopsAtZero (*layer))
            layer->clearEffectOffset();

    // Pass 1: additive layers add their highest-takes-precedence channels. An additive crossfade
    // layer (an override in a radio group) is left to pass 3 as in pass 2: added here, it would
    // find itself below and fade from its own level.
    for (auto* layer : snapshot)
    {
        if (! layer->isAdditive() || layer->isStopped() || layer->isBlind() || layer->isCrossfade())
            continue;
        layer->forEachDrivenChannel ([&] (int c) {
            if (! isHtp ((size_t) c))
                return;
            const int v = layer->mergeValue (c, true);
            output[(size_t) c] = (uint8_t) std::min (255, output[(size_t) c] + v);
            touched[(size_t) c] = touchedBelow;
        });
    }

    // Pass 2: highest takes precedence for dimmer and colour, latest for the rest. A crossfade
    // layer is left to pass 3, which fades from what this pass leaves below it: written here it
    // would fade from its own level and pull a position below it towards 0.
    for (auto* layer : snapshot)
    {
        const bool merged = ! layer->isStopped() && ! layer->isBlind() && ! layer->isCrossfade();
        // What an override's release made plain takes back goes to what lies below it in the
        // first frame after; one this frame leaves out has nothing below it to take.
        if (live && ticked)
            layer->takeBelowOnceOnWayBack ([&] (int c) { return merged ? levelBelowPlain ((size_t) c) : -1; });
        if (! merged)
            continue;
        const bool additive = layer->isAdditive();
        layer->forEachDrivenChannel ([&] (int c) {
            const bool htp = isHtp ((size_t) c);
            mergePlainLevel ((size_t) c, layer->mergeValue (c, htp), htp, additive);
        });
    }

    // Pass 3: crossfade layers fade from what is below them to their own level, in one
    // expression rounded once, so a fade moves one way between its ends.
    markContinuingFades (snapshot);
    for (auto* layer : snapshot)
    {
        if (layer->isCrossfade() && ! layer->isStopped() && ! layer->isBlind())
        {
            const int64_t m = std::clamp (layer->getMaster(), 0, 65535);
            if (ticked)
                layer->startMixInMerge();
            layer->takeFadeStartsFromBelow ([&] (int c) {
                return levelBelowCrossfade ((size_t) c, isHtp ((size_t) c));
            }, ticked);
            layer->forEachDrivenChannel ([&] (int c) {
                const bool htp = isHtp ((size_t) c);
                // A 16-bit pair mixes as one level over what lies below, at its coarse channel:
                // mixed byte by byte, a carry between the two would be lost and the pair turn.
                if (const int f = fineMixedWith (*layer, c); f >= 0)
                {
                    const int64_t own = layer->fullLevel (c) * 256 + layer->fullLevel (f);
                    const int belowCoarse = levelBelowCrossfade ((size_t) c, htp);
                    const int belowFine = levelBelowCrossfade ((size_t) f, htp);
                    const int64_t below = belowCoarse * 256 + belowFine;
                    const auto mixed = (int) ((own * m + below * (65535 - m)) / 65535);
                    layer->noteBelowInMerge (c, belowCoarse, ticked ? mixed >> 8 : -1);
                    layer->noteBelowInMerge (f, belowFine, ticked ? mixed & 0xFF : -1);
                    output[(size_t) c] = (uint8_t) (mixed >> 8);
                    output[(size_t) f] = (uint8_t) (mixed & 0xFF);
                    touched[(size_t) c] = touched[(size_t) f] = touchedByCrossfade;
                    return;
                }
                if (const int paired = layer->coarseOfPair (c); paired >= 0 && fineMixedWith (*layer, paired) == c)
                    return;
                const int64_t own = layer->fullLevel (c);
                const int64_t below = levelBelowCrossfade ((size_t) c, htp);
                const auto mixed = (int) ((own * m + below * (65535 - m)) / 65535);
                layer->noteBelowInMerge (c, (int) below, ticked ? mixed : -1);
                output[(size_t) c] = (uint8_t) mixed;
                touched[(size_t) c] = touchedByCrossfade;
            });
        }
        // One left out (plain, stopped or blind) shows no override levels this frame: those it
        // showed before are no longer the stage's.
        else if (live)
            layer->leftOutOfMerge (ticked);
        if (stopsAtZero (*layer))
            layer->setStopped (true);
    }
}

std::array<uint8_t, maxOutputChannels> DmxEngine::getStageLevels (const DmxEngineLayer* place)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    std::array<uint8_t, maxOutputChannels> levels {};
    if (! isPatchLoaded())
        return levels;

    // The overrides mix over place wherever it stands in the list; a plain layer after it
    // covers it on a latest-takes-precedence channel.
    std::vector<DmxEngineLayer*> plain;
    DrivenChannelSet overridden, coveredAbovePlace;
    bool placeListed = false, highlightListed = false;
    for (auto* layer : layers)
    {
        const bool live = ! layer->isStopped() && ! layer->isBlind();
        if (layer == highlightLayer)
            highlightListed = true;
        else if (layer == place)
            placeListed = true;
        else if (layer->isCrossfade())
        {
            if (live)
                layer->forEachDrivenChannel ([&] (int c) { overridden.add (c); });
        }
        else
        {
            plain.push_back (layer);
            if (placeListed && live)
                layer->forEachDrivenChannel ([&] (int c) { coveredAbovePlace.add (c); });
        }
    }

    // The merge's tables are lent and given back as they were: this merge sends and holds nothing.
    const auto keptOutput = output;
    const auto keptTouched = touched;
    const auto keptFadeOrigin = fadeOrigin;
    const auto keptFadeOriginKept = fadeOriginKept;
    mergePasses (plain, false);
    if (placeListed && ! place->isStopped())
        place->forEachDrivenChannel ([&] (int c) {
            const bool htp = isHtp ((size_t) c);
            if (htp || ! coveredAbovePlace.contains (c))
                mergePlainLevel ((size_t) c, place->getStaticValue (c), htp, false);
        });

    const auto used = (size_t) usedChannelCount();
    for (size_t c = 0; c < used; ++c)
    {
        if (touched[c] != untouched)
            levels[c] = output[c];
        else if (overridden.contains ((int) c))
            // What the overrides fade from: dark, or where the stage held the position as they began.
            levels[c] = isHtp (c)
                            ? 0
                            : throughInvert (c, keptFadeOriginKept[c] == 1 ? keptFadeOrigin[c] : heldLevel[c]);
        else if (highlightListed && highlightLayer->hasChannel ((int) c))
            levels[c] = defaultLevel[c]; // what ending the highlight leaves
        else
            levels[c] = throughInvert (c, heldLevel[c]);
    }
    output = keptOutput;
    touched = keptTouched;
    fadeOrigin = keptFadeOrigin;
    fadeOriginKept = keptFadeOriginKept;
    return levels;
}

DmxEngineLayer* DmxEngine::takeStageLevels (const DmxEngineLayer* place)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    // A render just now has not reached the held levels yet: the next frame would hold it.
    mergeLayersWithoutTicking();
    // Without a loaded patch the levels are taken each time: loading it changes them.
    const StageLevelsTaken now { isPatchLoaded(), contentVersion.load (std::memory_order_acquire), place,
                                 highlightLayer };
    const auto& last = stageLevelsTaken;
    if (! last.valid || last.version != now.version || last.place != now.place || last.highlight != now.highlight)
    {
        stageLevelLayer->setLevels (getStageLevels (place));
        stageLevelsTaken = now;
    }
    return stageLevelLayer.get();
}

void DmxEngine::markContinuingFades (const std::vector<DmxEngineLayer*>& snapshot)
{
    std::fill_n (fadeGoesOn.begin(), usedChannelCount(), 0);
    crossfadeLayers.clear();
    for (auto* layer : snapshot)
    {
        if (! layer->isCrossfade() || layer->isStopped() || layer->isBlind())
            continue;
        const auto serial = layer->getMergeSerial();
        crossfadeLayers.push_back (serial);
        if (std::find (lastCrossfadeLayers.begin(), lastCrossfadeLayers.end(), serial) != lastCrossfadeLayers.end())
            layer->forEachDrivenChannel ([&] (int c) { fadeGoesOn[(size_t) c] = 1; });
    }
}

int DmxEngine::fineMixedWith (const DmxEngineLayer& layer, int channel) const
{
    const int f = layer.fineOfPair (channel);
    return f >= 0 && isFinePartOf ((size_t) channel, (size_t) f) ? f : -1;
}

bool DmxEngine::isFinePartOf (size_t coarse, size_t fine) const
{
    if (category[coarse] != category[fine])
        return false;
    const auto c = subcategory[coarse], f = subcategory[fine];
    switch (category[coarse])
    {
        case AttributeCategory::position:
            return (c == PositionSubcategory::pan && f == PositionSubcategory::panFine)
                || (c == PositionSubcategory::tilt && f == PositionSubcategory::tiltFine);
        case AttributeCategory::dimmer:
            return c == DimmerSubcategory::coarse && f == DimmerSubcategory::fine;
        default:
            return false;
    }
}

int DmxEngine::levelBelowCrossfade (size_t c, bool htp)
{
    switch (touched[c])
    {
        case touchedBelow:
            // Kept: where the channel goes back to should the layers below let it go.
            fadeOrigin[c] = throughInvert (c, output[c]);
            fadeOriginKept[c] = 1;
            return output[c];
        case untouched:
            // Intensity and colour fade from dark; anything else from where the stage held it
            // when a crossfade began over it. A layer that starts afresh over a held level
            // (the one before it cut off) fades from where the head is now.
            if (htp)
                return 0;
            if (fadeOriginKept[c] == 0 || fadeGoesOn[c] == 0)
            {
                fadeOrigin[c] = heldLevel[c];
                fadeOriginKept[c] = 1;
            }
            return throughInvert (c, fadeOrigin[c]);
        default:
            return output[c];
    }
}

int DmxEngine::levelBelowPlain (size_t c) const
{
    if (touched[c] != untouched)
        return output[c];
    // Kept by a crossfade layer of the last merge (the override it was): what lay below it then.
    return fadeOriginKept[c] == 1 ? throughInvert (c, fadeOrigin[c]) : -1;
}

void DmxEngine::mergeFinalPass (unsigned gm)
{
    const auto used = (size_t) usedChannelCount();

    for (size_t c = 0; c < used; ++c)
    {
        unsigned level = throughInvert (c, output[c]);
        if (touched[c] != touchedByCrossfade)
            fadeOriginKept[c] = 0;
        if (touched[c] != untouched)
            heldLevel[c] = (uint8_t) level;
        else
            level = heldLevel[c];
        level = afterGrandMaster (c, level, gm);
        const auto ov = directOverride[c].load (std::memory_order_relaxed);
        if (ov >= 0)
            level = (unsigned) ov & 0xFF;
        output[c] = (uint8_t) level;
    }
}

//==============================================================================
void DmxEngine::addOutput (std::unique_ptr<DmxOutput> newOutput)
{
    if (newOutput == nullptr)
        return;
    const ScopedRankedLock sl (getOutputLock());
    outputs.push_back (std::move (newOutput));
}

void DmxEngine::clearOutputs()
{
    const ScopedRankedLock sl (getOutputLock());
    outputs.clear();
}

int DmxEngine::getOutputCount() const
{
    const ScopedRankedLock sl (getOutputLock());
    return (int) outputs.size();
}

void DmxEngine::setExportRecorder (DmxOutput* recorder)
{
    exportRecorder.store (recorder);
    exportMode.store (recorder != nullptr);
    noteContentChanged();
}
