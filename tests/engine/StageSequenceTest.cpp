// The engine's layers played in seeded random order over a small rig, reached the way the
// program's callers reach them: a cue list on a fader or a button, a second list on a button (in
// its radio group or not), the cue list editor's own layer with its working copy of the first
// list, the timeline, the remote, a look over them and a look below, a programmer (blind or not)
// and the masters. Each operation makes its caller's calls in their order. After every step and
// every frame the test checks what must hold whatever the order; a failure names its seed and step.
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/PatchLoadedFlag.h"

#include "events/HalvixEvent.h"
#include "support/RandomSeeds.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>

namespace
{
// The rig (absolute channels): two dimmers, an inverted pan, a 16-bit tilt, a red, a dimmer only
// the programmer drives, a second head's pan only the look drives, and for each of two cue lists
// one marker dimmer per cue, which only its own cue lights.
enum : int { dimA = 0, dimB = 1, pan = 2, tilt = 3, tiltFine = 4, red = 5, spare = 6, lookPan = 7, firstMarker = 8, markerCount = 7 };
constexpr int families = 2;
constexpr int rigChannels = firstMarker + families * markerCount;
constexpr int panDefault = 128, tiltDefault = 128;
constexpr int lookKey = 2, belowKey = 3;
constexpr int listKeys[families] = { 10001, 20001 };
// The channels a cue may leave to what lies below.
constexpr int optionalChannels[] = { dimA, red };
constexpr int full = 65535;
constexpr int maxCues = 6;
// The most an effect of a cue moves its channel, either way (a quarter of the range).
constexpr int effectSize = 32;
// Cue time long enough for every fade of the rig to run out (each time is at most 1.5 s).
constexpr int64_t settleUs = 8'000'000;
// A button's timer looks at its layer every 250 ms, about every sixth frame.
constexpr int buttonTickFrames = 6;

struct Times
{
    int in = 0, hold = 0, out = 0; // out < 0: no fade-out
};
enum { dimmerTimes, positionTimes, colourTimes };

struct CueSpec
{
    int id = 0;
    int storedId = 0; // in the editor's working copy: the stored cue it came from, 0 if added since
    int lookId = 0;   // a copied cue shows the same look
    int marker = 0;
    int pan = 0, tilt16 = 0;
    int dimA = -1, red = -1; // -1: the cue does not drive it
    std::array<Times, 3> times {};
    bool trigger = false;
    bool finish = false;
};

struct CueList
{
    int family = 0;
    bool effects = false;
    std::vector<CueSpec> cues;
    // Markers of removed cues that the layer may still fade, with the cues' ids.
    std::map<int, int> removedMarkers;
    int markerChannel (int m) const { return firstMarker + family * markerCount + m; }
};

// One cue list layer as an element (or the editor) plays it, and what the checks follow of it.
struct Playback
{
    const char* name = "";
    CueList* list = nullptr;
    int key = 0; // 0: the editor's own layer
    bool onFader = false;
    bool override = false;
    int radio = 0;
    bool buttonOn = false, timelineShown = false;

    int currentId = -1, previousId = -1;
    // Every cue the list was at in the steps since the last frame: one an edit showed at once
    // shows in the next frame, though later steps moved the list on before it.
    std::set<int> currentSinceFrame;
    // A removed cue's marker given to a new cue since the last frame, with the ids of the removed
    // cues it passed through (loads without a frame between hand it on more than once).
    std::map<int, std::set<int>> markerGivenOnSince;
    std::array<int, markerCount> lastMarker {};
    // The highest level another layer gave each marker below the list after a step since the last
    // frame (-1: none); a merge between frames may have moved the list's fades of it there.
    std::array<int, markerCount> markerBelowSinceFrame { -1, -1, -1, -1, -1, -1, -1 };
    // A paused or waiting list's levels in the last frame; invalid after any other step.
    std::optional<std::array<int, rigChannels + 1>> heldWhileStill;
    // The list's levels at the last frame, and what the step that paused it must leave.
    std::array<int, rigChannels + 1> levelsAtFrame {};
    int stateAtFrame = layerIdle, cueAtFrame = 0, nextAtFrame = 0;
    bool crossfadeAtFrame = false; // the layer was an override in the last frame
    bool stoppedAtFrame = false; // the layer was out of the merge (at rest) in the last frame
    bool effectsAtFrame = false; // the layer ran effects in the last frame
    // The cue clock the last frame left, and whether a release (which puts the clock back) came since.
    int64_t clockAtFrame = 0;
    bool releasedSinceFrame = false;
    // The master a release since the last frame took the list down from.
    int masterReleasedFrom = 0;
    std::optional<std::array<int, rigChannels + 1>> stillAfterPause;
    // A step showed an edit or a cue at once: its stage may change in that step.
    bool stageMayChange = false;
    // The cue time of the list's last release, while it has not played again.
    std::optional<int64_t> releasedAtUs;
    // An override's release or its raise from rest, followed frame by frame.
    bool raiseWatched = false, watchFollowed = false;
    int64_t raiseWatchEndUs = 0, raiseWatchClockUs = 0;
    std::array<int, rigChannels> watchLast {}, watchWay {};
    // Channels another layer drove since the watch began: they follow that layer too.
    std::array<bool, rigChannels> watchShared {};
    // What the cues given to the layer since it rested span, per channel; an override's fades
    // may start anywhere below it.
    std::array<std::pair<int, int>, rigChannels> given {};
    // What lay below the layer (in the terms a layer writes) in the frames since it rested.
    std::array<std::pair<int, int>, rigChannels> belowSeen {};
    bool fadesFromBelow = false, wasIdle = true;
    // A fader's level as the operator left it.
    int faderLevel = 0;
    // What the steps since the last frame did to the list at once, for the frame-to-frame check:
    // shown, loaded or stopped at once; its fades cut to go out from where they stand; its
    // master set by its fader or button; cues started in a step (a jump that plays on).
    bool jumpedAll = false, fadesCut = false, masterSet = false, played = false;
    // Its fades cut in the steps before the last frame: that frame showed them where they stood.
    bool fadesCutLastFrame = false;
    // Its master set while it played as an override: every channel it drove moved to the mix.
    bool masterSetAsOverride = false;
    std::set<int> startedInStep;
    // The step of the tick a jump that plays on gave its cue, at the speed of that moment.
    int64_t jumpTickUs = 0;
    // The cue a frame started (-1: none), the master at the last frame, and for each kind of
    // time the shortest fade of the cues given since the rest and whether one was 0 (or none).
    int startedInFrame = -1, masterAtFrame = full;
    // The master of the frame before the one being checked.
    int masterBefore = full;
    bool startedCueInFrame = false; // kept for the checks after the frame-to-frame one
    std::set<int> passedInFrame; // ids of the cues of no length the frame ran on through first
    std::array<int, 3> shortestFadeMs {};
    std::array<bool, 3> fadeOfNoTime {}; // a fade-out of 0, or none
    // The list stands at a place a step, a release or a load left, whose cue has not started,
    // rather than at a cue it played.
    bool atPosition = true;
    // A trigger came while the list waited, or a go or a step reached it, since it last started a
    // cue: the cue it starts next may be one that waits for a trigger.
    bool mayStartTriggered = false;
    // A list ending by a finish action whose cue that ends an edit removed: the id of the first
    // cue the edits left after it (-1: none, the list goes on from its first cue).
    std::optional<int> afterRemovedEnding;
    // For each channel a cue may leave (dimmer A, red): running cue time since no cue of the list
    // drives it (-1 while one does), and whether a cue without fade-out held it since the rest.
    std::array<int64_t, rigChannels> runningSinceLetGoUs {};
    std::array<bool, rigChannels> heldForGood {};
    // The cue time at which the list last went on from standing still (paused, waiting).
    std::optional<int64_t> wentOnFromStillUs;
    // An override's release made plain goes on out as a plain list.
    bool releaseMadePlain = false;
    // How far an override's release took its master down in its last frame, and that frame's step.
    std::pair<int64_t, int64_t> releaseFall {};
};

const HalvixEventKbd triggerKey (KeyStroke ('g'), true);


// One sequence on an engine of its own, so a seed replays alone as it ran in the suite.
class StageSequence
{
public:
    StageSequence()
    {
        DmxEngine::setFrameRate (24.0);
        DmxEngine::setGrandMaster (255);
        engine.setSpeed (10000);
        setPatchLoaded (true);
        for (int c = 0; c < rigChannels; ++c)
            engine.setCategory (c, AttributeCategory::dimmer);
        engine.setCategory (pan, AttributeCategory::position);
        engine.setSubcategory (pan, PositionSubcategory::pan);
        engine.setInvert (pan);
        engine.setDefaultLevel (pan, panDefault);
        engine.setCategory (tilt, AttributeCategory::position);
        engine.setSubcategory (tilt, PositionSubcategory::tilt);
        engine.setDefaultLevel (tilt, tiltDefault);
        engine.setCategory (tiltFine, AttributeCategory::position);
        engine.setSubcategory (tiltFine, PositionSubcategory::tiltFine);
        engine.setCategory (lookPan, AttributeCategory::position);
        engine.setSubcategory (lookPan, PositionSubcategory::pan);
        engine.setDefaultLevel (lookPan, panDefault);
        engine.setCategory (red, AttributeCategory::colour);
        engine.setSubcategory (red, ColourSubcategory::red);
        engine.restoreDefaultLevels();
    }

    ~StageSequence()
    {
        for (auto* layer : { programmer.get(), editorLayer.get() })
            if (layer != nullptr)
            {
                layer->stop();
                engine.removeLayer (layer);
            }
        engine.unloadAll();
        setPatchLoaded (false);
        DmxEngine::setFrameRate (24.0);
        DmxEngine::setGrandMaster (255);
        engine.setSpeed (10000);
    }

    DmxEngine engine { DmxEngine::StartMode::manualFrames };

    //==========================================================================
    // The model: what the operator built and set.
    std::mt19937 rng;
    int nextCueId = 1, nextLookId = 1;
    std::array<CueList, families> stored;
    // The cue list editor's working copy of the first list; after the command line's record it
    // edits a new list that no element plays.
    CueList working;
    bool editorOnFirstList = true;
    bool playImmediately = false;
    // The first list on its element, the second on a button, the editor's own layer.
    std::array<Playback, 3> lists;
    std::unique_ptr<DmxEngineLayer> programmer, editorLayer;
    std::map<int, int> programmerLevels;
    bool programmerBlind = false;
    bool lookOverride = false;
    int lookLevel = 200, lookPanLevel = 60;

    int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
    bool chance (int percent) { return pick (1, 100) <= percent; }

    Playback& editor() { return lists[2]; }

    // The markers of a family in use, and those of removed cues that may still fade.
    int freeMarker (int family)
    {
        std::set<int> used, removed;
        for (auto* list : { &stored[(size_t) family], &working })
            if (list->family == family)
            {
                for (auto& c : list->cues)
                    used.insert (c.marker);
                for (auto& [m, id] : list->removedMarkers)
                    removed.insert (m);
            }
        // A removed cue's marker is taken last: its fades may still run.
        for (const bool takeRemoved : { false, true })
            for (int m = 0; m < markerCount; ++m)
                if (used.count (m) == 0 && (takeRemoved || removed.count (m) == 0))
                    return m;
        return -1;
    }

    // Each time from 0 to 1.5 s, 0 more often than the others (a snap, no hold, a cut).
    int randomMs() { return chance (20) ? 0 : pick (1, 6) * 250; }

    static Times randomTime (StageSequence& t)
    {
        const int in = t.randomMs(), hold = t.randomMs();
        return { in, hold, t.chance (15) ? -1 : t.randomMs() };
    }

    void randomTimes (CueSpec& cue)
    {
        cue.times.fill (randomTime (*this));
        if (chance (40))
            for (int k : { positionTimes, colourTimes })
                cue.times[(size_t) k] = randomTime (*this);
    }

    void randomLook (CueSpec& cue)
    {
        cue.dimA = chance (80) ? pick (0, 255) : -1;
        cue.pan = pick (0, 255);
        cue.tilt16 = pick (0, 65535);
        cue.red = chance (50) ? pick (1, 255) : -1;
    }

    std::optional<CueSpec> randomCue (int family)
    {
        const int marker = freeMarker (family);
        if (marker < 0)
            return std::nullopt;
        CueSpec cue;
        cue.id = nextCueId++;
        cue.lookId = nextLookId++;
        cue.marker = marker;
        randomLook (cue);
        randomTimes (cue);
        cue.trigger = chance (20);
        return cue;
    }

    CuelistData dataOf (const CueList& list) const
    {
        CuelistData data;
        data.name = "Sequence";
        auto timing = [] (const Times& t) { return CueTiming { 0, t.in, t.hold, t.out, 0 }; };
        for (const auto& spec : list.cues)
        {
            CueData cue;
            cue.cueId = spec.id;
            cue.name = juce::String (spec.id);
            if (spec.dimA >= 0)
                cue.levels.push_back ({ (uint16_t) dimA, (uint8_t) spec.dimA });
            cue.levels.push_back ({ (uint16_t) pan, (uint8_t) spec.pan });
            cue.levels.push_back ({ (uint16_t) tilt, (uint8_t) (spec.tilt16 >> 8) });
            cue.levels.push_back ({ (uint16_t) tiltFine, (uint8_t) (spec.tilt16 & 0xFF) });
            if (spec.red >= 0)
                cue.levels.push_back ({ (uint16_t) red, (uint8_t) spec.red });
            for (const auto& other : list.cues)
                cue.levels.push_back ({ (uint16_t) list.markerChannel (other.marker), (uint8_t) (other.id == spec.id ? 200 : 0) });
            std::sort (cue.levels.begin(), cue.levels.end(), [] (auto& a, auto& b) { return a.channel < b.channel; });
            if (list.effects)
            {
                cue.oscillators.push_back ({ dimA, -1, waveformSine, 1000, 0, 250, 0 });
                cue.oscillators.push_back ({ pan, -1, waveformTriangle, 700, 0, 250, 0 });
            }
            cue.timings.assign ((size_t) highestAttributeCategory + 1, timing (spec.times[dimmerTimes]));
            cue.timings[(size_t) storedNumber (AttributeCategory::position)] = timing (spec.times[positionTimes]);
            cue.timings[(size_t) storedNumber (AttributeCategory::colour)] = timing (spec.times[colourTimes]);
            cue.finishAction = spec.finish ? 1 : 0;
            if (spec.trigger)
            {
                SnapshotCueTrigger trigger;
                trigger.source = EventSource::keyboard;
                trigger.key = KeyStroke ('g');
                cue.triggers.push_back (trigger);
            }
            data.cues.push_back (std::move (cue));
        }
        return data;
    }

    LookContent lookContent() const
    {
        LookContent look;
        look.levels = { { (uint16_t) dimA, (uint8_t) lookLevel }, { (uint16_t) dimB, (uint8_t) lookLevel },
                        { (uint16_t) red, (uint8_t) (255 - lookLevel) }, { (uint16_t) lookPan, (uint8_t) lookPanLevel } };
        if (stored[0].effects)
            look.oscillators.push_back ({ dimB, -1, waveformSquare, 500, 0, 300, 5000 });
        return look;
    }

    DmxEngineLayer& layerOf (const Playback& p) const { return p.key != 0 ? *engine.getCuelistLayer (p.key) : *editorLayer; }
    DmxEngineLayer& look() const { return *engine.getLookLayer (lookKey); }
    DmxEngineLayer& below() const { return *engine.getLookLayer (belowKey); }
    int stateOf (const Playback& p) const { return layerOf (p).getState(); }
    bool plays (const Playback& p) const { return stateOf (p) != layerIdle; }
    bool hasEffects (const Playback& p) const { return p.list->effects || layerOf (p).getOscillatorCount() != 0; }

    // The index of the cue the layer is at, in the list it holds, or -1.
    int indexOfPlaying (const Playback& p) const
    {
        const int current = layerOf (p).getCurrentCue();
        return current >= 0 && current < (int) p.list->cues.size() ? current : -1;
    }

    void setUp (uint32_t seed)
    {
        rng.seed (seed);
        for (int c : { pan, tilt })
            positionSeen[(size_t) c] = { 127, 128 };
        playImmediately = chance (50);
        for (int f = 0; f < families; ++f)
        {
            stored[(size_t) f].family = f;
            stored[(size_t) f].effects = chance (25);
            for (int i = 0, n = pick (2, maxCues); i < n; ++i)
                stored[(size_t) f].cues.push_back (*randomCue (f));
        }
        auto playback = [] (const char* name, CueList& list, int key, bool onFader, bool override) {
            Playback p;
            p.name = name;
            p.list = &list;
            p.key = key;
            p.onFader = onFader;
            p.override = override;
            return p;
        };
        const bool onFader = chance (50);
        lists[0] = playback ("list 1", stored[0], listKeys[0], onFader, chance (50));
        // The button may play the first list too: one list on two elements, saved once.
        const bool sameList = chance (30);
        lists[1] = playback (sameList ? "list 1 on a button" : "list 2", stored[sameList ? 0 : 1], listKeys[1], false, chance (50));
        if (! onFader && chance (60))
            lists[0].radio = lists[1].radio = 1;
        lists[2] = playback ("the editor's list", working, 0, false, false);
        for (auto& p : lists)
            resetFollowing (p);
        for (int i = 0; i < 2; ++i)
            loadElement (lists[(size_t) i]);

        engine.loadLook (lookKey, lookContent(), pick (0, 4) * 250, pick (0, 4) * 250);
        LookContent underneath;
        underneath.levels = { { (uint16_t) dimA, 90 }, { (uint16_t) dimB, 60 } };
        engine.loadLook (belowKey, underneath, 0, pick (0, 4) * 250);
        programmer = std::make_unique<DmxEngineLayer> (&engine);
        engine.addLayer (programmer.get());
        // CuelistWindow: the editor's own layer, listed while the editor is open.
        editorLayer = std::make_unique<DmxEngineLayer> (&engine);
        editorLayer->setStopped (false);
        engine.addLayer (editorLayer.get());
        openEditor (stored[0].cues, true);
        frame();
    }

