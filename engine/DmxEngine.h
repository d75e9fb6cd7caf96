/*
    The process-wide playback engine: one object, created on first use, that
    owns the thread "HalvixEngine". Once per frame period that thread ticks and
    merges every engine layer into the output universes (under the engine layer
    lock) and hands the frame to every output (under the output lock).

    It also keeps the show control's registry of cue lists and looks, with one
    layer per registered key.

    Threads: getInstance, the layer list, the registry, the channel tables,
    direct control and the masters are used from the message thread (the Python and export threads
    reach layers under the engine layer lock); run() is the engine thread. The
    layer list, the channel tables and the frame are guarded by the engine layer
    lock, which every accessor takes itself and which no accessor's result
    outlives (frames and records are returned as copies); the outputs by the
    output lock. The speed master, grand master, direct overrides and the export
    flag are atomic values the engine thread reads every frame without a lock;
    the frame rate is changed under the rate lock and read by the frames
    without it. The engine thread
    asks for real-time scheduling and logs what it got.
*/
#pragma once

#include "core/AttributeCategory.h"
#include "engine/CueData.h"
#include "engine/DmxMonitor.h"
#include "engine/DmxOutput.h"
#include "engine/DrivenChannelSet.h"
#include "engine/FramePacer.h"
#include "engine/LayerStep.h"
#include "engine/LookContent.h"
#include "engine/PatchTables.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class DmxEngineLayer;
class LiveOutputLayer;
class StageLevelLayer;
class SteadyClock;

// Tables hold this many channels; loops run over universeCount × 512.
constexpr int maxOutputChannels = 4096;

// The number of output universes: 8, set at start-up, never changed after.
extern int universeCount;

inline int usedChannelCount() { return universeCount * 512; }

// The absolute channel (universe x 512 + channel) of channel offset of a device that has
// channelCount channels from the stored universe and channel (both from 0); -1 when the
// offset is not one of the device's channels, the stored address is not a channel of the
// universes, or the channel lies beyond the last universe. Stored numbers may be anything
// a show file holds: a value never lands on another device or wraps into the universes.
int deviceChannel (int universe, int firstChannel, int channelCount, int offset);

class DmxEngine : public juce::Thread
{
public:
    // manualFrames leaves the thread unstarted: the owner drives runFrame itself
    // (tests and benchmarks).
    enum class StartMode { startThread, manualFrames };

    explicit DmxEngine (StartMode mode = StartMode::startThread);
    ~DmxEngine() override;

    static DmxEngine* getInstance();
    static DmxEngine* getInstanceWithoutCreating();
    static void deleteInstance();

    void run() override;

    // One frame without pacing: rate check, merge, input reading, output.
    void runFrame();

    // Masters (process-wide; valid before the engine exists).
    static double getFrameRate();
    static void setFrameRate (double framesPerSecond);
    // An export's rate, logged once as an export line; the pacer keeps its period.
    static void setExportFrameRate (double framesPerSecond);
    // Back to 24 frames a second after an export (the show's rate returns when
    // the outputs are configured); the pacer follows without a log line.
    static void endExportFrameRate();
    static int getSpeed();
    void setSpeed (int speed);
    static int getGrandMaster();
    static void setGrandMaster (int level);

    // A layer clock's advance per frame in microseconds (41666 at 24 fps, normal speed).
    static uint64_t getFrameStepMicros();
    // A master fade's advance per frame in whole milliseconds (41 at 24 fps).
    static int64_t getMasterFadeStepMs();
    // Both, for one frame, read under one lock.
    static LayerStep getLayerStep();

    void resyncAllEffects();
    bool hasLayers() const;

    // Layer list: front is the bottom, back the top. The list owns no layer.
    void addLayer (DmxEngineLayer* layer);
    void removeLayer (DmxEngineLayer* layer);
    void moveLayerToTop (DmxEngineLayer* layer);
    // To the front of the list: the bottom of the stack, losing every latest-takes-precedence merge.
    void moveLayerToBottom (DmxEngineLayer* layer);
    // The device browser's highlight layer (not owned); moved to the top on request.
    void setHighlightLayer (DmxEngineLayer* layer);
    void moveHighlightLayerToTop();
    // The layer at the top of the list, or null (under the engine layer lock).
    DmxEngineLayer* getTopLayer() const;
    bool containsLayer (DmxEngineLayer* layer) const;