    //==========================================================================
    // What is checked.
    int frameNumber = 0, framesSinceStep = 0, stepsSinceFrame = 0;
    int64_t elapsedUs = 0;
    // Where each position went since nothing last drove it, in the terms a layer writes it.
    std::array<std::pair<int, int>, rigChannels> positionSeen {};
    std::string failure;

    void fail (const std::string& what)
    {
        if (failure.empty())
            failure = what;
    }

    int fullLevelOf (const Playback& p, int c) const { return fullLevelOf (layerOf (p), c); }

    static int fullLevelOf (const DmxEngineLayer& layer, int c)
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        return layer.hasChannel (c) ? layer.fullLevel (c) : 0;
    }

    std::string nameOf (const Playback& p) const { return p.name; }
    std::string stateText (int state) const { return DmxEngineLayer::getStateText (state).toStdString(); }

    void resetFollowing (Playback& p)
    {
        p.currentId = p.previousId = -1;
        p.currentSinceFrame.clear();
        p.markerGivenOnSince.clear();
        p.markerBelowSinceFrame.fill (-1);
        p.lastMarker = {};
        p.heldWhileStill.reset();
        p.stillAfterPause.reset();
        p.releasedAtUs.reset();
        p.raiseWatched = p.watchFollowed = false;
        p.stateAtFrame = layerIdle;
        p.crossfadeAtFrame = false;
        p.stoppedAtFrame = false;
        // A load puts the list at its first cue, not started.
        p.atPosition = p.mayStartTriggered = true;
        p.afterRemovedEnding.reset();
        restartGiven (p);
    }

    // The levels of the cues the layer holds, and each channel's default.
    void restartGiven (Playback& p)
    {
        for (int c = 0; c < rigChannels; ++c)
            p.given[(size_t) c] = { 0, 0 };
        p.given[pan] = { 127, 128 };
        p.given[tilt] = { tiltDefault, tiltDefault };
        p.shortestFadeMs.fill (0);
        p.fadeOfNoTime.fill (false);
        const auto stage = engine.getStageLevels();
        for (int c = 0; c < rigChannels; ++c)
        {
            const int v = stage[(size_t) c], held = engine.getHeldLayerLevel (c);
            p.belowSeen[(size_t) c] = { std::min (v, held), std::max (v, held) };
        }
        p.fadesFromBelow = false;
        p.runningSinceLetGoUs.fill (-1);
        p.heldForGood.fill (false);
        widenGiven (p);
    }

    void widenGiven (Playback& p)
    {
        auto widen = [] (std::pair<int, int>& range, int v) { range = { std::min (range.first, v), std::max (range.second, v) }; };
        std::array<bool, rigChannels> driven {};
        for (auto& cue : p.list->cues)
        {
            for (size_t k = 0; k < cue.times.size(); ++k)
            {
                for (const int ms : { cue.times[k].in, cue.times[k].out })
                    if (ms > 0)
                        p.shortestFadeMs[k] = p.shortestFadeMs[k] == 0 ? ms : std::min (p.shortestFadeMs[k], ms);
                // A fade cut where it stands goes out over its fade-out: at once without one.
                p.fadeOfNoTime[k] = p.fadeOfNoTime[k] || cue.times[k].out <= 0;
            }
            widen (p.given[pan], cue.pan);
            widen (p.given[tilt], cue.tilt16 >> 8);
            for (const auto& [c, level, times] : optionalLevels (cue))
                if (level >= 0)
                {
                    widen (p.given[(size_t) c], level);
                    driven[(size_t) c] = true;
                    p.heldForGood[(size_t) c] = p.heldForGood[(size_t) c] || cue.times[(size_t) times].out < 0;
                }
            widen (p.given[(size_t) p.list->markerChannel (cue.marker)], 200);
        }
        for (const int c : optionalChannels)
            if (driven[(size_t) c])
                p.runningSinceLetGoUs[(size_t) c] = -1;
            else if (p.runningSinceLetGoUs[(size_t) c] < 0)
                p.runningSinceLetGoUs[(size_t) c] = 0;
    }

    // The channels a cue may leave, with the cue's level (-1: left) and the times that fade them.
    static std::array<std::tuple<int, int, int>, 2> optionalLevels (const CueSpec& cue)
    {
        return { { { dimA, cue.dimA, dimmerTimes }, { red, cue.red, colourTimes } } };
    }

    // Bookkeeping for what a load or an update just gave the layer.
    // A removed cue's marker taken by a new cue is handed on in every element that plays the list.
    void gave (Playback& p)
    {
        for (auto& cue : p.list->cues)
            if (const auto removed = p.list->removedMarkers.find (cue.marker); removed != p.list->removedMarkers.end())
            {
                for (auto& sharing : lists)
                    if (sharing.list == p.list)
                        sharing.markerGivenOnSince[cue.marker].insert (removed->second);
                p.list->removedMarkers.erase (removed);
            }
        widenGiven (p);
        p.stageMayChange = true;
    }

    void followPosition (Playback& p)
    {
        if (! plays (p))
        {
            p.currentId = p.previousId = -1;
            return;
        }
        // A release moves the position to the first cue without starting it.
        if (stateOf (p) == layerFadingOut)
            return;
        const auto data = layerOf (p).getCuelistData();
        const int current = layerOf (p).getCurrentCue();
        if (current < 0 || current >= (int) data.cues.size())
            return;
        const int id = data.cues[(size_t) current].cueId;
        if (id != p.currentId)
        {
            p.previousId = p.currentId;
            p.currentId = id;
        }
        p.currentSinceFrame.insert (id);
    }

    // The cue of a marker; a removed cue keeps its marker until another cue takes it, so its
    // own fades (an edit showed it at once, a release lets it go) stay its own.
    int idOfMarker (const Playback& p, int marker) const
    {
        for (auto& c : p.list->cues)
            if (c.marker == marker)
                return c.id;
        const auto removed = p.list->removedMarkers.find (marker);
        return removed != p.list->removedMarkers.end() ? removed->second : -1;
    }

    // After every step: nothing lights from a cue that has not started, and an ended list
    // drives nothing. The layer's levels are read after frames only: between a step and the
    // next tick they are not yet what the merge will see.
    void checkStep (Playback& p, bool afterFrame)
    {
        // The position is read after every step: a step may start a cue (a jump that plays on)
        // that the next steps edit or release before any frame.
        followPosition (p);
        for (int m = 0; m < markerCount && afterFrame; ++m)
        {
            const int v = fullLevelOf (p, p.list->markerChannel (m));
            const int id = idOfMarker (p, m);
            // A cue the steps since the last frame put the list at, and left again, came on as a
            // cue that starts or shows at once. Manual: "the cue list plays on from it and the cue
            // comes in as a cue that starts does; otherwise the cue shows at once".
            const bool rises = v > p.lastMarker[(size_t) m]
                            && ! (framesSinceStep == 1 && p.currentSinceFrame.count (id) != 0)
                            && ! (framesSinceStep == 1 && p.markerGivenOnSince.count (m) != 0
                                  && std::any_of (p.markerGivenOnSince.at (m).begin(), p.markerGivenOnSince.at (m).end(),
                                                  [&] (int given) { return p.currentSinceFrame.count (given) != 0; }))
                            // The frame in which a cue starts shows the cue before it where its
                            // time ends, its fade-in over. Manual: "A cue list plays its cues one
                            // after another, each with its own times."
                            && ! (p.startedCueInFrame && (id == p.previousId || p.passedInFrame.count (id) != 0));
            // Where another layer drives the marker, an override's fade of it starts and follows
            // there. Manual: "An override cue list does the same: its cues fade from where the
            // stage stands".
            // A merge between frames (a step) counts too: a cue fading the channel back took it towards
            // what lay below then. Manual: "A cue that fades a channel back takes it to what lies below
            // it as it fades".
            const bool fromBelow = ((p.fadesFromBelow || layerOf (p).isCrossfade()) && drivenByOthers (p, p.list->markerChannel (m)))
                                || (layerOf (p).isCrossfade() && v <= p.markerBelowSinceFrame[(size_t) m]);
            // An override played again within its release (also one let go since the last frame,
            // and one let go again since from the master it played again at) holds what it held
            // as the stage showed it mixed. Manual: "A cue list let go this way
            // that plays again ... plays at the level it had before its release" and "its cues
            // fade from where the stage stands".
            // The stage is measured as it went out, dimmed by the grand master; the layer's level is
            // not. Manual: "the *grand master* (dims the stage: it scales every dimmer and every
            // colour channel that mixes".
            const int c = p.list->markerChannel (m);
            const bool underStageBefore = stageBefore && (engine.isHtpChannel (c) ? v * gmOfStageBefore / 255 : v) <= (*stageBefore)[(size_t) c];
            const bool takenBack = layerOf (p).isCrossfade() && (p.stateAtFrame == layerFadingOut || p.releasedSinceFrame)
                                && std::max (layerOf (p).getMaster(), p.masterReleasedFrom) > p.masterBefore
                                && underStageBefore;
            // An override let go and made plain since the last frame goes on out as the override's
            // release, from where the stage showed it mixed. Manual: "a cue list that plays when you
            // change this lets go the way it plays" and "its cues fade from where the stage stands".
            const bool releaseMadePlain = ! layerOf (p).isCrossfade() && p.crossfadeAtFrame && stateOf (p) == layerFadingOut
                                       && underStageBefore;
            // A list at rest (out of the merge) in the last frame wrote none of what it holds: raised, it
            // shows all of it at once, also what cues it played before (an edit may have taken them
            // away since) left lit. Manual: "Raising it plays its content with the fader as its
            // level, as the fader is set (override or not), also when a remote's run or step reached
            // its cue list while the fader was down: the cue list then plays on from the cue the
            // remote put it at."
            const bool backFromRest = p.stoppedAtFrame && ! layerOf (p).isStopped();
            if (v > 0 && rises && (id < 0 || id != p.currentId) && ! fromBelow && ! takenBack && ! releaseMadePlain && ! backFromRest)
                fail (nameOf (p) + ": the marker of cue " + std::to_string (id) + " rose from "
                      + std::to_string (p.lastMarker[(size_t) m]) + " to " + std::to_string (v) + " while cue "
                      + std::to_string (p.currentId) + " plays");
            p.lastMarker[(size_t) m] = v;
        }
        if (afterFrame)
        {
            p.currentSinceFrame.clear();
            p.markerGivenOnSince.clear();
            p.markerBelowSinceFrame.fill (-1);
        }
        else if (layerOf (p).isCrossfade())
        {
            const auto stage = engine.getStageLevels();
            for (int m = 0; m < markerCount; ++m)
                if (const int c = p.list->markerChannel (m); drivenByOthers (p, c))
                {
                    auto& below = p.markerBelowSinceFrame[(size_t) m];
                    below = std::max (below, (int) stage[(size_t) c]);
                    // Another override may lie under it (an edit brings the list's playing cue to the
                    // top). Manual: "the level crossfades every channel of the look ... between what
                    // the looks and cue lists below it give and the look's own values".
                    for (const auto* other : liveDrivers (c))
                        if (other != &layerOf (p) && other->isCrossfade())
                            below = std::max (below, fullLevelOf (*other, c));
                }
        }
        const int state = stateOf (p);
        // A release puts the list at its first cue, and a go from idle starts there.
        if (state == layerIdle || state == layerFadingOut)
            p.atPosition = true;
        if (state != layerFadingOutLastCue)
            p.afterRemovedEnding.reset();
        if (state == layerIdle)
        {
            if (! layerOf (p).getDrivenChannels().isEmpty())
                fail (nameOf (p) + ": the idle list still drives channels");
            if (layerOf (p).getFadeCount() != 0 || layerOf (p).getOscillatorCount() != 0)
                fail (nameOf (p) + ": the idle list keeps fades or effects");
            p.releasedAtUs.reset();
            if (! p.wasIdle)
                restartGiven (p);
            p.wasIdle = true;
        }
        else
        {
            p.wasIdle = false;
        }
        if (p.releasedAtUs && elapsedUs - *p.releasedAtUs > settleUs)
            fail (nameOf (p) + ": the released list is still " + stateText (state) + " after "
                  + std::to_string ((elapsedUs - *p.releasedAtUs) / 1000) + " ms of cue time");
    }

    // The list's levels as they stand (-1: not driven), with its master last.
    std::array<int, rigChannels + 1> stillLevels (const Playback& p) const
    {
        std::array<int, rigChannels + 1> now {};
        const auto& layer = layerOf (p);
        for (int c = 0; c < rigChannels; ++c)
            now[(size_t) c] = layer.hasChannel (c) ? layer.getStaticValue (c) : -1;
        now[rigChannels] = layer.getMaster();
        // An override's channel its cue does not drive follows what lies below it. Manual: "A channel
        // that the cue list's cues have faded back and no longer drive follows what lies below it".
        if (layer.isCrossfade())
            for (auto& cue : p.list->cues)
                if (cue.id == p.currentId)
                    for (const auto& [c, level, times] : optionalLevels (cue))
                        if (level < 0)
                            now[(size_t) c] = -1;
        return now;
    }

    void compareStill (const Playback& p, const std::array<int, rigChannels + 1>& before,
                       const std::array<int, rigChannels + 1>& now, const std::string& what)
    {
        // The levels at the list's master as it stands: a master moved by a step starts anew.
        // Manual: "Raising it plays its content with the fader as its level".
        if (before[rigChannels] != now[rigChannels])
            return;
        for (int c = 0; c < rigChannels; ++c)
            if (before[(size_t) c] != now[(size_t) c])
            {
                fail (nameOf (p) + ": " + what + " moved channel " + std::to_string (c) + " from "
                      + std::to_string (before[(size_t) c]) + " to " + std::to_string (now[(size_t) c]));
                return;
            }
    }

    // A paused or waiting list keeps its lit cue as it stands; the step that paused it leaves
    // the stage where the last frame had it.
    void checkStill (Playback& p)
    {
        const int s = stateOf (p);
        if (p.stillAfterPause)
        {
            if (s == layerPaused)
            {
                auto now = stillLevels (p);
                for (int c = 0; c < rigChannels; ++c)
                    if ((*p.stillAfterPause)[(size_t) c] < 0)
                        now[(size_t) c] = -1;
                compareStill (p, *p.stillAfterPause, now, "the step that paused the list");
            }
            p.stillAfterPause.reset();
        }
        if (s != layerPaused && s != layerWaitingForTrigger)
        {
            p.heldWhileStill.reset();
            return;
        }
        auto now = stillLevels (p);
        // A waiting list lets the cue before its lit cue finish going out, and a fade of its own
        // that ended before the cue's longest: there only the lit cue's own marker must stay,
        // while its intensity holds as long as the cue.
        if (s == layerWaitingForTrigger)
            for (int c = 0; c < rigChannels; ++c)
            {
                bool litMarker = false;
                for (auto& cue : p.list->cues)
                {
                    int longest = 0;
                    for (auto& t : cue.times)
                        longest = std::max (longest, t.in + t.hold);
                    const auto& own = cue.times[dimmerTimes];
                    // One at a position whose cue has not started has no cue lit. Manual: "New times
                    // of a cue that has not started light nothing".
                    litMarker = litMarker
                             || (cue.id == p.currentId && ! p.atPosition && c == p.list->markerChannel (cue.marker)
                                 && own.in + own.hold == longest);
                }
                // Manual: "A cue list that waits for a start trigger keeps its cue lit".
                if (! litMarker)
                    now[(size_t) c] = -1;
            }
        if (p.heldWhileStill)
            compareStill (p, *p.heldWhileStill, now, "the " + stateText (s) + " list");
        p.heldWhileStill = now;
    }

    // A layer that reaches the output: listed, not stopped, not blind.
    std::vector<const DmxEngineLayer*> liveDrivers (int c) const
    {
        std::vector<const DmxEngineLayer*> drivers;
        auto consider = [&] (const DmxEngineLayer& layer) {
            if (! layer.isStopped() && ! layer.isBlind() && layer.hasChannel (c))
                drivers.push_back (&layer);
        };
        for (auto& p : lists)
            consider (layerOf (p));
        consider (look());
        consider (below());
        consider (*programmer);
        return drivers;
    }

    bool drivenByOthers (const Playback& p, int c) const
    {
        const auto drivers = liveDrivers (c);
        return std::any_of (drivers.begin(), drivers.end(), [&] (auto* d) { return d != &layerOf (p); });
    }

    // An override's release, and its raise from rest, go one way: from where the stage stood to
    // its cue, or to what lies below. Channels only the list drives (positions, markers), with no
    // effect running.
    void checkOneWay (Playback& p, const std::array<uint8_t, maxOutputChannels>& output)
    {
        const auto& layer = layerOf (p);
        const int s = layer.getState();
        const auto step = (int64_t) DmxEngine::getLayerStep().micros;
        // Manual: an effect "moves channels by itself (chases, circles, colour fades)".
        const bool releasing = layer.isCrossfade() && s == layerFadingOut && ! hasEffects (p) && framesSinceStep != 0;
        // Until the first cue's shortest fade-in and hold are over, or the list starts over.
        const auto clock = layer.getCueClock();
        if (p.raiseWatched
            && (s != layerRunning || layer.getCurrentCue() != 0 || clock - step >= p.raiseWatchEndUs || clock < p.raiseWatchClockUs))
            p.raiseWatched = false;
        p.raiseWatchClockUs = clock;
        if (! releasing && ! p.raiseWatched)
        {
            p.watchFollowed = false;
            return;
        }
        for (int m = -2; m < markerCount; ++m)
        {
            const int c = m == -2 ? pan : m == -1 ? tilt : p.list->markerChannel (m);
            if (! p.watchFollowed)
                p.watchShared[(size_t) c] = false;
            p.watchShared[(size_t) c] = p.watchShared[(size_t) c] || drivenByOthers (p, c);
            // Manual: "A cue that fades a channel back takes it to what lies below it as it fades".
            if (p.watchShared[(size_t) c])
                continue;
            // The inverted pan's default goes out as stored or through its inversion: a level
            // either way, which a fade's first steps may also round to.
            const int now = c == pan && output[pan] == panDefault ? 255 - panDefault : output[(size_t) c];
            if (c == pan && p.watchLast[pan] == panDefault)
                p.watchLast[pan] = 255 - panDefault;
            if (p.watchFollowed && c == pan && std::abs (now - p.watchLast[pan]) <= 2)
                continue;
            if (p.watchFollowed && now != p.watchLast[(size_t) c])
            {
                const int way = now > p.watchLast[(size_t) c] ? 1 : -1;
                if (p.watchWay[(size_t) c] == -way)
                    fail (nameOf (p) + ": the override's " + (p.raiseWatched ? "raise" : "release") + " turned channel "
                          + std::to_string (c) + " back from " + std::to_string (p.watchLast[(size_t) c]) + " to "
                          + std::to_string (now));
                p.watchWay[(size_t) c] = way;
            }
            else if (! p.watchFollowed)
            {
                p.watchWay[(size_t) c] = 0;
            }
            p.watchLast[(size_t) c] = now;
        }
        p.watchFollowed = true;
    }

    // A list's levels stay between its cues' levels and the channel's default, an override's also
    // between those and what lay below it since it rested (its fades start there and follow it),
    // and an effect adds at most its size. A list at master 0, or on a fader at 0, lights nothing
    // of its own.
    void checkLevels (Playback& p, const std::array<uint8_t, maxOutputChannels>& output)
    {
        const auto& layer = layerOf (p);
        if (layer.isCrossfade())
            p.fadesFromBelow = true;
        if (! plays (p))
            return;
        for (int c = 0; c < rigChannels; ++c)
        {
            if (c == dimB || c == tiltFine || c == spare || c == lookPan || ! layer.hasChannel (c))
                continue;
            const int v = fullLevelOf (p, c);
            auto [lo, hi] = p.given[(size_t) c];
            if (p.fadesFromBelow && p.belowSeen[(size_t) c].first <= p.belowSeen[(size_t) c].second)
            {
                lo = std::min (lo, p.belowSeen[(size_t) c].first);
                hi = std::max (hi, p.belowSeen[(size_t) c].second);
            }
            // A crossfade's two fades sum in 16 bits: its coarse part may land one below.
            const int margin = 1 + (hasEffects (p) && (c == dimA || c == pan) ? effectSize : 0);
            if (v < lo - margin || v > hi + margin)
            {
                fail (nameOf (p) + ": its layer holds channel " + std::to_string (c) + " at " + std::to_string (v)
                      + ", outside its cues' levels, its default" + (p.fadesFromBelow ? ", what lay below" : "")
                      + (margin > 1 ? " and its effect" : "") + " " + std::to_string (lo) + ".." + std::to_string (hi));
                return;
            }
        }
        const bool faderDown = p.onFader && p.faderLevel == 0;
        if ((layer.getMaster() == 0 && ! layer.hasMasterFade()) || faderDown)
            for (int m = 0; m < markerCount; ++m)
            {
                const int c = p.list->markerChannel (m);
                if (output[(size_t) c] != 0 && ! drivenByOthers (p, c))
                    fail (nameOf (p) + (faderDown ? ": with its fader at 0" : ": at master 0") + " the list lights channel "
                          + std::to_string (c) + " at " + std::to_string (output[(size_t) c]) + " ("
                          + stateText (stateOf (p)) + ", master " + std::to_string (layer.getMaster()) + ")");
            }
    }

    // What lies below each list now, in the terms a layer writes: the stage held and the plain
    // layers' levels.
    void noteBelow()
    {
        // Only an override's range takes it in, while it plays; a list raised as one notes it as
        // it is raised.
        if (std::none_of (lists.begin(), lists.end(), [&] (auto& p) { return (p.fadesFromBelow || layerOf (p).isCrossfade()) && plays (p); }))
            return;
        const auto stage = engine.getStageLevels();
        for (auto& p : lists)
            for (int c = 0; c < rigChannels; ++c)
            {
                auto& seen = p.belowSeen[(size_t) c];
                for (const int v : { (int) stage[(size_t) c], (int) engine.getHeldLayerLevel (c) })
                    seen = { std::min (seen.first, v), std::max (seen.second, v) };
                // Another override under it is below it too, and what it mixes lies between its own
                // levels and what lies below that. Manual: "the level crossfades every channel of the
                // look ... between what the looks and cue lists below it give and the look's own values".
                for (const auto* other : liveDrivers (c))
                    if (other != &layerOf (p) && other->isCrossfade())
                    {
                        const int v = fullLevelOf (*other, c);
                        seen = { std::min (seen.first, v), std::max (seen.second, v) };
                    }
            }
    }

    // A channel that its override list's cues let go of long ago follows what lies below it:
    // every channel a cue may leave (dimmer A, red).
    void checkLetGo (Playback& p, const std::array<uint8_t, maxOutputChannels>& output)
    {
        auto& layer = layerOf (p);
        for (const int c : optionalChannels)
        {
            auto& since = p.runningSinceLetGoUs[(size_t) c];
            if (layer.getState() == layerRunning && ! layer.isStopped() && since >= 0)
                since += (int64_t) DmxEngine::getLayerStep().micros;
            // Manual: "A cue given *No fade out* (a button of the *Out* cell's box) keeps its levels
            // after its time".
            if (! p.override || ! layer.isCrossfade() || p.heldForGood[(size_t) c]
                || since < settleUs || layer.isStopped() || ! layer.hasChannel (c))
                continue;
            // The list's own effect drives it. Manual: an effect "moves channels by itself".
            if (layer.getOscillator (c).has_value())
                continue;
            const bool otherOverride = std::any_of (lists.begin(), lists.end(), [&] (auto& other) {
                return &other != &p && layerOf (other).isCrossfade() && ! layerOf (other).isStopped() && layerOf (other).hasChannel (c);
            });
            // Another override mixes over the plain layers too. Manual: "the level crossfades every
            // channel of the look ... between what the looks and cue lists below it give and the
            // look's own values".
            if (otherOverride || (lookOverride && ! look().isStopped()))
                continue;
            const int below = engine.getStageLevels()[(size_t) c] * DmxEngine::getGrandMaster() / 255;
            if (std::abs (output[(size_t) c] - below) > 1)
                fail (nameOf (p) + ": channel " + std::to_string (c) + ", which no cue of the override list has driven for "
                      + std::to_string (since / 1000) + " ms, holds " + std::to_string (output[(size_t) c]) + " where "
                      + std::to_string (below) + " lies below");
        }
    }

    // Channels nothing drives are at their defaults (a list that ended left them so); a position
    // only a list drives stays between the levels it was given and its default; the programmer's
    // own channel shows only while it is not blind.
    void checkStage (const std::array<uint8_t, maxOutputChannels>& output)
    {
        for (int c = pan; c < rigChannels; ++c)
        {
            // The frame-to-frame check holds it still while nothing drives it. Manual: "its other
            // channels (position, gobo, focus, beam and the rest) keep the last level it gave them".
            if (c == lookPan)
                continue;
            const auto drivers = liveDrivers (c);
            const int out = output[(size_t) c];
            const int layerTerms = c == pan ? 255 - out : out;
            if (drivers.empty())
            {
                const int expected = c == tilt ? tiltDefault : c == pan ? panDefault : 0;
                // The inverted pan's default goes out as stored, or through its inversion once a layer wrote it.
                if (out != expected && ! (c == pan && out == 255 - panDefault))
                {
                    fail ("channel " + std::to_string (c) + ", which nothing drives, holds " + std::to_string (out)
                          + " instead of its default " + std::to_string (expected));
                    return;
                }
                if (c == pan || c == tilt)
                    positionSeen[(size_t) c] = { std::min (127, layerTerms), std::max (128, layerTerms) };
                continue;
            }
            if ((c != pan && c != tilt) || drivers.size() != 1)
                continue;
            const auto owner = std::find_if (lists.begin(), lists.end(), [&] (auto& p) { return &layerOf (p) == drivers.front(); });
            if (owner == lists.end())
                continue;
            // An effect moves the pan at most its size either way.
            const int margin = 1 + (hasEffects (*owner) && c == pan ? effectSize : 0);
            auto [lo, hi] = positionSeen[(size_t) c];
            for (auto& p : lists)
            {
                lo = std::min (lo, p.given[(size_t) c].first);
                hi = std::max (hi, p.given[(size_t) c].second);
            }
            // An override fades from what lay below. Manual: "its cues fade from where the stage stands, not from the defaults".
            if (owner->fadesFromBelow && owner->belowSeen[(size_t) c].first <= owner->belowSeen[(size_t) c].second)
            {
                lo = std::min (lo, owner->belowSeen[(size_t) c].first);
                hi = std::max (hi, owner->belowSeen[(size_t) c].second);
            }
            if (layerTerms < lo - margin || layerTerms > hi + margin)
                fail ("position " + std::to_string (c) + ", which only " + nameOf (*owner) + " drives, went to "
                      + std::to_string (layerTerms) + ", outside its cues' levels and default " + std::to_string (lo)
                      + ".." + std::to_string (hi));
        }
        const auto set = programmerLevels.find (spare);
        const int expected = set != programmerLevels.end() && ! programmerBlind ? set->second * DmxEngine::getGrandMaster() / 255 : 0;
        if (output[spare] != expected)
            fail ("the programmer's own channel holds " + std::to_string (output[spare]) + " instead of "
                  + std::to_string (expected) + (programmerBlind ? " (blind)" : ""));
    }

    // Where each list stood before a frame: a running list whose cue time has run out starts a cue
    // in it.
    struct BeforeFrame
    {
        bool ticks = false;
        int64_t remaining = 0;
        int master = 0;
        int64_t clock = 0;
        int state = layerIdle;
        int cue = 0;
        bool effects = false;
    };

    std::array<BeforeFrame, 3> beforeFrame() const
    {
        std::array<BeforeFrame, 3> before;
        for (size_t i = 0; i < lists.size(); ++i)
        {
            const auto& layer = layerOf (lists[i]);
            before[i] = { layer.getState() == layerRunning && ! layer.isStopped(), layer.getRemaining(), layer.getMaster(),
                          layer.getCueClock(), layer.getState(), layer.getCurrentCue(), layer.getOscillatorCount() != 0 };
        }
        return before;
    }

    // Where the lists stood before a stall's ticks, which the frame after it checks against.
    std::optional<std::array<BeforeFrame, 3>> beforeStall;
    int64_t stallUs = 0;

    //==========================================================================
    // The frame-to-frame check: no channel moves further in one frame than the fades that run
    // on it allow, or than what the steps since the last frame did at once.
    static constexpr int unbounded = 1 << 20;
    bool stageJumped = false, programmerJumped = false, lookJumped = false;
    // The cue time a stall played through before the frame (0: none).
    int64_t stalledUs = 0;
    // The operator's steps since the last frame, named in a failure.
    std::string stepsBeforeFrame;
    // A look played since the last frame may have lit the stage and stopped again before it.
    std::array<bool, 2> lookPlayed {};
    // A look stopped at once since the last frame: its master went to 0 whatever it is now.
    std::array<bool, 2> lookStoppedAtOnce {};
    std::array<int, 2> lookMasterAtFrame {};
    int grandMasterAtFrame = 255;
    std::optional<std::array<uint8_t, maxOutputChannels>> lastOutput;
    // The stage of the frame before the one being checked.
    std::optional<std::array<uint8_t, maxOutputChannels>> stageBefore;
    // The grand master the two went out at.
    int gmOfLastOutput = 255, gmOfStageBefore = 255;
    int64_t stepAtLastFrameUs = 0;
    // The layers by their place in the rig (a reload gives an element a new layer): the three
    // lists, the look, the look below, the programmer.
    enum : int { lookRole = 3, belowRole = 4, programmerRole = 5, roleCount = 6 };

    const DmxEngineLayer& layerOfRole (int role) const
    {
        return role < lookRole ? layerOf (lists[(size_t) role]) : role == lookRole ? look() : role == belowRole ? below() : *programmer;
    }

    // For each channel, the layers that reach the output with it.
    std::array<std::vector<int>, rigChannels> driverRoles() const
    {
        std::array<std::vector<int>, rigChannels> roles;
        const ScopedRankedLock sl (getEngineLayerLock());
        for (int role = 0; role < roleCount; ++role)
        {
            const auto& layer = layerOfRole (role);
            if (layer.isStopped() || layer.isBlind())
                continue;
            for (int c = 0; c < rigChannels; ++c)
                if (layer.hasChannel (c))
                    roles[(size_t) c].push_back (role);
        }
        return roles;
    }

    // The layers that drove each channel before the last frame's merge or after it: a layer that
    // stopped in a merge leaves the channel to the others in the next.
    std::array<std::vector<int>, rigChannels> lastDrivers, driversBeforeMerge;

    static int kindOf (int c)
    {
        return c == red ? colourTimes : c == pan || c == tilt || c == tiltFine || c == lookPan ? positionTimes : dimmerTimes;
    }

    static bool isIntensity (int c) { return c == dimA || c == dimB || c == red || c == spare || c >= firstMarker; }

    static AttributeCategory categoryOfKind (int kind)
    {
        return kind == colourTimes ? AttributeCategory::colour : kind == positionTimes ? AttributeCategory::position
                                                                                      : AttributeCategory::dimmer;
    }

    // For each kind of time, whether a fade of the list starts or ends in this frame without time:
    // a cue that starts, and the fades it takes over, come in over its fade-in; a fade goes out
    // at its time over its fade-out.
    std::array<bool, 3> snapsInFrame (const Playback& p, const BeforeFrame& before) const
    {
        std::array<bool, 3> snaps {};
        const auto& layer = layerOf (p);
        if (before.state == layerIdle && layer.getState() == layerIdle)
            return snaps;
        const auto data = layer.getCuelistData();
        const auto starts = layer.getCueStarts();
        auto started = p.startedInStep;
        started.insert (p.startedInFrame);
        // A cue of no length the frame passed came in without time, every kind of it. Manual: "A cue
        // list plays its cues one after another, each with its own times."
        if (! p.passedInFrame.empty())
            snaps.fill (true);
        // A frame shows each fade where the step of the frame before it left it: after a change
        // of the speed or the frame rate, that step is the old one.
        const auto step = std::max ({ (int64_t) DmxEngine::getLayerStep().micros, stepAtLastFrameUs, stalledUs });
        for (int kind = 0; kind < 3; ++kind)
        {
            const auto timing = [&] (size_t i) -> CueTiming {
                const auto& timings = data.cues[i].timings;
                const auto at = (size_t) storedNumber (categoryOfKind (kind));
                return at < timings.size() ? timings[at] : CueTiming {};
            };
            for (const int i : started)
                if (i >= 0 && i < (int) data.cues.size() && timing ((size_t) i).fadeInMs == 0)
                    snaps[(size_t) kind] = true;
            for (size_t i = 0; i < data.cues.size() && i < starts.size(); ++i)
            {
                const auto t = timing (i);
                const int64_t outAt = starts[i] + ((int64_t) t.fadeInMs + t.holdMs) * 1000;
                const auto endsNear = [&] (int64_t clock) { return outAt > clock - 2 * step && outAt <= clock + step; };
                if (t.fadeOutMs == 0 && endsNear (before.clock))
                    snaps[(size_t) kind] = true;
                // A release since the last frame put the clock back; a fade that had reached its
                // end there has gone out. Manual: "Releasing such a look or cue list fades all its
                // channels back to what lies below it ... a cue list over the longest fade-out of its cues".
                if (t.fadeOutMs == 0 && p.releasedSinceFrame && endsNear (p.clockAtFrame))
                    snaps[(size_t) kind] = true;
                // A stall may have passed any cue's start or end.
                if (stalledUs > 0 && (t.fadeInMs == 0 || t.fadeOutMs <= 0))
                    snaps[(size_t) kind] = true;
            }
        }
        return snaps;
    }