    // Registry of the show control's cue lists and looks, by the caller's key
    // (message thread). Each key has at most one layer, owned by the registry,
    // listed from registration until it is replaced or unloaded.
    DmxEngineLayer* loadCuelist (int key, const CuelistData& data);
    bool playCuelist (int key, bool additive, bool crossfade, int master);
    bool releaseCuelist (int key, bool additive, bool crossfade);
    void updateCuelist (int key, const CuelistData& data);
    DmxEngineLayer* loadLook (int key, const LookContent& content, int fadeInMs, int fadeOutMs);
    bool playLook (int key, bool additive, bool crossfade, int master);
    // immediate: the look lets go at once (its level 0 goes out in a frame of its own) and stops.
    bool releaseLook (int key, bool additive, bool crossfade, bool immediate);
    void updateLook (int key, const LookContent& content);
    // Stops, unlists and deletes every registry layer and empties the registry.
    void unloadAll();
    DmxEngineLayer* getCuelistLayer (int key) const;
    DmxEngineLayer* getLookLayer (int key) const;

    // Channel tables (absolute channels from 0). Every setter and getter takes
    // the engine layer lock, so a table never changes under a merge.
    void resetChannelInfo();
    void resetLevelTables();
    void setCategory (int channel, AttributeCategory value);
    void setSubcategory (int channel, int value);
    AttributeCategory getCategory (int channel) const;
    int getSubcategory (int channel) const;
    // The fine channel an override mixes with this coarse one as one 16-bit level, or -1: a pair
    // its fades or effects write, which the patch names coarse and fine of one attribute. The
    // caller holds the engine layer lock.
    int fineMixedWith (const DmxEngineLayer& layer, int channel) const;
    // Also the held level, through the channel's inversion: set an inversion before the default.
    void setDefaultLevel (int channel, uint8_t level);
    uint8_t getDefaultLevel (int channel) const;
    void setInvert (int channel);
    // Held levels back to the defaults; the stage shows them from the next frame.
    void restoreDefaultLevels();
    // Only these channels: what one layer stopped driving.
    void restoreDefaultLevels (const DrivenChannelSet& channels);
    // Swaps a whole patch in under one hold of the lock, so no frame sees half of it.
    // keepHeldLevels: a channel whose category, default and inversion stay keeps its held level
    // (a patch edit); otherwise every held level starts at its default (a reload).
    void setPatchTables (const PatchTables& tables, bool keepHeldLevels);
    uint8_t getHeldLevel (int channel) const;
    // The held level taken back through the channel's inversion: where the stage holds the
    // channel, in the terms a layer writes it.
    uint8_t getHeldLayerLevel (int channel) const;
    // The same as the last frame left it: a merge that ticks nothing (a stop's, between frames)
    // sends no frame, so what it held is not yet on stage.
    uint8_t getShownLayerLevel (int channel) const;
    // The output level before the direct override (held level, grand master applied to
    // intensity and the colours that mix).
    uint8_t getOutputValue (int channel) const;
    // Intensity and the colours that mix: every master scales the channel and the highest level
    // wins. Any other channel, a stepped colour channel (a wheel) included, picks a level that no
    // master scales, and the latest layer that drives it sets it.
    bool isHtpChannel (int channel) const;

    // Direct control.
    void setDirectOverride (int channel, int level);
    void clearDirectOverride (int channel);
    void cancelAllDirectControl();
    void setDirectControl (const juce::String& channelList, float level);
    void cancelDirectControl (const juce::String& channelList);
    int getDirectOverride (int channel) const;

    // Builds one frame into the output; ticks every layer once. Takes the engine layer lock.
    // When nothing that the merge reads changed since the last one, its frame is kept.
    void mergeLayers();
    // The same from the layers as they stand, ticking none: a change made off the
    // engine thread reaches the output and the held levels at once, and no layer's
    // time moves (the engine thread alone advances it).
    void mergeLayersWithoutTicking();