    static int64_t longestFadeOutUs (const Playback& p)
    {
        int64_t longest = 0;
        for (const auto& cue : p.list->cues)
            for (const auto& t : cue.times)
                longest = std::max<int64_t> (longest, t.out);
        return longest * 1000;
    }

    // How far a list may move channel c in this frame.
    int listMove (const Playback& p, int c, const BeforeFrame& before, const std::array<bool, 3>& snaps) const
    {
        const auto& layer = layerOf (p);
        const bool override = layer.isCrossfade();
        const int kind = kindOf (c);
        // Shown at once (manual: "it shows its look at once, at full"; "the cue shows at once, at
        // full"), its master set (manual: "A fader is the override's level"; "its intensity follows
        // the fader down"), or fades cut that go out over a fade-out of 0.
        if (p.jumpedAll || (p.masterSet && (override || isIntensity (c))) || (p.fadesCut && p.fadeOfNoTime[(size_t) kind]))
            return unbounded;
        // One cut at the very end of its time went on from the frame that showed it there. Manual:
        // "New times of a cue that has not started light nothing: the cue plays with them when the cue list goes on."
        if (p.fadesCutLastFrame && p.fadeOfNoTime[(size_t) kind])
            return unbounded;
        // Set as an override, then made plain, it goes on from that mix. Manual: "A fader is the override's level".
        if (p.masterSetAsOverride)
            return unbounded;
        // A level without fade-out holds until the list stops, and goes then. Manual: "A released
        // cue list instead fades every channel it drove ... back to its default over its cues'
        // fade-out times".
        if (before.state != layerIdle && layer.getState() == layerIdle && p.fadeOfNoTime[(size_t) kind])
            return unbounded;
        if (snaps[(size_t) kind])
            return unbounded;
        // A cue after cues without time starts as far into its times as the list's time ran past
        // its start. Manual: "A cue list plays its cues one after another, each with its own times."
        const int64_t overran = p.startedInFrame >= 0 ? -before.remaining : 0;
        // A jump that plays on starts its cue with a frame's step at the speed then, which a speed
        // master moved before the next frame does not take back. Manual: "the *speed* fader
        // (effects and timings faster or slower ...)".
        const auto step = std::max ({ (int64_t) DmxEngine::getLayerStep().micros, stepAtLastFrameUs, stalledUs, overran, p.jumpTickUs });
        auto [lo, hi] = p.given[(size_t) c];
        if (p.fadesFromBelow && p.belowSeen[(size_t) c].first <= p.belowSeen[(size_t) c].second)
        {
            lo = std::min (lo, p.belowSeen[(size_t) c].first);
            hi = std::max (hi, p.belowSeen[(size_t) c].second);
        }
        const int64_t span = hi - lo + 1;
        int64_t move = 0;
        // Two fades at a time: one going out as the next comes in.
        if (const int shortest = p.shortestFadeMs[(size_t) kind]; shortest > 0)
            move += (2 * span * step + shortest * 1000 - 1) / (shortest * 1000);
        // Gone on from standing still, an override takes what lies below now, however far that
        // moved meanwhile, at most as fast as its fade-out would take the whole range. Manual: "A cue
        // that fades a channel back takes it to what lies below it as it fades, not to what lay there
        // when the cue list took the channel".
        if (const int shortest = p.shortestFadeMs[(size_t) kind];
            override && shortest > 0 && p.wentOnFromStillUs && elapsedUs - *p.wentOnFromStillUs <= longestFadeOutUs (p) + 2 * step)
            move += (255 * step + shortest * 1000 - 1) / (shortest * 1000);
        // So does an override's release made plain, for what lies below moved since the release
        // began: it goes on out as the override's release would, to what lies below now. Manual: "a
        // cue list that plays when you change this lets go the way it plays" and "A cue that fades a
        // channel back takes it to what lies below it as it fades".
        if (const int shortest = p.shortestFadeMs[(size_t) kind];
            ! override && shortest > 0 && before.state == layerFadingOut && (p.releaseMadePlain || p.crossfadeAtFrame))
            move += (255 * step + shortest * 1000 - 1) / (shortest * 1000);
        // It goes on out at the pace its release took as an override, also a channel its cues give
        // no time. Manual: "a cue list that plays when you change this lets go the way it plays".
        if (! override && before.state == layerFadingOut && (p.releaseMadePlain || p.crossfadeAtFrame) && p.releaseFall.second > 0)
            move += span * p.releaseFall.first * step / (p.releaseFall.second * 65535) + 1;
        // A master fade in the frame (an override's release) mixes the list's levels with what
        // lies below; a plain list's master scales its intensity.
        // An override whose release ends in the frame shows it at master 0; the master it had comes
        // back after. One that ends by its cues never faded its master: what it still holds goes then.
        // Manual: "Releasing such a look or cue list fades all its channels back to what lies below it".
        const bool overrideEnded = override && before.state == layerFadingOut && layer.getState() == layerIdle;
        if (override || isIntensity (c))
            move += (override ? span : 255) * std::abs ((overrideEnded ? 0 : layer.getMaster()) - before.master) / 65535 + 1;
        // One the list ran before the frame, which its stop takes away, also one the last frame
        // showed that a step since took away (a go, a jump to a cue without it). Manual: an effect "moves channels by itself".
        if ((hasEffects (p) || before.effects || p.effectsAtFrame) && (c == dimA || c == pan))
            move += 2 * effectSize;
        return (int) std::min<int64_t> (move, unbounded);
    }

    // How far a look may move a channel: as far as its master moved since the last frame; a plain
    // look's position goes where the look puts it as it takes it. Manual: "Without *override*, a
    // look's level ... scales only its intensity and colour channels".
    int lookMove (int index, int c) const
    {
        const auto& layer = index == 0 ? look() : below();
        const auto& before = lastDrivers[(size_t) c];
        const bool takes = std::find (before.begin(), before.end(), lookRole + index) == before.end();
        if ((lookJumped && index == 0) || (! isIntensity (c) && ((takes && ! layer.isCrossfade()) || lookPlayed[(size_t) index])))
            return unbounded;
        const int master = layer.isStopped() ? 0 : layer.getMaster(), atFrame = lookMasterAtFrame[(size_t) index];
        // Stopped at once and played again: its master went down to 0 and up again. Manual: "stops
        // what it plays at once and loads it afresh: the stage lets go of it as a release does".
        if (lookStoppedAtOnce[(size_t) index])
            return 255 * (atFrame + master) / 65535 + 1;
        return 255 * std::abs (master - atFrame) / 65535 + 1;
    }

    // A layer the steps since the last frame or the frame itself brought on top of the others: a
    // cue that starts in a frame's tick comes on top for the next frame's merge.
    std::vector<int> onTopSinceLastFrame;

    bool cameToTop (int role) const
    {
        if (std::find (onTopSinceLastFrame.begin(), onTopSinceLastFrame.end(), role) != onTopSinceLastFrame.end())
            return true;
        if (role < lookRole)
        {
            const auto& p = lists[(size_t) role];
            return p.played || p.jumpedAll || p.startedInFrame >= 0 || ! p.startedInStep.empty();
        }
        if (role != programmerRole)
            return lookPlayed[(size_t) (role - lookRole)] || (lookJumped && role == lookRole);
        return programmerJumped;
    }

    void checkMoves (const std::array<uint8_t, maxOutputChannels>& output, const std::array<BeforeFrame, 3>& before)
    {
        const bool grandMasterMoved = DmxEngine::getGrandMaster() != grandMasterAtFrame;
        const auto roles = driverRoles();
        std::array<std::array<bool, 3>, 3> snaps {};
        for (size_t i = 0; i < lists.size() && lastOutput && ! stageJumped; ++i)
            snaps[i] = snapsInFrame (lists[i], before[i]);
        for (int c = 0; c < rigChannels && lastOutput && ! stageJumped; ++c)
        {
            if (c == tiltFine || c == dimB) // the fine part of tilt; the look's square wave
                continue;
            const auto& drivers = roles[(size_t) c];
            const auto all = [&] {
                auto both = drivers;
                for (int i = 0; i < 2; ++i)
                    if (lookPlayed[(size_t) i] && layerOfRole (lookRole + i).hasChannel (c))
                        both.push_back (lookRole + i);
                // A list played and let go since the last frame drove the channel until this merge.
                // Manual: "A released cue list instead fades every channel it drove ... back to
                // its default over its cues' fade-out times".
                for (const auto* earlier : { &lastDrivers[(size_t) c], &driversBeforeMerge[(size_t) c] })
                    for (const int role : *earlier)
                        if (std::find (both.begin(), both.end(), role) == both.end())
                            both.push_back (role);
                return both;
            }();
            // Manual: "the *grand master* (dims the stage: it scales every dimmer and every colour
            // channel that mixes"; "*Stop all* ... puts every channel back to its default".
            if (grandMasterMoved && isIntensity (c))
                continue;
            // A position goes to the layer on top, and an override mixes over what lies below it:
            // a layer that takes a position or leaves it, or one that comes on top (a cue that
            // starts, a list or look played), moves it at once. Manual: "it comes in front of
            // other looks and cue lists, as a cue that starts does".
            const bool position = c == pan || c == tilt || c == lookPan;
            const bool overrideAmong = std::any_of (all.begin(), all.end(), [&] (int role) { return layerOfRole (role).isCrossfade(); });
            const bool onTop = all.size() > 1 && std::any_of (all.begin(), all.end(), [&] (int role) { return cameToTop (role); });
            const bool latestTakes = (position && (drivers != lastDrivers[(size_t) c] || onTop)) || (overrideAmong && onTop);
            int64_t allowed = 2;
            std::string who;
            for (const int role : all)
            {
                const auto& d = layerOfRole (role);
                if (role < lookRole)
                {
                    const auto& owner = lists[(size_t) role];
                    const auto& b = before[(size_t) role];
                    allowed += listMove (owner, c, b, snaps[(size_t) role]);
                    who += std::string (", ") + owner.name + (d.isCrossfade() ? " (override) " : " ") + stateText (b.state)
                         + (b.state != d.getState() ? " to " + stateText (d.getState()) : "")
                         + (owner.startedInFrame >= 0 ? " starting a cue" : "");
                }
                else if (role != programmerRole)
                {
                    allowed += lookMove (role - lookRole, c);
                    who += role == lookRole ? ", the look" : ", the look below";
                }
                else
                {
                    // Manual: "A value you take out of the working look ... sends its channel back to
                    // the device's default"; a value set goes out at once.
                    allowed += programmerJumped ? unbounded : 0;
                    who += ", the programmer";
                }
            }
            const int move = std::abs ((int) output[(size_t) c] - (int) (*lastOutput)[(size_t) c]);
            if (move > allowed && ! latestTakes)
            {
                fail ("channel " + std::to_string (c) + " moved from " + std::to_string ((*lastOutput)[(size_t) c]) + " to "
                      + std::to_string (output[(size_t) c]) + " in one frame, where its fades allow " + std::to_string (allowed)
                      + (who.empty() ? " (nothing drives it)" : " (" + who.substr (2) + ")")
                      + (stepsBeforeFrame.empty() ? "" : " after " + stepsBeforeFrame));
                break;
            }
        }
        // What the next frame is measured from.
        lastOutput = output;
        gmOfLastOutput = DmxEngine::getGrandMaster();
        stepAtLastFrameUs = (int64_t) DmxEngine::getLayerStep().micros;
        stepsBeforeFrame.clear();
        onTopSinceLastFrame.clear();
        for (int role = 0; role < roleCount; ++role)
            if (cameToTop (role))
                onTopSinceLastFrame.push_back (role);
        for (int c = 0; c < rigChannels; ++c)
        {
            auto& last = lastDrivers[(size_t) c];
            last = roles[(size_t) c];
            for (const int role : driversBeforeMerge[(size_t) c])
                if (std::find (last.begin(), last.end(), role) == last.end())
                    last.push_back (role);
        }
        stageJumped = programmerJumped = lookJumped = false;
        stalledUs = 0;
        lookPlayed = {};
        lookStoppedAtOnce = {};
        // A stopped look lights nothing, whatever master it keeps.
        lookMasterAtFrame = { look().isStopped() ? 0 : look().getMaster(), below().isStopped() ? 0 : below().getMaster() };
        grandMasterAtFrame = DmxEngine::getGrandMaster();
        for (size_t i = 0; i < lists.size(); ++i)
        {
            auto& p = lists[i];
            // The pace of an override's release (no fader moved meanwhile), which it keeps made plain.
            if (layerOf (p).isCrossfade() && stateOf (p) == layerFadingOut && before[i].state == layerFadingOut && ! p.masterSet)
                p.releaseFall = { std::max (0, before[i].master - layerOf (p).getMaster()), (int64_t) DmxEngine::getLayerStep().micros };
            else if (layerOf (p).isCrossfade() || stateOf (p) != layerFadingOut)
                p.releaseFall = {};
            p.fadesCutLastFrame = p.fadesCut;
            p.jumpedAll = p.fadesCut = p.masterSet = p.masterSetAsOverride = p.played = false;
            p.startedInStep.clear();
            p.jumpTickUs = 0;
            p.startedInFrame = -1;
            p.masterAtFrame = layerOf (p).getMaster();
        }
    }


    // A cue that waits for a trigger starts only after its trigger, a go or a step; a list that
    // started a cue stands at it.
    void checkStart (Playback& p, const BeforeFrame& before, int64_t tickedUs)
    {
        const auto& layer = layerOf (p);
        const int s = layer.getState();
        // A tick either starts the next cue (running on) or waits for its trigger; after a stall,
        // a list that went on started the cue it stood before, or stands at another cue or back
        // at the start of the list; one that ends by a finish action may have started the cue that
        // ends it. One that waits or ends at the cue it played before started none: that cue's
        // time ran out. One that waits at another cue, or stood at a place not started, or was
        // given its trigger (a list of one cue), started it past its end, after cues without time. Manual: "While it waits, the cue before it
        // stays lit, also one without *In* and *Hold* time". One that stood at a place whose cue had
        // not started (a pause may have put its clock a frame before that cue) started it, though the
        // place is at the cue it played last.
        const bool stalled = tickedUs > 0;
        const bool startedAndWaits = s == layerWaitingForTrigger
                                  && (layer.getCurrentCue() != before.cue || p.atPosition || p.mayStartTriggered);
        if (! before.ticks || before.remaining > tickedUs
            || (s != layerRunning && s != layerWaitingForTrigger && ! (stalled && s == layerFadingOutLastCue))
            || (! stalled && s != layerRunning && ! startedAndWaits)
            || (stalled && before.remaining > 0 && layer.getCurrentCue() == before.cue && layer.getCueClock() >= before.clock
                && ! (p.atPosition && s != layerWaitingForTrigger))
            || (stalled && s != layerRunning && ! p.atPosition && layer.getCurrentCue() == before.cue))
            return;
        const auto data = layer.getCuelistData();
        const int at = layer.getCurrentCue();
        if (at >= 0 && at < (int) data.cues.size() && ! data.cues[(size_t) at].triggers.empty() && ! p.mayStartTriggered)
            fail (nameOf (p) + ": cue " + std::to_string (data.cues[(size_t) at].cueId)
                  + " started without its trigger, a go or a step");
        p.mayStartTriggered = false;
        p.atPosition = false;
        p.startedInFrame = at;
        p.startedCueInFrame = true;
        // The cues of no length between the one it stood at and the one it started passed in the
        // same frame. Manual: "A cue list plays its cues one after another, each with its own times."
        const int count = (int) data.cues.size();
        for (int i = at; at >= 0 && at < count && (int) p.passedInFrame.size() < count;)
        {
            i = (i + count - 1) % count;
            const auto& timings = data.cues[(size_t) i].timings;
            if (i == before.cue || std::any_of (timings.begin(), timings.end(), [] (const CueTiming& t) { return t.fadeInMs + t.holdMs > 0; }))
                break;
            p.passedInFrame.insert (data.cues[(size_t) i].cueId);
        }
    }

    void frame()
    {
        // After a stall, cues may have started in its ticks: anywhere in the cue time it played.
        const auto before = beforeStall ? *beforeStall : beforeFrame();
        const int64_t tickedUs = beforeStall ? stallUs : 0;
        beforeStall.reset();
        for (auto& p : lists)
        {
            p.startedCueInFrame = false;
            p.passedInFrame.clear();
        }
        driversBeforeMerge = driverRoles();
        engine.mergeLayers();
        ++frameNumber;
        ++framesSinceStep;
        stepsSinceFrame = 0;
        elapsedUs += (int64_t) DmxEngine::getLayerStep().micros;
        const auto output = engine.getOutput();
        if (traceLevel() >= 2)
        {
            std::cout << "  frame " << frameNumber << " out";
            for (int c = 0; c < rigChannels; ++c)
                std::cout << " " << (int) output[(size_t) c];
            for (auto& p : lists)
            {
                std::cout << " | " << stateText (stateOf (p)) << " " << layerOf (p).getCurrentCue() << " @"
                          << layerOf (p).getCueClock() / 1000 << " m" << layerOf (p).getMaster() * 100 / full
                          << (layerOf (p).isStopped() ? "s" : "");
                for (int c = 0; c < rigChannels; ++c)
                    std::cout << " " << fullLevelOf (p, c);
            }
            std::cout << std::endl;
        }
        noteBelow();
        for (size_t i = 0; i < lists.size(); ++i)
            checkStart (lists[i], before[i], tickedUs);
        stageBefore = lastOutput;
        gmOfStageBefore = gmOfLastOutput;
        for (auto& p : lists)
            p.masterBefore = p.masterAtFrame;
        for (size_t i = 0; i < lists.size(); ++i)
        {
            auto& p = lists[i];
            const auto stands = [] (int st) { return st == layerPaused || st == layerWaitingForTrigger; };
            if (stands (p.stateAtFrame) && ! stands (before[i].state) && before[i].state != layerIdle)
                p.wentOnFromStillUs = elapsedUs;
        }
        // Before a list that ended forgets what it was given.
        checkMoves (output, before);
        for (auto& p : lists)
        {
            checkOneWay (p, output);
            // The frame's tick may have started a cue and waited at it at once: the still check
            // follows the cue the list stands at now.
            followPosition (p);
            checkStill (p);
            checkStep (p, true);
            checkLevels (p, output);
            checkLetGo (p, output);
            p.levelsAtFrame = stillLevels (p);
            // An override's fades start from what lies below: where another layer drove the
            // channel, a step that changes it (a list below stopped at once) moves them too.
            if (layerOf (p).isCrossfade())
                for (int c = 0; c < rigChannels; ++c)
                    if (drivenByOthers (p, c))
                        p.levelsAtFrame[(size_t) c] = -1;
            p.releaseMadePlain = stateOf (p) == layerFadingOut && ! layerOf (p).isCrossfade() && (p.crossfadeAtFrame || p.releaseMadePlain);
            p.stateAtFrame = stateOf (p);
            p.crossfadeAtFrame = layerOf (p).isCrossfade();
            p.stoppedAtFrame = layerOf (p).isStopped();
            p.effectsAtFrame = layerOf (p).getOscillatorCount() != 0;
            p.cueAtFrame = layerOf (p).getCurrentCue();
            p.nextAtFrame = layerOf (p).getNextCue();
            p.clockAtFrame = layerOf (p).getCueClock();
            p.releasedSinceFrame = false;
            p.masterReleasedFrom = 0;
        }
        checkStage (output);
        if (frameNumber % buttonTickFrames == 0)
            elementTimers();
    }

    void frames (int n)
    {
        for (int i = 0; i < n && failure.empty(); ++i)
            frame();
    }

    int framesFor (int64_t cueUs) const
    {
        return (int) (cueUs / (int64_t) std::max<uint64_t> (1, DmxEngine::getLayerStep().micros)) + 1;
    }

    void settle()
    {
        frames (framesFor (settleUs));
    }

    // Once everything has been let go and its fades have run, the stage is at its defaults
    // whichever way each layer ended.
    void checkRest()
    {
        for (auto& p : lists)
            if (plays (p))
                fail (nameOf (p) + " still " + stateText (stateOf (p)) + " at rest");
        checkDefaults ("at rest", true);
    }

    // A channel no list or look drives (the programmer and the editor may go on) is at its default.
    void checkDefaults (const std::string& when, bool everyLayer)
    {
        const auto output = engine.getOutput();
        for (int c = 0; c < rigChannels; ++c)
        {
            // Manual: "*Stop all* stops every button and fader": not the programmer, not the editor.
            if (! everyLayer
                && (programmerLevels.count (c) != 0 || (plays (editor()) && layerOf (editor()).hasChannel (c))))
                continue;
            // A position a released look left stays until Stop all. Manual: "A moving head therefore
            // stays where the look pointed it ... until another look or cue moves it or *Stop all*".
            if (everyLayer && c == lookPan)
                continue;
            const int expected = c == tilt ? tiltDefault : c == pan || c == lookPan ? panDefault : 0;
            if (output[(size_t) c] != expected && ! (c == pan && output[(size_t) c] == 255 - panDefault))
            {
                fail (when + " channel " + std::to_string (c) + " holds " + std::to_string (output[(size_t) c])
                      + " instead of its default " + std::to_string (expected));
                return;
            }
        }
    }

    //==========================================================================
    // The callers: each mirrors its caller's calls, in their order.

    // EventButtonPanel::loadButton, SubmasterStrip::loadFader: the registry's layer, holding its
    // cues from the start so a remote run or a timeline can start it.
    void loadElement (Playback& p)
    {
        auto* layer = engine.loadCuelist (p.key, dataOf (*p.list));
        layer->loadCuelist (dataOf (*p.list));
        if (! p.onFader)
            layer->setStopped (true); // ShowControlButton::attachLayer
        resetFollowing (p);
        p.jumpedAll = true; // a new layer
        gave (p);
    }

    void noteRelease (Playback& p)
    {
        // Stopped at once, or each fade of a plain list going out from where it stands; an
        // override's master fades out over the frames.
        if (stateOf (p) == layerIdle)
            p.jumpedAll = true;
        else if (! layerOf (p).isCrossfade())
            p.fadesCut = true;
        // It stands at its first cue, not started, also when a go in the same step plays it again.
        if (stateOf (p) == layerIdle || stateOf (p) == layerFadingOut)
            p.atPosition = true;
        framesSinceStep = 0;
        p.releasedSinceFrame = true;
        p.masterReleasedFrom = std::max (p.masterReleasedFrom, layerOf (p).getMaster());
        if (plays (p) && ! p.releasedAtUs)
            p.releasedAtUs = elapsedUs;
    }

    // A list at rest (stopped, idle, fading out, or at master 0 without a master fade) plays
    // with the caller's flags; one on stage only takes the new master.
    static bool atRest (const DmxEngineLayer& layer)
    {
        const int s = layer.getState();
        return layer.isStopped() || s == layerIdle || s == layerFadingOut || (layer.getMaster() == 0 && ! layer.hasMasterFade());
    }

    // DmxEngine::playCuelist as a fader's move or a button's press makes it.
    void playList (Playback& p, int master, bool additive)
    {
        auto& layer = layerOf (p);
        p.raiseWatched = false;
        const int before = layer.getState();
        const bool rested = atRest (layer);
        const bool crossfadeBefore = layer.isCrossfade(), additiveBefore = layer.isAdditive();
        const int masterBefore = layer.getMaster();
        const auto stage = engine.getOutput();
        if (p.override)
        {
            p.fadesFromBelow = true;
            noteBelow();
        }
        engine.playCuelist (p.key, additive, p.override, master);
        p.played = true; // on top of the others
        // The fader or button sets a plain list's intensity, and an override's level on stage;
        // raised from its rest an override fades from where the stage stands, but what the list
        // shows already (a remote's run or a release reached it at rest) comes at the fader's
        // level. Manual: "Raising it plays its content with the fader as its level, as the fader
        // is set (override or not), also when a remote's run or step reached its cue list while
        // the fader was down".
        if (layer.getMaster() != masterBefore && (! layer.isCrossfade() || ! rested || master == 0 || before != layerIdle))
        {
            p.masterSet = true;
            p.masterSetAsOverride = p.masterSetAsOverride || layer.isCrossfade();
        }
        p.fadesCut = p.fadesCut || rested;
        p.mayStartTriggered = p.mayStartTriggered || rested;
        p.fadesFromBelow = p.fadesFromBelow || p.override;
        framesSinceStep = 0;
        p.releasedAtUs.reset();
        // A list without cues has nothing to play.
        if (master == 0 || p.list->cues.empty())
            return;
        const int after = layer.getState();
        // A list ending its last cue goes on ending; one waiting goes on waiting ("waiting for a
        // start trigger and stopping by a finish action count as playing").
        const bool plays = after == layerRunning
                        || ((before == layerFadingOutLastCue || before == layerWaitingForTrigger) && after == before);
        if (rested && (! plays || layer.isStopped() || layer.isCrossfade() != p.override || layer.isAdditive() != additive))
            fail (nameOf (p) + ": raised from " + stateText (before) + " the list is " + stateText (after)
                  + (layer.isStopped() ? ", stopped" : "") + (layer.isCrossfade() ? ", override" : ", plain")
                  + (layer.isAdditive() ? ", additive" : ""));
        if (! rested && (after != before || layer.isCrossfade() != crossfadeBefore || layer.isAdditive() != additiveBefore))
            fail (nameOf (p) + ": raised on stage the list went from " + stateText (before) + " to " + stateText (after)
                  + " or changed its flags");
        if (layer.getMaster() != master)
            fail (nameOf (p) + ": raised to " + std::to_string (master) + " its master is " + std::to_string (layer.getMaster()));
        if (p.override && before == layerIdle && ! hasEffects (p))
        {
            int end = INT32_MAX;
            for (auto& t : p.list->cues.front().times)
                end = std::min (end, t.in + t.hold);
            p.raiseWatched = p.watchFollowed = true;
            p.raiseWatchEndUs = (int64_t) end * 1000;
            p.raiseWatchClockUs = 0;
            p.watchWay = {};
            for (int c = 0; c < rigChannels; ++c)
            {
                p.watchLast[(size_t) c] = stage[(size_t) c];
                // A layer that drove the channel in the last frame and has let go of it since (a
                // programmer gone blind) moves it too.
                const auto& last = lastDrivers[(size_t) c];
                const int self = (int) (&p - lists.data());
                // So does a programmer's value set, cleared or made blind since the last frame,
                // which a merge between frames may have shown. Manual: "*blind*: keeps the
                // programmer's changes off stage while you work".
                p.watchShared[(size_t) c] = drivenByOthers (p, c)
                                         || std::any_of (last.begin(), last.end(), [&] (int role) { return role != self; })
                                         || (programmerJumped && programmer->hasChannel (c));
            }
        }
    }

    // SubmasterStrip::sliderValueChanged: above 0 it plays the list at the fader's level; at 0
    // it plays it at 0 and lets it go (releaseContent) in one step no frame splits.
    void faderMoved (Playback& p, int master)
    {
        p.faderLevel = master;
        if (master > 0)
        {
            playList (p, master, false);
            p.timelineShown = true;
            return;
        }
        const ScopedRankedLock oneStep (getEngineLayerLock());
        playList (p, 0, false);
        if (stateOf (p) != layerIdle)
        {
            engine.releaseCuelist (p.key, false, p.override);
            noteRelease (p);
        }
        p.timelineShown = false;
    }

    // releaseButtonElement: a list that plays is let go; an immediate release marks it stopped
    // once it has stopped. The button stays lit until the list reports idle.
    void releaseButtonElement (Playback& p, bool additive, bool immediate, bool crossfade)
    {
        auto& layer = layerOf (p);
        if (layer.getState() != layerIdle)
        {
            engine.releaseCuelist (p.key, additive, crossfade);
            noteRelease (p);
            if (layer.getState() != layerIdle)
                p.buttonOn = true;
        }
        if (immediate && layer.getState() == layerIdle)
        {
            layer.setStopped (true);
            p.jumpedAll = true;
        }
    }

    // EventButtonPanel::playOrRelease, after the click toggled the button.
    void buttonClicked (Playback& p)
    {
        p.buttonOn = ! p.buttonOn;
        if (! p.buttonOn)
        {
            releaseButtonElement (p, false, false, p.override);
            return;
        }
        playList (p, full, p.radio > 0);
        p.timelineShown = true;
        if (p.radio > 0)
            for (auto& other : lists)
                if (&other != &p && other.key != 0 && ! other.onFader && other.radio == p.radio)
                    releaseButtonElement (other, true, false, other.override);
    }

    // ShowControlButton::stopElement: released twice, immediately.
    void stopButtonElement (Playback& p)
    {
        releaseButtonElement (p, false, true, p.override);
        releaseButtonElement (p, false, true, p.override);
        p.buttonOn = p.timelineShown = false;
    }

    // The buttons' timer after an idle report (ShowControlButton::tick), the faders' timer
    // (SubmasterStrip::takeIdleLayers): an idle list's timeline goes, a button's list is stopped.
    void elementTimers()
    {
        for (auto& p : lists)
            if (p.key != 0 && stateOf (p) == layerIdle)
            {
                if (! p.onFader)
                {
                    layerOf (p).setStopped (true);
                    p.buttonOn = false;
                }
                p.timelineShown = false;
            }
    }

    // ShowControlWindow::resetOutput: every button's element let go at once, every fader's list
    // released twice as a plain list and left at master 0, stopped, as a drag to 0 leaves it,
    // then the defaults.
    void stopAll()
    {
        stageJumped = true;
        for (auto& p : lists)
            if (p.key != 0 && ! p.onFader)
            {
                releaseButtonElement (p, false, true, false);
                releaseButtonElement (p, false, true, false);
                p.buttonOn = p.timelineShown = false;
            }
        for (int key : { lookKey, belowKey })
        {
            engine.releaseLook (key, false, false, true);
            engine.getLookLayer (key)->setStopped (true);
        }
        for (auto& p : lists)
            if (p.onFader)
            {
                if (stateOf (p) != layerIdle)
                {
                    engine.releaseCuelist (p.key, false, false);
                    engine.releaseCuelist (p.key, false, false);
                    noteRelease (p);
                }
                if (auto* layer = engine.getCuelistLayer (p.key))
                {
                    layer->setMaster (0);
                    layer->setStopped (true);
                }
                p.timelineShown = false;
                p.faderLevel = 0; // the fader shows 0
            }
        engine.restoreDefaultLevels();
    }

    // ShowControlWindow::submasterRunPause.
    void remoteRunPause (Playback& p)
    {
        auto& layer = layerOf (p);
        switch (layer.getState())
        {
            case layerIdle:
            case layerPaused:
            case layerWaitingForTrigger:
            case layerFadingOut:
                layer.go();
                p.releasedAtUs.reset();
                p.mayStartTriggered = p.fadesCut = true;
                break;
            case layerRunning: layer.pause(); break;
            default: break;
        }
    }

    // Next or previous on a list (ShowControlWindow::submasterNext, Timeline::buttonClicked): a
    // list fading out after a release goes on fading out.
    // Next names the cue after the one the list stands at (after a cue it plays, the one the list
    // goes on to; after a place a step left, the next one up to the last), previous the one before.
    void stepList (Playback& p, bool next)
    {
        auto& layer = layerOf (p);
        const int before = layer.getState();
        const auto data = layer.getCuelistData();
        const int count = (int) data.cues.size();
        // An idle list stands at its first cue, not started, as a go would play it.
        const bool idle = before == layerIdle;
        const bool atPosition = p.atPosition || idle;
        const int at = idle ? 0 : p.atPosition ? layer.getNextCue() : layer.getCurrentCue();
        int expected = next ? (atPosition ? std::min (at + 1, count - 1) : (at + 1) % std::max (1, count))
                            : std::max (0, at - 1);
        // Manual: "*next* goes to the cue after the one the cue list stands at or plays, *previous* to
        // the one before it": an ending list whose cue an edit removed still plays that cue out; the
        // cue after it is the first one the edits left after it (none: the first cue), the one
        // before it the last one left before it.
        const bool endingRemoved = before == layerFadingOutLastCue && ! atPosition && p.afterRemovedEnding;
        if (endingRemoved)
        {
            const int after = *p.afterRemovedEnding < 0 ? -1 : indexOfCue (data, *p.afterRemovedEnding);
            expected = next ? std::max (0, after) : after < 0 ? count - 1 : std::max (0, after - 1);
        }
        if (next)
            layer.nextCue (playImmediately);
        else
            layer.previousCue (playImmediately);
        // One that plays on plays from the cue: the fades of the others go out from where they stand.
        p.fadesCut = p.fadesCut || (playImmediately && before != layerIdle && before != layerPaused);
        if (before == layerFadingOut && layer.getState() != layerFadingOut)
            fail (nameOf (p) + ": a step on the released list made it " + stateText (layer.getState()));
        if (before == layerFadingOut || count == 0 || ((at < 0 || at >= count) && ! endingRemoved))
            return;
        if (layer.getNextCue() != expected)
            fail (nameOf (p) + ": " + (next ? "next" : "previous") + " from cue "
                  + (endingRemoved ? std::to_string (p.currentId) + " (removed)" : std::to_string (data.cues[(size_t) at].cueId))
                  + (atPosition ? " (not started)" : "") + " (" + std::to_string (at + 1) + " of " + std::to_string (count)
                  + ", " + stateText (before) + ") put the list at cue "
                  + std::to_string (data.cues[(size_t) std::clamp (layer.getNextCue(), 0, count - 1)].cueId) + " ("
                  + std::to_string (layer.getNextCue() + 1) + ") instead of cue " + std::to_string (data.cues[(size_t) expected].cueId)
                  + " (" + std::to_string (expected + 1) + ")");
        p.atPosition = p.mayStartTriggered = true;
    }