    // Counts every change a merge can see (layers, their order and contents,
    // channel tables, direct overrides); callers bump it after the change. Any thread.
    static void noteContentChanged();
    // The count: a reader that finds it as it last saw it has missed no change. Any thread.
    static uint64_t getContentVersion();
    // A copy of the last merge's frame, taken under the engine layer lock.
    std::array<uint8_t, maxOutputChannels> getOutput() const;
    // The level the plain layer place must hold on each channel, at its place among the layers,
    // to leave the stage as it is: the layers that are not overrides merged without the
    // highlight, place among them with its own levels without its effects' offsets (blind or
    // not: it is what place holds). Overrides (crossfade layers) mix over every plain layer and
    // do not count: a channel only they drive reads what they fade from (intensity and colour
    // from dark). Before inversion, grand master and direct control; a channel no layer drives
    // reads its held level taken back through its inversion (its default where only the
    // highlight drives it, as ending the highlight leaves it). Without place, the plain layers
    // alone. Sends and holds nothing. Takes the engine layer lock.
    std::array<uint8_t, maxOutputChannels> getStageLevels (const DmxEngineLayer* place = nullptr);

    LiveOutputLayer* getLiveOutputLayer() const { return liveOutputLayer.get(); }
    // getStageLevels for place as the stage stands now (a change made just now merged first), in
    // a read-only layer for the fixture proxies to read. Taken again only when the stage, place
    // or the highlight changed since the last call, so any number of readers costs one query.
    // Message thread.
    DmxEngineLayer* takeStageLevels (const DmxEngineLayer* place);

    // The DMX output window's view of each frame: set and cleared (nullptr) on
    // the message thread; called on the engine thread under the engine layer lock.
    void setMonitor (DmxMonitor* newMonitor);

    // Outputs: owned by the engine, changed on the message thread under the output lock.
    void addOutput (std::unique_ptr<DmxOutput> newOutput);
    void clearOutputs();
    // Rebuilds the outputs from the open show's "DmxOutput" rows and applies its
    // "DmxRefreshRate" (assembly/DmxEngineOutputs.cpp).
    void configureOutputs();
    int getOutputCount() const;

    // Export mode: while a recorder is set, every frame goes to it instead of the
    // outputs, unpaced, and layers tick with their export flag. nullptr ends it.
    void setExportRecorder (DmxOutput* recorder);
    bool isExportMode() const { return exportMode.load(); }

private:
    bool checkRateChange (FramePacer& pacer, SteadyClock& clock);
    // Merges one frame; returns the export mode that frame was merged in.
    bool computeFrame();
    LayerStep takeLayerStep();
    bool canKeepLastFrame (uint64_t version, unsigned gm, bool exporting) const;
    void merge (bool tickLayers);
    // Merges the layers of snapshot into the output before inversion and masters, marking
    // what they touch; live: a layer pulled to 0 stops (a plain cue list that plays runs on);
    // ticked: a frame's merge, whose output goes on stage.
    void mergePasses (const std::vector<DmxEngineLayer*>& snapshot, bool live, bool ticked = false);
    void sendFrame (uint32_t frameTimeMicros, bool exporting);
    void mergeFinalPass (unsigned gm);
    void markContinuingFades (const std::vector<DmxEngineLayer*>& snapshot);
    int levelBelowCrossfade (size_t channel, bool htp);
    // What the plain layers before a plain one left a latest-takes-precedence channel, or where
    // the crossfade layers faded it from; -1 for nothing below.
    int levelBelowPlain (size_t channel) const;
    bool isFinePartOf (size_t coarse, size_t fine) const;
    // A plain layer's level v over what the layers before it left (pass 2's rule).
    void mergePlainLevel (size_t channel, int v, bool htp, bool additive)
    {
        if (htp && (additive || v < output[channel]))
            return;
        output[channel] = (uint8_t) v;
        touched[channel] = touchedBelow;
    }
    // The level on the other side of the channel's inversion (the merge builds before it, holds after).
    uint8_t throughInvert (size_t channel, uint8_t level) const
    {
        return invert[channel] == 1 ? (uint8_t) (255 - level) : level;
    }
    // The channel's default as it is held: after its inversion, where a layer that wrote the
    // default would leave it.
    uint8_t heldDefault (size_t channel) const { return throughInvert (channel, defaultLevel[channel]); }
    // isHtpChannel for the merge, which holds the lock.
    bool isHtp (size_t channel) const
    {
        const bool wheel = category[channel] == AttributeCategory::colour && stepped[channel] != 0
                           && (subcategory[channel] < ColourSubcategory::red
                               || subcategory[channel] > ColourSubcategory::yellow);
        return isHtpCategory (category[channel]) && ! wheel;
    }
    // A held level after the grand master: it dims intensity and the colours that mix; the slot a
    // stepped colour channel (a wheel) selects stays as the stage chose it.
    unsigned afterGrandMaster (size_t channel, unsigned level, unsigned gm) const
    {
        return isHtp (channel) ? level * gm / 255u : level;
    }