    // Timeline::buttonClicked on a list's timeline.
    void timelineGo (Playback& p)
    {
        auto& layer = layerOf (p);
        const int state = layer.getState();
        if (state == layerRunning)
            layer.pause();
        else if (state != layerFadingOutLastCue)
        {
            layer.go();
            p.releasedAtUs.reset();
            p.mayStartTriggered = p.fadesCut = true;
        }
    }

    void timelineStep (Playback& p, bool next)
    {
        const int state = stateOf (p);
        stepList (p, next);
        if (playImmediately && state == layerWaitingForTrigger)
        {
            layerOf (p).go();
            p.fadesCut = true;
        }
    }

    void timelineStop (Playback& p)
    {
        layerOf (p).release();
        noteRelease (p);
    }

    // The lists whose timeline is shown: the editor's, and an element's while it plays.
    Playback* withTimeline()
    {
        std::vector<Playback*> shown;
        for (auto& p : lists)
            if (p.key == 0 || p.timelineShown)
                shown.push_back (&p);
        return shown[(size_t) pick (0, (int) shown.size() - 1)];
    }

    Playback* fader() { return lists[0].onFader ? &lists[0] : nullptr; }

    Playback& anyButton()
    {
        return lists[0].onFader || chance (50) ? lists[1] : lists[0];
    }

    static int indexOfCue (const CuelistData& data, int cueId)
    {
        for (size_t i = 0; i < data.cues.size(); ++i)
            if (data.cues[i].cueId == cueId)
                return (int) i;
        return -1;
    }

    // An edit that removed the cue that plays (or every cue) let the list go, from the master it had.
    // Manual: "an edit that removes the cue that plays ends it as a release does".
    void noteReleaseByEdit (Playback& p, int stateBefore, int masterBefore)
    {
        const auto letGo = [] (int state) { return state == layerIdle || state == layerFadingOut; };
        if (letGo (stateBefore) || ! letGo (stateOf (p)))
            return;
        p.releasedSinceFrame = true;
        p.masterReleasedFrom = std::max (p.masterReleasedFrom, masterBefore);
    }

    // After an update of an ending list: where the cue after the one that ends is, when the edit
    // removed the cue that ends (or, removed before, the cue that came after it).
    void followRemovedEnding (Playback& p, const CuelistData& old, int oldCurrent)
    {
        if (stateOf (p) != layerFadingOutLastCue || p.atPosition)
        {
            p.afterRemovedEnding.reset();
            return;
        }
        const auto now = layerOf (p).getCuelistData();
        int from = -1;
        if (p.afterRemovedEnding)
            from = *p.afterRemovedEnding < 0 ? -1 : indexOfCue (old, *p.afterRemovedEnding);
        else if (oldCurrent >= 0 && oldCurrent < (int) old.cues.size() && indexOfCue (now, old.cues[(size_t) oldCurrent].cueId) < 0)
            from = oldCurrent + 1;
        else
            return;
        int after = -1;
        for (int i = std::max (0, from); from >= 0 && i < (int) old.cues.size() && after < 0; ++i)
            if (indexOfCue (now, old.cues[(size_t) i].cueId) >= 0)
                after = old.cues[(size_t) i].cueId;
        p.afterRemovedEnding = after;
    }

    // EventButtonPanel::reloadButton, SubmasterStrip::reloadFader: the element's list updated
    // from the stored rows; a fader's list that plays holds still after it.
    void reloadElement (Playback& p)
    {
        const auto old = layerOf (p).getCuelistData();
        const int oldCurrent = layerOf (p).getCurrentCue();
        const int stateBefore = stateOf (p), masterBefore = layerOf (p).getMaster();
        engine.updateCuelist (p.key, dataOf (*p.list));
        noteReleaseByEdit (p, stateBefore, masterBefore);
        followRemovedEnding (p, old, oldCurrent);
        p.jumpedAll = true; // the playing cue shows at once
        gave (p);
        if (p.onFader && (stateOf (p) == layerRunning || stateOf (p) == layerWaitingForTrigger))
            layerOf (p).pause();
    }

    // CuelistComponent::openCuelist: a working copy with rows of its own, loaded into the
    // editor's layer.
    void openEditor (const std::vector<CueSpec>& from, bool onFirstList)
    {
        for (auto& cue : working.cues)
            working.removedMarkers[cue.marker] = cue.id;
        std::vector<CueSpec> copy;
        for (auto cue : from)
        {
            cue.storedId = onFirstList ? cue.id : 0;
            cue.id = nextCueId++;
            copy.push_back (cue);
        }
        working.cues = copy;
        working.effects = onFirstList ? stored[0].effects : working.effects;
        editorOnFirstList = onFirstList;
        editorLayer->loadCuelist (dataOf (working));
        editor().atPosition = editor().mayStartTriggered = editor().jumpedAll = true;
        gave (editor());
    }

    // CuelistComponent::reload after an edit of the working copy: an update of its own layer.
    void editorReload()
    {
        const auto old = editorLayer->getCuelistData();
        const int oldCurrent = editorLayer->getCurrentCue();
        const int stateBefore = stateOf (editor()), masterBefore = editorLayer->getMaster();
        editorLayer->updateCuelist (dataOf (working));
        noteReleaseByEdit (editor(), stateBefore, masterBefore);
        followRemovedEnding (editor(), old, oldCurrent);
        editor().jumpedAll = true; // the playing cue shows at once
        gave (editor());
    }

    // CuelistComponent::askToSaveChanges: the stored list keeps the rows of the cues it keeps,
    // deletes the removed ones and inserts the added ones with new ids; then the show control
    // reloads its element.
    void saveEditor()
    {
        if (! editorOnFirstList)
            return; // the list saved is one no element plays
        auto& list = stored[0];
        std::vector<CueSpec> saved;
        std::set<int> kept;
        for (auto& cue : working.cues)
        {
            auto row = cue;
            const bool known = std::any_of (list.cues.begin(), list.cues.end(), [&] (auto& s) { return s.id == cue.storedId; });
            row.id = known ? cue.storedId : nextCueId++;
            row.storedId = 0;
            cue.storedId = row.id;
            kept.insert (row.id);
            saved.push_back (row);
        }
        for (auto& cue : list.cues)
            if (kept.count (cue.id) == 0)
                list.removedMarkers[cue.marker] = cue.id;
        list.cues = saved;
        list.effects = working.effects;
        // SubmasterStrip::reloadFadersForCuelist, EventButtonPanel::reloadButtonsForCuelist: every
        // element that plays the list.
        for (auto& p : lists)
            if (p.key != 0 && p.list == &list)
                reloadElement (p);
    }

    // An edit of the working copy, reloaded into the editor's layer, and saved or not.
    void editWorkingCopy (const std::function<bool (std::vector<CueSpec>&)>& edit)
    {
        if (! edit (working.cues))
            return;
        editorReload();
        if (chance (50))
            saveEditor();
    }

    // A programmer recording into a cue's look: the editor renders it into its layer
    // (CuelistComponent::followTweakChange), the show control reloads each list showing it.
    void lookRecorded (int lookId, const std::function<void (CueSpec&)>& change)
    {
        bool inWorkingCopy = false;
        std::array<bool, families> inStored {};
        for (auto* list : { &stored[0], &stored[1], &working })
            for (auto& cue : list->cues)
                if (cue.lookId == lookId)
                {
                    change (cue);
                    if (list == &working)
                        inWorkingCopy = true;
                    else
                        inStored[(size_t) list->family] = true;
                }
        if (inWorkingCopy)
            editorReload();
        for (auto& p : lists)
            if (p.key != 0 && inStored[(size_t) p.list->family] && p.list == &stored[(size_t) p.list->family])
                reloadElement (p);
    }

    // A click on a cue's row (CuelistComponent::clickCell). While the list plays, without
    // "play immediately" the clicked cue shows at once in the next frame and the list waits on
    // it, paused.
    void rowClicked (int index)
    {
        auto& p = editor();
        auto& layer = layerOf (p);
        const int before = layer.getState();
        const bool playing = before == layerRunning || before == layerWaitingForTrigger || before == layerFadingOutLastCue;
        {
            const ScopedRankedLock sl (getEngineLayerLock());
            layer.jumpToCue ((unsigned) index, playImmediately);
        }
        if (before != layerFadingOut)
        {
            // A list that plays on started the cue in the jump; one shown at once stands at it.
            p.atPosition = ! playing;
            p.mayStartTriggered = ! (playing && playImmediately);
            p.jumpedAll = p.jumpedAll || (playing && ! playImmediately);
            p.fadesCut = p.fadesCut || (playing && playImmediately);
            if (playing && playImmediately)
            {
                p.startedInStep.insert (index);
                p.jumpTickUs = std::max<int64_t> (p.jumpTickUs, (int64_t) DmxEngine::getLayerStep().micros);
            }
        }
        if (! playing || playImmediately)
            return;
        p.stageMayChange = true;
        frame();
        if (layer.getState() != layerPaused)
            fail ("the editor's list jumped to without playing on is " + stateText (layer.getState()));
        const auto& cue = working.cues[(size_t) index];
        for (int m = 0; m < markerCount; ++m)
        {
            const int v = fullLevelOf (p, working.markerChannel (m));
            const int expected = m == cue.marker ? 200 : 0;
            if (v != expected)
                fail ("after a jump to cue " + std::to_string (cue.id) + " the editor's list holds " + std::to_string (v)
                      + " on the marker of cue " + std::to_string (idOfMarker (p, m)) + " instead of " + std::to_string (expected));
        }
        // Nothing is left of the cues before it: a dimmer the cue leaves is dark.
        if (! working.effects && fullLevelOf (p, dimA) != std::max (0, cue.dimA))
            fail ("after a jump to cue " + std::to_string (cue.id) + " the editor's list holds dimmer A at "
                  + std::to_string (fullLevelOf (p, dimA)) + " instead of " + std::to_string (std::max (0, cue.dimA)));
    }

    void clearProgrammer()
    {
        programmerJumped = true;
        programmerLevels.clear();
        programmer->stop();
        programmer->clear();
    }

    // Time the engine thread skipped after a stall: every layer plays it through before the
    // frame, as the merge hands it over with the frame's step.
    void stall (int64_t wallUs)
    {
        auto step = DmxEngine::getLayerStep();
        step.skippedMicros = (uint64_t) (wallUs * DmxEngine::getSpeed() / 10000);
        beforeStall = beforeFrame();
        stallUs = (int64_t) (step.skippedMicros + 2 * step.micros);
        {
            const ScopedRankedLock sl (getEngineLayerLock());
            for (auto* layer : { &layerOf (lists[0]), &layerOf (lists[1]), editorLayer.get(), &look(), &below(), programmer.get() })
                layer->tick (false, step);
        }
        elapsedUs += (int64_t) step.skippedMicros + (int64_t) step.micros;
        // The frame shows where the wall clock is: each fade may have run all the time skipped.
        stalledUs = (int64_t) (step.skippedMicros + 2 * step.micros);
        // The frame shows where the wall clock is: a cue played through meanwhile may still
        // fade out in it.
        for (auto& p : lists)
            for (auto& cue : p.list->cues)
                p.currentSinceFrame.insert (cue.id);
        frame();
    }

    // Each element let go as one of its callers does, then the looks and the programmer.
    void letEverythingGo()
    {
        if (chance (20))
            stopAll();
        for (auto& p : lists)
        {
            if (p.key == 0)
            {
                timelineStop (p);
                if (chance (50))
                    timelineStop (p);
            }
            else if (p.onFader)
                faderMoved (p, 0);
            else if (chance (50))
                stopButtonElement (p);
            else
            {
                releaseButtonElement (p, false, false, p.override);
                p.buttonOn = false;
            }
        }
        for (int key : { lookKey, belowKey })
        {
            if (chance (50))
                engine.releaseLook (key, false, key == lookKey && lookOverride, false);
            else
            {
                engine.releaseLook (key, false, key == lookKey && lookOverride, true);
                engine.getLookLayer (key)->setStopped (true);
                lookStoppedAtOnce[key == lookKey ? 0 : 1] = true;
            }
        }
        clearProgrammer();
    }

    //==========================================================================
    struct Op
    {
        const char* name;
        int weight;
        std::function<void (StageSequence&)> run;
        // Time only: an override's raise is followed on through it.
        bool timeOnly = false;
        // Several steps, each checked as one (Op::run makes them with step and framesStep).
        bool composite = false;
    };

    static const std::vector<Op>& ops()
    {
        static const std::vector<Op> table {
            // SubmasterStrip::sliderValueChanged, and the remote's fader level.
            { "fader raised", 4, [] (StageSequence& t) {
                if (auto* p = t.fader())
                    t.faderMoved (*p, t.chance (50) ? full : t.pick (1, full));
            } },
            { "fader thrown to 0", 3, [] (StageSequence& t) {
                if (auto* p = t.fader())
                    t.faderMoved (*p, 0);
            } },
            { "fader lowered to 0", 2, [] (StageSequence& t) {
                auto* p = t.fader();
                if (p == nullptr || ! t.plays (*p))
                    return;
                for (int m = t.pick (1, 3); m > 0 && t.failure.empty(); --m)
                {
                    t.faderMoved (*p, full * m / 4);
                    t.frames (t.pick (1, 6));
                }
                t.faderMoved (*p, 0);
            } },
            { "fader to 0 and up again", 2, [] (StageSequence& t) {
                auto* p = t.fader();
                if (p == nullptr)
                    return;
                t.faderMoved (*p, 0);
                t.frames (t.pick (0, 30));
                t.faderMoved (*p, full);
            } },
            // ShowControlWindow::submasterRunPause, submasterNext, submasterPrevious.
            { "remote Run/Pause", 3, [] (StageSequence& t) {
                if (auto* p = t.fader())
                    t.remoteRunPause (*p);
            } },
            { "remote Next", 2, [] (StageSequence& t) {
                if (auto* p = t.fader())
                    t.stepList (*p, true);
            } },
            { "remote Previous", 2, [] (StageSequence& t) {
                if (auto* p = t.fader())
                    t.stepList (*p, false);
            } },
            // EventButtonPanel::playOrRelease.
            { "button clicked", 5, [] (StageSequence& t) { t.buttonClicked (t.anyButton()); } },
            // ShowControlButton::tick in edit mode: stopElement, then EventButtonPanel::loadButton.
            { "button long press", 1, [] (StageSequence& t) {
                auto& p = t.anyButton();
                t.stopButtonElement (p);
                t.loadElement (p);
            } },
            { "Stop all", 1, [] (StageSequence& t) {
                t.stopAll();
                t.frame();
                t.checkDefaults ("in the frame after Stop all", false);
            } },
            // Stop all, and a key or MIDI mapped to the remote's run and steps of the fader's list.
            { "Stop all, then the remote", 1, [] (StageSequence& t) {
                t.step ([&] {
                    t.stopAll();
                    t.frame();
                    t.checkDefaults ("in the frame after Stop all", false);
                }, false);
                auto* p = t.fader();
                for (int n = t.pick (1, 3); p != nullptr && n > 0 && t.failure.empty(); --n)
                {
                    const int which = t.pick (0, 2);
                    t.step ([&] {
                        if (which == 0)
                            t.remoteRunPause (*p);
                        else
                            t.stepList (*p, which == 1);
                    }, false);
                    t.framesStep (t.pick (1, 12));
                }
            }, false, true },
            // ShowPrefsWindow::buttonClicked: the Override box of the selected elements, whether
            // their lists play, fade out or rest (the layer is kept; the next play or release
            // takes the setting).
            { "override toggled", 2, [] (StageSequence& t) {
                for (int i = 0; i < 2; ++i)
                    if (t.chance (50))
                        t.lists[(size_t) i].override = ! t.lists[(size_t) i].override;
                if (t.look().isStopped())
                    t.lookOverride = ! t.lookOverride;
            } },
            // The issue's operator: Override ticked while the fader's list plays, the fader down and
            // up again while the list fades out.
            { "override ticked, fader down and up", 1, [] (StageSequence& t) {
                auto* p = t.fader();
                if (p == nullptr || ! t.plays (*p))
                    return;
                if (t.chance (50))
                    p->override = ! p->override;
                t.framesStep (t.pick (0, 6));
                t.step ([&] { t.faderMoved (*p, 0); }, false);
                t.framesStep (t.pick (0, 12));
                if (t.chance (50))
                    p->override = ! p->override;
                t.step ([&] { t.faderMoved (*p, t.chance (70) ? full : t.pick (1, full)); }, false);
            }, false, true },
            // Timeline::buttonClicked: the editor's play and the element timelines.
            { "timeline go", 5, [] (StageSequence& t) { t.timelineGo (*t.withTimeline()); } },
            { "timeline stop", 2, [] (StageSequence& t) { t.timelineStop (*t.withTimeline()); } },
            { "timeline next", 2, [] (StageSequence& t) { t.timelineStep (*t.withTimeline(), true); } },
            { "timeline previous", 2, [] (StageSequence& t) { t.timelineStep (*t.withTimeline(), false); } },
            // Previous after Next, on the remote's keys or a timeline's buttons, then maybe a go.
            { "next, next, previous", 2, [] (StageSequence& t) {
                auto* fader = t.fader();
                const bool remote = fader != nullptr && t.chance (50);
                auto& p = remote ? *fader : *t.withTimeline();
                for (const bool next : { true, t.chance (70), false })
                {
                    t.step ([&] {
                        if (remote)
                            t.stepList (p, next);
                        else
                            t.timelineStep (p, next);
                    }, false);
                    t.framesStep (t.pick (0, 2));
                }
                if (t.chance (50))
                    t.step ([&] {
                        if (remote)
                            t.remoteRunPause (p);
                        else
                            t.timelineGo (p);
                    }, false);
            }, false, true },
            // A go (the timeline's, or the remote's run) on a list that waits for a trigger starts
            // the cue it waits for, as its trigger would.
            { "go on a waiting list", 2, [] (StageSequence& t) {
                std::vector<Playback*> waiting;
                for (auto& p : t.lists)
                    if (t.stateOf (p) == layerWaitingForTrigger && ! t.layerOf (p).isStopped()
                        && (p.key == 0 || p.timelineShown || p.onFader))
                        waiting.push_back (&p);
                if (waiting.empty())
                    return;
                auto& p = *waiting[(size_t) t.pick (0, (int) waiting.size() - 1)];
                auto& layer = t.layerOf (p);
                const auto data = layer.getCuelistData();
                const int waited = layer.getNextCue();
                if (waited < 0 || waited >= (int) data.cues.size())
                    return;
                if (p.onFader && (! p.timelineShown || t.chance (50)))
                    t.remoteRunPause (p);
                else
                    t.timelineGo (p);
                // The lit cue plays out the time it had left (within a frame or two), as it would
                // for its trigger.
                const int most = t.framesFor (std::max<int64_t> (0, layer.getRemaining())) + 1;
                for (int n = 0; n < most && (n == 0 || ! p.startedCueInFrame) && t.failure.empty(); ++n)
                    t.frame();
                const int at = layer.getCurrentCue();
                const auto now = layer.getCuelistData();
                // One that started the cue may wait at it at once for the trigger of the cue after
                // it. Manual: "While it waits, the cue before it stays lit, also one without *In*
                // and *Hold* time".
                // One of no length passed on in the same frame. Manual: "A cue list plays its cues
                // one after another, each with its own times."
                if ((layer.getState() == layerWaitingForTrigger && ! p.startedCueInFrame) || at < 0 || at >= (int) now.cues.size()
                    || (now.cues[(size_t) at].cueId != data.cues[(size_t) waited].cueId
                        && p.passedInFrame.count (data.cues[(size_t) waited].cueId) == 0))
                    t.fail (t.nameOf (p) + ": a go on the list waiting for cue " + std::to_string (data.cues[(size_t) waited].cueId)
                            + " left it " + t.stateText (layer.getState()) + " at cue "
                            + (at >= 0 && at < (int) now.cues.size() ? std::to_string (now.cues[(size_t) at].cueId) : "none"));
            } },
            // The event handler hands a key to every layer.
            { "trigger given", 3, [] (StageSequence& t) {
                for (auto& p : t.lists)
                {
                    const bool waits = t.stateOf (p) == layerWaitingForTrigger;
                    p.mayStartTriggered = p.mayStartTriggered || waits;
                    p.fadesCut = p.fadesCut || waits;
                    t.layerOf (p).eventReceived (triggerKey);
                }
            } },
            // The cue list editor.
            { "editor row clicked", 3, [] (StageSequence& t) {
                if (! t.working.cues.empty())
                    t.rowClicked (t.pick (0, (int) t.working.cues.size() - 1));
            } },
            { "editor saved", 2, [] (StageSequence& t) { t.saveEditor(); } },
            { "editor opened", 1, [] (StageSequence& t) {
                t.openEditor (t.stored[0].cues, true);
            } },
            { "editor times changed", 3, [] (StageSequence& t) {
                t.editWorkingCopy ([&t] (auto& cues) {
                    if (cues.empty())
                        return false;
                    t.randomTimes (cues[(size_t) t.pick (0, (int) cues.size() - 1)]);
                    return true;
                });
            } },
            { "editor finish action toggled", 1, [] (StageSequence& t) {
                t.editWorkingCopy ([&t] (auto& cues) {
                    if (cues.empty())
                        return false;
                    auto& cue = cues[(size_t) t.pick (0, (int) cues.size() - 1)];
                    cue.finish = ! cue.finish;
                    return true;
                });
            } },
            { "editor trigger toggled", 1, [] (StageSequence& t) {
                t.editWorkingCopy ([&t] (auto& cues) {
                    if (cues.empty())
                        return false;
                    auto& cue = cues[(size_t) t.pick (0, (int) cues.size() - 1)];
                    cue.trigger = ! cue.trigger;
                    return true;
                });
            } },
            { "editor description typed", 1, [] (StageSequence& t) {
                t.editWorkingCopy ([] (auto&) { return true; });
            } },
            { "editor cue added after the playing cue", 1, [] (StageSequence& t) {
                t.editWorkingCopy ([&t] (auto& cues) {
                    auto cue = t.randomCue (0);
                    if (cues.size() >= (size_t) maxCues || ! cue)
                        return false;
                    const int at = std::max (0, t.indexOfPlaying (t.editor())) + 1;
                    cues.insert (cues.begin() + std::min (at, (int) cues.size()), *cue);
                    return true;
                });
            } },
            { "editor cue added before the playing cue", 1, [] (StageSequence& t) {
                t.editWorkingCopy ([&t] (auto& cues) {
                    auto cue = t.randomCue (0);
                    if (cues.size() >= (size_t) maxCues || ! cue)
                        return false;
                    cues.insert (cues.begin() + std::max (0, t.indexOfPlaying (t.editor())), *cue);
                    return true;
                });
            } },
            // One cue, several at once, or every cue (the list emptied).
            { "editor cues deleted", 3, [] (StageSequence& t) {
                t.editWorkingCopy ([&t] (auto& cues) {
                    if (cues.empty())
                        return false;
                    for (int n = t.chance (25) ? (int) cues.size() : t.pick (1, (int) cues.size()); n > 0; --n)
                    {
                        const int at = t.pick (0, (int) cues.size() - 1);
                        t.working.removedMarkers[cues[(size_t) at].marker] = cues[(size_t) at].id;
                        cues.erase (cues.begin() + at);
                    }
                    return true;
                });
            } },
            // A cue holds dimmer A or red without fade-out, the next cues leave it, and a cue
            // several cues later takes it over its fade-in.
            { "editor holds a level for a later cue", 1, [] (StageSequence& t) {
                t.editWorkingCopy ([&t] (auto& cues) {
                    if (cues.size() < 3)
                        return false;
                    const int from = t.pick (0, (int) cues.size() - 3), to = t.pick (from + 2, (int) cues.size() - 1);
                    const bool dimmer = t.chance (50);
                    auto level = dimmer ? &CueSpec::dimA : &CueSpec::red;
                    const auto times = (size_t) (dimmer ? dimmerTimes : colourTimes);
                    cues[(size_t) from].*level = t.pick (100, 255);
                    cues[(size_t) from].times[times].out = -1;
                    for (int i = from + 1; i < to; ++i)
                        cues[(size_t) i].*level = -1;
                    cues[(size_t) to].*level = t.pick (dimmer ? 0 : 1, 255);
                    cues[(size_t) to].times[times].in = t.pick (1, 6) * 250;
                    return true;
                });
            } },
            { "editor cue moved", 1, [] (StageSequence& t) {
                t.editWorkingCopy ([&t] (auto& cues) {
                    if (cues.empty())
                        return false;
                    const int from = t.pick (0, (int) cues.size() - 1);
                    auto cue = cues[(size_t) from];
                    cues.erase (cues.begin() + from);
                    cues.insert (cues.begin() + t.pick (0, (int) cues.size()), cue);
                    return true;
                });
            } },
            { "editor effects toggled", 1, [] (StageSequence& t) {
                t.editWorkingCopy ([&t] (auto&) {
                    t.working.effects = ! t.working.effects;
                    return true;
                });
                t.engine.updateLook (lookKey, t.lookContent());
                t.lookJumped = true;
            } },
            // CliPanel::executeAdd (CuelistComponent::addCueAtEnd), executeRecord (save as new).
            { "command line adds a cue", 1, [] (StageSequence& t) {
                if (auto cue = t.randomCue (0); cue && t.working.cues.size() < (size_t) maxCues)
                {
                    t.working.cues.push_back (*cue);
                    t.editorReload();
                }
            } },
            { "command line records the cue list", 1, [] (StageSequence& t) {
                t.openEditor (t.working.cues, false);
            } },
            // A look recorded from the programmer into a cue's look.
            { "programmer recorded into a cue's look", 2, [] (StageSequence& t) {
                auto& p = t.lists[(size_t) t.pick (0, 2)];
                const int i = std::max (0, t.indexOfPlaying (p));
                if (i >= (int) p.list->cues.size())
                    return;
                const int dim = t.chance (80) ? t.pick (0, 255) : -1, position = t.pick (0, 255);
                const int colour = t.chance (50) ? t.pick (1, 255) : -1;
                t.lookRecorded (p.list->cues[(size_t) i].lookId, [=] (CueSpec& cue) {
                    cue.dimA = dim;
                    cue.pan = position;
                    cue.red = colour;
                });
                t.clearProgrammer();
            } },
            { "look played", 2, [] (StageSequence& t) {
                t.engine.playLook (lookKey, false, t.lookOverride, t.chance (70) ? full : t.pick (1, full));
                t.lookPlayed[0] = true;
            } },
            { "look released", 2, [] (StageSequence& t) { t.engine.releaseLook (lookKey, false, t.lookOverride, false); } },
            { "look changed", 1, [] (StageSequence& t) {
                t.lookLevel = t.pick (0, 255);
                t.lookPanLevel = t.pick (0, 255);
                t.engine.updateLook (lookKey, t.lookContent());
                t.lookJumped = true;
            } },
            { "look below played", 1, [] (StageSequence& t) {
                t.engine.playLook (belowKey, false, false, full);
                t.lookPlayed[1] = true;
            } },
            { "look below released", 1, [] (StageSequence& t) { t.engine.releaseLook (belowKey, false, false, false); } },
            { "look long press", 1, [] (StageSequence& t) {
                t.engine.releaseLook (lookKey, false, t.lookOverride, true);
                t.look().setStopped (true);
                t.lookStoppedAtOnce[0] = true;
            } },
            { "programmer set", 2, [] (StageSequence& t) {
                const int c = t.chance (40) ? dimA : t.chance (50) ? pan : spare;
                const int v = t.pick (0, 255);
                t.programmerLevels[c] = v;
                if (c == pan)
                    t.positionSeen[pan] = { std::min (t.positionSeen[pan].first, v), std::max (t.positionSeen[pan].second, v) };
                t.programmer->setStopped (false);
                t.programmer->setChannelValue (c, v);
                t.programmerJumped = true;
            } },
            { "programmer cleared", 1, [] (StageSequence& t) { t.clearProgrammer(); } },
            // RecorderComponent::setBlindMode.
            { "programmer blind toggled", 2, [] (StageSequence& t) {
                t.programmerBlind = ! t.programmerBlind;
                t.programmer->setBlind (t.programmerBlind);
                t.programmerJumped = true;
            } },
            // The master controls and the preferences.
            { "grand master moved", 1, [] (StageSequence& t) { DmxEngine::setGrandMaster (t.chance (50) ? 255 : t.pick (0, 255)); } },
            { "speed master moved", 1, [] (StageSequence& t) { t.engine.setSpeed (t.chance (30) ? 10000 : t.pick (5, 40) * 1000); } },
            { "frame rate changed", 1, [] (StageSequence& t) {
                static const double rates[] = { 20.0, 24.0, 25.0, 30.0, 40.0 };
                DmxEngine::setFrameRate (rates[t.pick (0, 4)]);
            } },
            // The masters and the preferences changed around an edit of the playing cue.
            { "speed master moved around an edit", 2, [] (StageSequence& t) {
                static const int speeds[] = { 9000, 15000, 5000, 12500, 40000 };
                t.step ([&] { t.engine.setSpeed (t.chance (60) ? speeds[t.pick (0, 4)] : t.pick (5, 40) * 1000); }, false);
                t.framesStep (t.pick (0, 6));
                t.step ([&] { t.runOp (t.chance (50) ? "editor description typed" : "editor times changed"); }, false);
                t.framesStep (t.pick (0, 24));
                if (t.chance (50))
                    t.step ([&] { t.engine.setSpeed (10000); }, false);
            }, false, true },
            { "frame rate changed around an edit", 1, [] (StageSequence& t) {
                static const double rates[] = { 20.0, 24.0, 25.0, 30.0, 40.0 };
                t.step ([&] { DmxEngine::setFrameRate (rates[t.pick (0, 4)]); }, false);
                t.framesStep (t.pick (0, 6));
                t.step ([&] { t.runOp (t.chance (50) ? "editor description typed" : "editor times changed"); }, false);
                t.framesStep (t.pick (0, 24));
            }, false, true },
            { "play immediately toggled", 1, [] (StageSequence& t) { t.playImmediately = ! t.playImmediately; } },
            { "frames", 12, [] (StageSequence& t) { t.frames (t.pick (1, 48)); }, true },
            { "stall", 1, [] (StageSequence& t) { t.stall (t.pick (1, 40) * 50'000); } },
            { "everything let go and settled", 1, [] (StageSequence& t) {
                t.letEverythingGo();
                t.settle();
                if (t.failure.empty())
                    t.checkRest();
            } },
        };
        return table;
    }

    static int traceLevel()
    {
        const char* trace = std::getenv ("LUMETRA_TRACE_STEPS");
        return trace == nullptr ? 0 : std::max (1, std::atoi (trace));
    }

    void beginStep (bool timeOnly)
    {
        ++stepsSinceFrame;
        framesSinceStep = 0;
        for (auto& p : lists)
        {
            p.heldWhileStill.reset();
            p.stageMayChange = false;
            if (! timeOnly)
            {
                p.raiseWatched = false;
                // Checked in the frame right after the step only.
                p.stillAfterPause.reset();
            }
            if (! p.raiseWatched)
                p.watchFollowed = false;
        }
    }

    // One of the operator's actions (or time passing), with the checks after it.
    void step (const std::function<void()>& run, bool timeOnly)
    {
        const int frameAtStart = frameNumber;
        beginStep (timeOnly);
        run();
        // A step's change goes out at once, between frames, and an override's fades may start
        // from the stage it leaves. Manual: "An override cue list does the same: its cues fade
        // from where the stage stands".
        noteBelow();
        for (auto& p : lists)
        {
            p.heldWhileStill.reset();
            // The step that paused the list, or moved a paused list, leaves its stage as the
            // last frame had it.
            const bool moved = p.stateAtFrame != layerPaused || layerOf (p).getCurrentCue() != p.cueAtFrame
                            || layerOf (p).getNextCue() != p.nextAtFrame;
            if (frameNumber == frameAtStart && stepsSinceFrame == 1 && ! p.stageMayChange && stateOf (p) == layerPaused
                && moved)
                p.stillAfterPause = p.levelsAtFrame;
            checkStep (p, false);
        }
    }

    // Time passing within an operation made of several steps.
    void framesStep (int n)
    {
        step ([&] { frames (n); }, true);
    }

    void play (randomseeds::SeedTrace& trace)
    {
        setUp (trace.seed);
        for (int n = 1; n <= 300 && failure.empty(); ++n)
        {
            trace.step = n;
            const auto& op = pickOp();
            trace.lastStep = op.name;
            if (! op.timeOnly)
                stepsBeforeFrame += std::string (stepsBeforeFrame.empty() ? "" : ", ") + op.name;
            if (traceLevel() >= 1)
            {
                std::cout << trace.step << " " << op.name << " at frame " << frameNumber;
                for (auto& p : lists)
                    std::cout << ", " << p.name << " " << stateText (stateOf (p)) << " cue " << layerOf (p).getCurrentCue()
                              << (p.override ? " override" : "") << (p.onFader ? " fader" : "");
                std::cout << std::endl;
            }
            if (op.composite)
                op.run (*this);
            else
                step ([&] { op.run (*this); }, op.timeOnly);
            if (traceLevel() >= 2)
                for (auto& p : lists)
                {
                    std::cout << "  " << p.name << " ids model";
                    for (auto& c : p.list->cues)
                    {
                        std::cout << " " << c.id << "/m" << c.marker << (c.trigger ? "/T" : "") << (c.finish ? "/F" : "");
                        if (traceLevel() >= 3)
                        {
                            std::cout << "[d" << c.dimA << " r" << c.red;
                            for (auto& tm : c.times)
                                std::cout << " " << tm.in << "/" << tm.hold << "/" << tm.out;
                            std::cout << "]";
                        }
                    }
                    std::cout << " layer";
                    for (auto& c : layerOf (p).getCuelistData().cues)
                        std::cout << " " << c.cueId;
                    std::cout << " current " << p.currentId << " at " << layerOf (p).getCurrentCue() << "/" << layerOf (p).getNextCue()
                              << " @" << layerOf (p).getCueClock() / 1000 << " left " << layerOf (p).getRemaining() / 1000
                              << (p.atPosition ? " (position)" : "") << std::endl;
                }
        }
        if (failure.empty())
        {
            trace.lastStep = "everything let go and settled";
            beginStep (false);
            letEverythingGo();
            settle();
            if (failure.empty())
                checkRest();
        }
    }

    void runOp (const std::string& name)
    {
        for (auto& op : ops())
            if (name == op.name)
                op.run (*this);
    }

    const Op& pickOp()
    {
        int total = 0;
        for (auto& op : ops())
            total += op.weight;
        int r = pick (1, total);
        for (auto& op : ops())
            if ((r -= op.weight) <= 0)
                return op;
        return ops().back();
    }
};

void playSeeds (const std::vector<uint32_t>& seeds)
{
    for (const auto seed : seeds)
    {
        SCOPED_TRACE (seed);
        randomseeds::SeedTrace trace (seed);
        auto run = std::make_unique<StageSequence>();
        run->play (trace);
        EXPECT_TRUE (run->failure.empty()) << trace.where() << " (frame " << run->frameNumber << "): " << run->failure;
    }
}
} // namespace

TEST (StageSequence, layersPlayedInRandomOrderKeepTheStageRight)
{
    playSeeds (randomseeds::seeds ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24 }));
}