    void dropLayer (std::map<int, DmxEngineLayer*>& layerMap, int key);
    DmxEngineLayer* addNewLayer (std::map<int, DmxEngineLayer*>& layerMap, int key);
    void applyRegisteredLook (int key);

    std::deque<DmxEngineLayer*> layers;
    // The merge's copy of the list (under the engine layer lock).
    std::vector<DmxEngineLayer*> mergeSnapshot;
    int mergeDepth = 0;
    // The export mode of the frame being merged, read once by the outermost merge.
    bool mergeExporting = false;
    DmxEngineLayer* highlightLayer = nullptr;

    // The registry (message thread).
    std::map<int, LookContent> lookContents;
    std::map<int, CuelistData> cuelists;
    std::map<int, int> lookFadeIn;
    std::map<int, int> lookFadeOut;
    std::map<int, DmxEngineLayer*> lookLayers;
    std::map<int, DmxEngineLayer*> cuelistLayers;
    std::array<uint8_t, maxOutputChannels> output {};
    // Who wrote a channel in the merge being built: no layer, a layer below any crossfade
    // layer, or a crossfade layer (with or without one below it).
    enum : uint8_t { untouched = 0, touchedBelow = 1, touchedByCrossfade = 2 };
    std::array<uint8_t, maxOutputChannels> touched {};
    std::array<AttributeCategory, maxOutputChannels> category {};
    std::array<int32_t, maxOutputChannels> subcategory {};
    std::array<uint8_t, maxOutputChannels> defaultLevel {};
    std::array<uint8_t, maxOutputChannels> heldLevel {};
    // The held levels as the last frame sent them, or as they were set since.
    std::array<uint8_t, maxOutputChannels> shownHeldLevel {};
    // Where crossfade layers fade a channel from (after inversion): the level the layers below
    // left it, or the held level when a crossfade began over nothing. It belongs to the channel
    // while a layer that faded it in the last merge still does, whichever layer goes first;
    // a merge in which no crossfade layer fades the channel forgets it.
    std::array<uint8_t, maxOutputChannels> fadeOrigin {};
    std::array<uint8_t, maxOutputChannels> fadeOriginKept {};
    // Per merge: a crossfade layer of the last merge fades the channel in this one too.
    std::array<uint8_t, maxOutputChannels> fadeGoesOn {};
    // The merge serials of the crossfade layers of the last merge, and of the one being built.
    std::vector<uint64_t> lastCrossfadeLayers, crossfadeLayers;
    std::array<uint8_t, maxOutputChannels> invert {};
    std::array<uint8_t, maxOutputChannels> stepped {};
    std::array<std::atomic<int32_t>, maxOutputChannels> directOverride;

    // A copy of one merge's output, taken under the engine layer lock, so every
    // output gets the frame of one merge even when another thread merges.
    std::array<uint8_t, maxOutputChannels> frameToSend {};
    // A merge wrote the output since it was last copied (under the engine layer lock).
    bool outputChanged = true;

    std::vector<std::unique_ptr<DmxOutput>> outputs;
    DmxMonitor* monitor = nullptr;
    std::unique_ptr<LiveOutputLayer> liveOutputLayer;
    std::unique_ptr<StageLevelLayer> stageLevelLayer;
    // What the stage levels in stageLevelLayer were taken for (message thread, under the lock).
    struct StageLevelsTaken
    {
        bool valid = false;
        uint64_t version = 0;
        const DmxEngineLayer* place = nullptr;
        const DmxEngineLayer* highlight = nullptr;
    } stageLevelsTaken;

    // What the last outermost merge saw: a frame with the same keeps its output.
    struct MergeInputs
    {
        bool valid = false;
        uint64_t version = 0;
        unsigned gm = 0;
        bool exporting = false;
    } lastMerge;

    // Cue time the frame grid dropped at a re-base, for the next tick (engine thread sets, merge takes).
    std::atomic<int64_t> skippedMicros { 0 };

    std::atomic<bool> exportMode { false };
    std::atomic<DmxOutput*> exportRecorder { nullptr };

    JUCE_DECLARE_NON_COPYABLE (DmxEngine)
};