// Seeds that longer runs found: 1450242799, step 75, a marker an override let go of stays lit
// with nothing driving it; 2808620263, step 63, a plain list hands over to its next cue while
// the cue's intensity still holds, and the two add up past either. Before their mends:
// 2947348758, step 93, a paused list saved added the cue the save showed to the next one;
// 1260772692, step 17, a paused list's stage moved; 3196572801, step 81, an override's position
// went back to what lay below when it took it. And seeds that runs of the sequence found when it
// called the layer's methods one at a time (a time edit shortening the playing cue; a save shown
// at once before a jump that plays on; master 0 and back after a hand-over), kept as more seeds.
// Later: 1503784702, step 35, an override's cue faded back to a level a list below had left;
// 1653059389, step 90, a plain list turned into an override by its release held its levels;
// 3344281730, step 195, a pause took back a fade cut by an edit, which then added to the new one;
// 66172503, step 191, the same with a fade handed over; 1720552332, step 87, a fade stopped twice
// before a frame drifted towards its start; 4236336188, step 121, the starts of several fades of an
// override's channel moved under the levels cut from them. 1724830747, step 288: a fade without
// fade-out cut at its end came back lit at a later hand-over and added to the cue that took its
// channel. 1629782271, step 33: an override paused with 84 ms of a fade-out left went on to what
// lay 200 below in those 84 ms. 4151727886, step 283: a paused override let go and raised plain
// went out from the start it kept while paused, not from the level the stage showed. 3033093723,
// step 194: an ending list whose every cue an edit removed took a cue added later for the one it
// plays, and previous went to the cue before that. 82370007, step 97: a released override whose
// master ran out to 0 while a fade made after the release still had time went on fading out for
// good at master 0, no longer ticked. 710704185, step 7: a release made plain where the stage
// showed just what lay below kept the layer's own level there for a frame. 1365296043, step 249,
// and 2407944376, step 78: an override's channel only an effect held went on from standing still at
// once to what lay below now. 1152525453, step 300: a release made plain in its frame took a level
// without fade-out out over the release's time. 171350572, step 252: an effect alone on a plain
// list made an override moved about the plain level, and the list's end dropped it to what lay
// below. 1561698695, step 64: a paused cue an edit shortened below its played time stayed part-way
// out, and the wait of the go lit it at once. 3467244169, step 87: an edit that showed an
// override's cue at once stopped its fade of a channel where the stage showed it, while the older
// cue's fade summed with it moved on a frame, and the channel rose. 2675602288, step 209: a
// released override played again took a level without fade-out out over what was left of another
// cue's fade of its channel, which held nothing there. 3455516855, step 103: a plain list let go
// and raised as an override took what an older fade added out over the newest's last frame.
// 4135335767, step 232: the same raised on top of a look went to the look's red in what was left of
// the plain list's fade-out. 3744198498, step 205: an override let go and played again in one frame
// kept a channel an effect alone held at a start that had gone, so the next cue faded it up from
// what lay below, at once. 3500203369, step 111, and 3399336734, step 42: an override let go, made
// plain by its fader and raised again took a marker its cues no longer drive up towards what lay
// below long before; 2657247488, step 48: made so at master 0, it took the stage's mix of a marker
// it held dark. 3536466979, step 75, and 3830981247, step 238: an override let go and raised again
// at once to a higher master mixed its levels over a start kept since a list below went dark, and
// jumped up. 84087886, step 127 (also 3802539615, 1855689924): an override let go in the last frame
// of a hand-over held the fade coming in where the stage showed it, but dropped the one going out,
// its clock a frame ahead and past its end, to its start. 1014825081, step 42 (also 1383863228): a
// go after a step stopped a fade without fade-out time where it stood, and a list below stopping
// before the next frame moved the override's starts, summing that fade as back at its start.
// 2419246409, step 41 (3790199645, step 155 alike): an override going on from paused through a
// stall went out from the level the stall's ticks made towards a start what lies below had left.
// 3706736537, step 32 (2033364460, step 247 alike): an override let go and made plain in one frame
// holds, as its own, what the stage showed of it mixed over what lay below, and goes out from
// there. 2004867187, step 195 (1745036843, step 104 alike): an override the merge had left out (its
// fader at 0) came back on going out from levels a frame long before it was left out showed.
// 4068548531, step 48: a look stopped at once and played again before a frame let the stage go to
// the programmer below, which the check took for a look that never moved. 652261398, step 114: a
// paused list whose cue an edit removed kept that cue's fades, which ran out their hold a frame
// after the go brought the next cue in. 3427360997, step 158 (3961382944 alike): an override let go
// in the step that stopped its fades where they stood dropped a level without fade-out that still
// stood lit. 3293598260, step 159 (3464682187, 1455820785 alike): an override whose fader was down,
// made plain and raised, mixed its levels over a start it took from a look long gone. 2783404961,
// step 186 (218976711 alike): the check measured the layer's level against a stage the grand master
// dimmed. 2096131037, step 54 (196083685 alike): an override let go and played again between two
// frames holds what the stage showed, as one played again within its release. 3058771283, step 84:
// a cue of no time shown paused stayed lit in the frame the next cue started after the go, and went
// out a frame late. 2624565300, step 238: a position that an override's release made plain took
// back below kept what lay below then, after it had gone. 1466595790, step 198: an override played
// again within its release and let go again before a frame keeps what it held as the stage showed
// it. 56690918, step 213: an override whose fader was down, made plain and raised, took its own
// level, which the stage had not shown, for what it showed, and the stage jumped to it.
// 3128249567, step 120: a paused cue an edit shortened below its played time and a later edit
// lengthened again went out at the go, as the wait the first edit showed, and moved while waiting.
TEST (StageSequence, seedsThatLongerRunsFound)
{
    playSeeds ({ 1450242799u, 2808620263u, 2947348758u, 1260772692u, 3196572801u, 4038713143u,
                1486804328u, 173485233u, 1503784702u, 1653059389u, 3344281730u, 66172503u,
                1720552332u, 4236336188u, 1724830747u, 1629782271u, 4151727886u, 3033093723u,
                82370007u, 710704185u, 1365296043u, 2407944376u, 1152525453u, 171350572u,
                1561698695u, 3467244169u, 2675602288u, 3455516855u, 4135335767u, 3744198498u,
                3500203369u, 3399336734u, 2657247488u, 3536466979u, 3830981247u, 84087886u,
                3802539615u, 1855689924u, 1014825081u, 1383863228u, 2419246409u, 3790199645u,
                3706736537u, 2033364460u, 4068548531u, 652261398u, 3058771283u, 3427360997u,
                3961382944u, 3293598260u, 3464682187u, 1455820785u, 2783404961u, 218976711u,
                2096131037u, 196083685u, 2004867187u, 1745036843u, 2624565300u, 1466595790u,
                56690918u, 3128249567u });
}

// Seeds the runs after those found, kept apart so each test stays short under the thread checker.
// 1483240021, step 157: an override with two fades of a channel, let go and raised again at once to
// a higher master, mixed what lay below into each fade and held the channel at full. 1004680838,
// step 82 (223242507, step 96 alike): an override let go by an edit that removed its playing cue
// and raised again by its fader holds what the stage showed, as one played again within any
// release. 430267699, step 203: an override paused at the very start of a cue without fade-out and
// stepped past kept what lay below then as a level of its own, and the older cue's fade rose back
// to it after the list below had gone. 1370804249, step 206 (1084979392, 2856330655 alike): a list
// let go a frame after its fade's clock passed the end of its fade-in, while the stage still showed
// it coming in, let that fade run on up to its level before it went out. 4234056727, step 156
// (3772467291, 15935110, 3833862965 alike): an override's cue stopped part-way in by a step that
// plays on held the level it had reached over what lay below then, and the older cue's fade went
// back up to what lay below long before. 3992059690, step 151: a merge between frames moved an
// override's fade back to what lay below then, which the check did not count. 3364334730, step 146:
// an edit brought an override's playing cue above another override, and the check measured what lay
// below without overrides. 3417848918, step 40: an override let go and made plain before a frame
// took the stage's mix for an intensity its release held in a stopped fade. 1575606463, step 205: a
// pause right after a Next that played on took the cue clock a frame back into the cue before, and
// a marker without fade-out went dark before the next cue started. 3875370023, step 96: a list let
// go plain and made an override again kept the fade starts of its earlier life as an override, and
// its tilt headed for a level long gone. 3918213294, step 90: a look let go between frames moved an
// override's starts just after a Next had cut a red without fade-out, which then went out over an
// older fade's last 90 ms instead of at once. 2755598524, step 227 (2130808201, step 260, and
// 2666400377, step 40, alike): an override let go by an edit that deleted its cues and raised again
// without Override went on plain, holding a marker until it ended. 1914605888, step 26 (825449699,
// step 300 alike): a level set and cleared between two frames, seen by another list's stop, was
// frozen into an override's release, and the stage jumped at the next frame. 2521412905, step 72:
// an override gone on from paused had its fade starts taken in a merge that ticked nothing, and
// went on to what lay below in the few ms of fade-out it had left. 1489924270, step 163: an
// override let go by a release of no time and played again before that release's next frame kept
// the levels the release held for good. 1381809991, step 218: an edit that gave the playing cue's
// position a fade-out past its new hold left the level to the old fade-out of 0, and the pan
// dropped back at once. 2639670660, step 288: a paused list's fine tilt jumped when a 16-bit fade
// cut back to its start left beside it an 8-bit fade that a release made plain had put on the fine
// channel. 787087878, step 300: an override gone on from paused takes a red a look put below
// meanwhile at its fade-out's rate over the whole range, more than the check allowed. 2049799174,
// step 23: an override paused 20 ms before the end of a fade back to what lay below, while the list
// below rose far, was let go over those 20 ms and jumped to what lay below now. 3244357855, step
// 153: a list fading out with an effect, played again into a cue without it before a frame, dropped
// the effect at once, which the check counted only for an effect running at the frame. 3348207211,
// step 231: an override whose release ended in a frame from a low master was measured at the master
// it got back afterwards, not at 0.
// 1313026299, step 90: an override let go by an edit and made plain beside fades past their end
// took the stage's mix of a marker, lit by a list below that had since gone, for its own level.
// 1185239540, step 175 (1332927960, step 291 alike): an override paused over a level below that
// then went, let go and played again before a frame, kept a level its release had stopped, holding
// nothing over its start, at that gone start for good, and dropped it when the list ended.
// 169064217, step 117: an override let go and played again before a frame kept a level its release
// held for good where an older fade of the channel, cut by an edit, had run out beside it, and
// dropped it at once at the next release.
// 2335991684, step 194: an override let go and raised plain in the same frame, whose channel held a
// cue's level without fade-out beside an older fade the release stopped, sent the cue's own level
// out too over the release's time left, and let go later, the tilt went to its default in three
// frames.
// 2852063367, step 100 (544709981, step 188 alike): an override paused part-way through a fade to
// dark, let go and played again before a frame after the list below had gone, sent the marker it
// held back up to what lay below when it paused. 3958712115, step 219: an override whose cue came
// in from a list below that had since gone was let go with no time and played again before a frame,
// and went back to that gone level at once. 4207785635, step 115 (1748519767, step 285 alike): an
// edit that shortened the playing cue's fade-out while a level was going out counted the time spent
// going out against the new fade-out, and the dimmer dropped 125 to 1 in one frame.
// 2613991968, step 48: a paused override whose playing cue an edit gave times already behind it
// kept its fades at their old hold with their old fade-out of 0; the next frame took them back to
// their starts and an older cue's marker showed through. 4039783150, step 235: an override let go
// while the list below it went, then made plain, went on out to what lay below now over its
// release's time left, faster than the check allowed from its cues' times.
// 2198002144, step 54: a level a go had cut with no fade-out, let go and played again before a
// frame, was held by the release for good. 2188700564, step 271: a paused override whose playing
// cue lost a channel to an edit sent the cut fade of that channel back at once to a start kept from
// a list below that had gone, and a removed cue's marker rose. 498179074, step 203: an override's
// release made plain went on out at the release's pace on a position its cues give no time, which
// the check allowed only from those times. 935440216, step 112: a plain list raised as an override
// at part level, let go and raised plain before a frame, took the held levels the mode change had
// reset for the stage and dropped its mix to the default at once. 1937064853, step 257: an
// override's fade an edit cut part-way in and a go cut again before a frame forgot how far it had
// come, and a marker it held dark rose towards a level gone from below. 54703480, step 288: an
// override at rest raised plain kept what its mix showed in a fade a frame behind its cue's own,
// and the tilt dipped below its default. 1072420526, step 108: a release made plain kept a level
// its cue gives no fade-out but dropped what an older fade on its way back took off it, and the
// marker rose. 2030337862, step 159: an override's fade coming in kept its start while the list
// below went; a step that cut that fade took the older levels going back there in one frame.
// 3582945327, step 78: a cue without fade-out held at its time's end by a pause went at once the
// frame after the go, by the times it came in with, not by the edited times of a cue that never
// started, which the check read.
TEST (StageSequence, seedsThatLaterRunsFound)
{
    playSeeds ({ 1483240021u, 1004680838u, 223242507u, 430267699u, 1370804249u, 1084979392u,
                2856330655u, 4234056727u, 3772467291u, 15935110u, 3833862965u, 3992059690u,
                3364334730u, 3417848918u, 1575606463u, 3875370023u, 3918213294u, 2755598524u,
                2130808201u, 1914605888u, 825449699u, 2521412905u, 1489924270u, 1381809991u,
                2639670660u, 787087878u, 2666400377u, 2049799174u, 3244357855u, 3348207211u,
                1313026299u, 1185239540u, 1332927960u, 169064217u, 2335991684u, 2852063367u,
                544709981u, 3958712115u, 4207785635u, 1748519767u, 2613991968u,
                4039783150u, 2198002144u, 2188700564u, 498179074u, 935440216u, 1937064853u,
                54703480u, 1072420526u, 2030337862u, 3582945327u });
}

// Seeds found after those. 4165910887, step 215: an override whose looping cue held a 16-bit tilt at
// the level below it, let go and gone on by a go before a frame, took the pair apart, and the fine
// byte stayed lit with nothing driving it. 2172418176, step 293: a level an override's release took
// back to its start, played again from a cue without it, stood there while what lay below went, and
// the next cue faded it from there. 844718144, step 92: an override run on through a cue of no length
// as a fade came in sent the marker back to where a list below, let go since, had held it.
// 2723819363, step 297: a level of no fade-out a release held, which an edit took out of every cue,
// stayed lit for good once the list played again. 2646488282 and 2169918744 failed on the first
// tries of the mends of a release made plain following below and of a start held back by a fade
// coming in: a list played again out of its release followed a plain list hidden below it, and a
// paused list moved a 16-bit fine byte; 22668600 and 965082115 on the next: a start held back
// by a fade coming in took a fade-out begun since the last frame, or one made from it, faster than
// its own. 1708518571, step 84: an override played again out of its release mixed what it held
// over a level below that no frame had shown, and the pan jumped. 2737085780, step 201: an override
// cue cut part-way in and paused went on, after a stall, back to where the list below had stood.
// 351709434, step 72: a list raised from rest shows at once what it holds, which the check read
// against the level it last wrote before it left the merge. 2072654475, step 22: a jump that plays on
// moved its cue a frame at the speed of the click, which the check did not count. 3415217609,
// step 109: a cue a stall played in and out before any merge went back to a start the look below
// had left, faster than any cue of the list fades.
TEST (StageSequence, seedsThatTheLastRunsFound)
{
    playSeeds ({ 4165910887u, 2172418176u, 844718144u, 2723819363u, 2646488282u, 2169918744u, 22668600u,
                 965082115u, 1708518571u, 2737085780u, 351709434u, 2072654475u, 3415217609u });
}
