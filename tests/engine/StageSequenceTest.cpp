// The engine's layers played in seeded random order over a small rig: a cue list (plain or
// override), a look over it (plain or override), a plain look below and a programmer, driven
// through the calls the buttons, faders, editors and Stop all make. After every step and every
// frame the test checks what must hold whatever the order; a failure names its seed and step.
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/PatchLoadedFlag.h"

#include "events/HalvixEvent.h"
#include "support/RandomSeeds.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace
{
// The rig (absolute channels): two dimmers, an inverted pan, a 16-bit tilt, a red, and one
// marker dimmer per cue, which only its own cue lights.
enum : int { dimA = 0, dimB = 1, pan = 2, tilt = 3, tiltFine = 4, red = 5, firstMarker = 6, markerCount = 5 };
constexpr int rigChannels = firstMarker + markerCount;
constexpr int panDefault = 128, tiltDefault = 128;
constexpr int listKey = 1, lookKey = 2, belowKey = 3;
constexpr int full = 65535;
// Long enough for every fade of the rig to run out (fades and holds are at most 1.5 s each).
constexpr int settleFrames = 24 * 8;

struct CueSpec
{
    int id = 0;
    int marker = 0;
    int dimA = 0, pan = 0, tilt16 = 0;
    int red = -1; // -1: the cue does not drive it
    int fadeInMs = 0, holdMs = 0, fadeOutMs = 0;
    bool trigger = false;
    bool finish = false;
};

const HalvixEventKbd triggerKey (KeyStroke ('g'), true);

// TODO: faults not mended yet on the paths they name (the edit paths); the steps that meet one
// are left out while its flag is set. Clear a flag with its fix.
struct KnownFaults
{
    // A button's immediate release (a long press's stop) marks the layer stopped before its
    // defaults go out: a look's or a list's levels stay on stage.
    bool longPress = false;
    // updateCuelist follows the playing cue by its index, not its id.
    bool editByIndex = false;
    // An edit while the list waits for a trigger fades the waiting cue out.
    bool editWhileWaiting = false;
    // A time edit during a crossfade leaves the previous cue's channels half-way.
    bool editDuringCrossfade = false;
    // jumpToCue pauses the stage half-way instead of showing the cue.
    bool jump = false;
};
constexpr KnownFaults knownFaults;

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
        engine.setCategory (red, AttributeCategory::colour);
        engine.setSubcategory (red, ColourSubcategory::red);
        engine.restoreDefaultLevels();
    }

    ~StageSequence()
    {
        if (programmer != nullptr)
            engine.removeLayer (programmer.get());
        engine.unloadAll();
        setPatchLoaded (false);
    }

    DmxEngine engine { DmxEngine::StartMode::manualFrames };

    //==========================================================================
    // The model: what the operator built and set.
    std::mt19937 rng;
    std::vector<CueSpec> cues;
    int nextCueId = 1;
    bool listOverride = false, lookOverride = false, effects = false;
    int lookLevel = 200;
    std::unique_ptr<DmxEngineLayer> programmer;
    std::map<int, int> programmerLevels;

    int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
    bool chance (int percent) { return pick (1, 100) <= percent; }

    CueSpec randomCue()
    {
        std::vector<bool> used (markerCount, false);
        for (auto& c : cues)
            used[(size_t) c.marker] = true;
        CueSpec cue;
        cue.id = nextCueId++;
        // A removed cue's marker is taken last: its fades may still run.
        cue.marker = (int) (std::find (used.begin(), used.end(), false) - used.begin());
        for (int m = 0; m < markerCount; ++m)
            if (! used[(size_t) m] && removedMarkers.count (m) == 0)
            {
                cue.marker = m;
                break;
            }
        if (const auto removed = removedMarkers.find (cue.marker); removed != removedMarkers.end())
            markerGivenOnSince[cue.marker] = removed->second;
        removedMarkers.erase (cue.marker);
        cue.dimA = pick (0, 255);
        cue.pan = pick (0, 255);
        cue.tilt16 = pick (0, 65535);
        cue.red = chance (50) ? pick (1, 255) : -1;
        randomTimes (cue);
        cue.trigger = chance (20);
        return cue;
    }

    void randomTimes (CueSpec& cue)
    {
        cue.fadeInMs = pick (0, 6) * 250;
        cue.holdMs = pick (1, 6) * 250;
        cue.fadeOutMs = pick (0, 6) * 250;
    }

    CuelistData listData() const
    {
        CuelistData data;
        data.name = "Sequence";
        for (const auto& spec : cues)
        {
            CueData cue;
            cue.cueId = spec.id;
            cue.name = juce::String (spec.id);
            cue.levels.push_back ({ (uint16_t) dimA, (uint8_t) spec.dimA });
            cue.levels.push_back ({ (uint16_t) pan, (uint8_t) spec.pan });
            cue.levels.push_back ({ (uint16_t) tilt, (uint8_t) (spec.tilt16 >> 8) });
            cue.levels.push_back ({ (uint16_t) tiltFine, (uint8_t) (spec.tilt16 & 0xFF) });
            if (spec.red >= 0)
                cue.levels.push_back ({ (uint16_t) red, (uint8_t) spec.red });
            for (const auto& other : cues)
                cue.levels.push_back ({ (uint16_t) (firstMarker + other.marker), (uint8_t) (other.id == spec.id ? 200 : 0) });
            std::sort (cue.levels.begin(), cue.levels.end(), [] (auto& a, auto& b) { return a.channel < b.channel; });
            if (effects)
            {
                cue.oscillators.push_back ({ dimA, -1, waveformSine, 1000, 0, 250, 0 });
                cue.oscillators.push_back ({ pan, -1, waveformTriangle, 700, 0, 250, 0 });
            }
            CueTiming t { 0, spec.fadeInMs, spec.holdMs, spec.fadeOutMs, 0 };
            cue.timings.assign ((size_t) highestAttributeCategory + 1, t);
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
                        { (uint16_t) red, (uint8_t) (255 - lookLevel) } };
        if (effects)
            look.oscillators.push_back ({ dimB, -1, waveformSquare, 500, 0, 300, 5000 });
        return look;
    }

    DmxEngineLayer& list() const { return *engine.getCuelistLayer (listKey); }
    DmxEngineLayer& look() const { return *engine.getLookLayer (lookKey); }
    DmxEngineLayer& below() const { return *engine.getLookLayer (belowKey); }
    int listState() const { return list().getState(); }
    bool listPlays() const { return listState() != layerIdle; }
    // The index of the cue with this id in the list the layer holds, or -1.
    int indexOfPlaying() const
    {
        const int current = list().getCurrentCue();
        return current >= 0 && current < (int) cues.size() ? current : -1;
    }

    void saveList() { engine.updateCuelist (listKey, listData()); }

    // Whether an edit of the list may be tried now, while the faults above stand.
    bool editAllowed() const
    {
        const int s = listState();
        if (knownFaults.editWhileWaiting && s == layerWaitingForTrigger)
            return false;
        if (knownFaults.editDuringCrossfade && s != layerIdle)
        {
            // The cues before the playing one may still fade out: over its fade-in, or over their
            // own fade-out on a channel it does not drive.
            const auto starts = list().getCueStarts();
            const int i = list().getCurrentCue();
            int longestFadeOut = 0;
            for (auto& cue : cues)
                longestFadeOut = std::max (longestFadeOut, cue.fadeOutMs);
            if (i >= 0 && i < (int) cues.size() && i < (int) starts.size()
                && list().getCueClock() - starts[(size_t) i]
                       <= (int64_t) (std::max (cues[(size_t) i].fadeInMs, longestFadeOut) + 50) * 1000)
                return false;
        }
        return true;
    }

    void setUp (uint32_t seed)
    {
        rng.seed (seed);
        for (int i = 0, n = pick (2, 4); i < n; ++i)
            cues.push_back (randomCue());
        effects = chance (30);
        engine.loadCuelist (listKey, listData());
        engine.loadLook (lookKey, lookContent(), pick (0, 4) * 250, pick (0, 4) * 250);
        LookContent underneath;
        underneath.levels = { { (uint16_t) dimA, 90 }, { (uint16_t) dimB, 60 } };
        engine.loadLook (belowKey, underneath, 0, pick (0, 4) * 250);
        programmer = std::make_unique<DmxEngineLayer> (&engine);
        engine.addLayer (programmer.get());
        frame();
    }

    //==========================================================================
    // What is checked.
    int frameNumber = 0, framesSinceStep = 0;
    // The cue the list plays, by id, and the one before it (still fading out).
    int currentId = -1, previousId = -1;
    // Every cue the list was at in the steps since the last frame: one an edit showed at once
    // shows in the next frame, though later steps moved the list on before it.
    std::set<int> currentSinceFrame;
    // A removed cue's marker given to a new cue since the last frame, with the removed cue's id.
    std::map<int, int> markerGivenOnSince;
    std::array<int, markerCount> lastMarker {};
    // The markers of removed cues, with their ids.
    std::map<int, int> removedMarkers;
    // A paused or waiting list's levels in the last frame; invalid after any other step.
    std::optional<std::array<int, rigChannels + 1>> heldWhileStill;
    // The frame of the list's last release, while it has not played again.
    std::optional<int> releasedAt;
    std::string failure;

    void fail (const std::string& what)
    {
        if (failure.empty())
            failure = what;
    }

    int listFullLevel (int c) const
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        return list().hasChannel (c) ? list().fullLevel (c) : 0;
    }

    void followPosition()
    {
        if (! listPlays())
        {
            currentId = previousId = -1;
            return;
        }
        // A release moves the position to the first cue without starting it.
        if (listState() == layerFadingOut)
            return;
        const auto data = list().getCuelistData();
        const int current = list().getCurrentCue();
        if (current < 0 || current >= (int) data.cues.size())
            return;
        const int id = data.cues[(size_t) current].cueId;
        if (id != currentId)
        {
            previousId = currentId;
            currentId = id;
        }
        currentSinceFrame.insert (id);
    }

    // The cue of a marker; a removed cue keeps its marker until another cue takes it, so its
    // own fades (an edit showed it at once, a release lets it go) stay its own.
    int idOfMarker (int marker) const
    {
        for (auto& c : cues)
            if (c.marker == marker)
                return c.id;
        const auto removed = removedMarkers.find (marker);
        return removed != removedMarkers.end() ? removed->second : -1;
    }

    void removeCue (int index)
    {
        const auto& cue = cues[(size_t) index];
        removedMarkers[cue.marker] = cue.id;
        cues.erase (cues.begin() + index);
    }

    // After every step: nothing lights from a cue that has not started, and an ended list
    // drives nothing.
    // The layer's levels are read after frames only: between a step and the next tick they are
    // not yet what the merge will see.
    void checkStep (bool afterFrame)
    {
        // The position is read after every step: a step may start a cue (a jump that plays on)
        // that the next steps edit or release before any frame.
        followPosition();
        for (int m = 0; m < markerCount && afterFrame; ++m)
        {
            const int v = listFullLevel (firstMarker + m);
            const int id = idOfMarker (m);
            // A fade frozen by a step (a release, a hand-over) holds the level of its clock, which
            // runs one frame ahead of the stage: in the frame after a step it may show one more
            // frame of its fade-in.
            const bool rises = v > lastMarker[(size_t) m]
                            && ! (framesSinceStep == 1 && (id == previousId || currentSinceFrame.count (id) != 0))
                            && ! (framesSinceStep == 1 && markerGivenOnSince.count (m) != 0
                                  && currentSinceFrame.count (markerGivenOnSince.at (m)) != 0);
            if (v > 0 && rises && (id < 0 || id != currentId))
                fail ("the marker of cue " + std::to_string (id) + " rose from "
                      + std::to_string (lastMarker[(size_t) m]) + " to " + std::to_string (v)
                      + " while cue " + std::to_string (currentId) + " plays");
            lastMarker[(size_t) m] = v;
        }
        if (afterFrame)
        {
            currentSinceFrame.clear();
            markerGivenOnSince.clear();
        }
        if (! listPlays())
        {
            if (! list().getDrivenChannels().isEmpty())
                fail ("the idle list still drives channels");
            if (list().getFadeCount() != 0 || list().getOscillatorCount() != 0)
                fail ("the idle list keeps fades or effects");
            releasedAt.reset();
        }
        if (releasedAt && frameNumber - *releasedAt > settleFrames)
            fail ("the released list is still " + DmxEngineLayer::getStateText (listState()).toStdString()
                  + " after " + std::to_string (frameNumber - *releasedAt) + " frames");
    }

    // A paused or waiting list keeps its lit cue as it stands.
    void checkStill()
    {
        const int s = listState();
        if (s != layerPaused && s != layerWaitingForTrigger)
        {
            heldWhileStill.reset();
            return;
        }
        // The levels at the list's master as it stands: a master moved by a step starts anew.
        std::array<int, rigChannels + 1> now {};
        // A waiting list lets the cue before its lit cue finish going out: there only the lit
        // cue's own marker must stay.
        int litMarker = -1;
        for (auto& cue : cues)
            if (cue.id == currentId)
                litMarker = firstMarker + cue.marker;
        for (int c = 0; c < rigChannels; ++c)
            if (s == layerPaused || c == litMarker)
                now[(size_t) c] = list().hasChannel (c) ? list().getStaticValue (c) : -1;
        now[rigChannels] = list().getMaster();
        if (heldWhileStill && (*heldWhileStill)[rigChannels] != now[rigChannels])
            heldWhileStill.reset();
        if (heldWhileStill && *heldWhileStill != now)
            for (int c = 0; c < rigChannels; ++c)
                if ((*heldWhileStill)[(size_t) c] != now[(size_t) c])
                {
                    fail ("the " + DmxEngineLayer::getStateText (s).toStdString() + " list's channel "
                          + std::to_string (c) + " moved from " + std::to_string ((*heldWhileStill)[(size_t) c])
                          + " to " + std::to_string (now[(size_t) c]));
                    break;
                }
        heldWhileStill = now;
    }

    // An override's release goes one way to what lies below: on the channels only the list
    // drives (positions, markers), with no effect running, no level turns back.
    std::array<int, rigChannels> releaseLast {}, releaseWay {};
    bool releaseFollowed = false;

    void checkOverrideRelease()
    {
        // An edit during the release leaves the released cue's effects running (its cue is not
        // shown again), whatever the edit set: the layer's own effects count.
        if (! listOverride || listState() != layerFadingOut || effects || list().getOscillatorCount() != 0
            || framesSinceStep == 0)
        {
            releaseFollowed = false;
            return;
        }
        const auto output = engine.getOutput();
        for (int c : std::initializer_list<int> { pan, tilt, firstMarker, firstMarker + 1, firstMarker + 2, firstMarker + 3, firstMarker + 4 })
        {
            if (programmerLevels.count (c) != 0)
                continue;
            const int now = output[(size_t) c];
            if (releaseFollowed && now != releaseLast[(size_t) c])
            {
                const int way = now > releaseLast[(size_t) c] ? 1 : -1;
                if (releaseWay[(size_t) c] == -way)
                    fail ("the override's release turned channel " + std::to_string (c) + " back from "
                          + std::to_string (releaseLast[(size_t) c]) + " to " + std::to_string (now));
                releaseWay[(size_t) c] = way;
            }
            else if (! releaseFollowed)
                releaseWay[(size_t) c] = 0;
            releaseLast[(size_t) c] = now;
        }
        releaseFollowed = true;
    }

    void frame()
    {
        engine.mergeLayers();
        ++frameNumber;
        ++framesSinceStep;
        checkOverrideRelease();
        if (const char* traceSteps = std::getenv ("LUMETRA_TRACE_STEPS"); traceSteps != nullptr && *traceSteps == '2')
        {
            std::cout << "  frame " << frameNumber << " " << DmxEngineLayer::getStateText (listState())
                      << " cue " << list().getCurrentCue() << " clock " << list().getCueClock() / 1000 << " out";
            const auto output = engine.getOutput();
            for (int c = 0; c < rigChannels; ++c)
                std::cout << " " << (int) output[(size_t) c];
            std::cout << " list";
            for (int c = 0; c < rigChannels; ++c)
                std::cout << " " << listFullLevel (c);
            std::cout << std::endl;
        }
        checkStill();
        checkStep (true);
    }

    void frames (int n)
    {
        for (int i = 0; i < n && failure.empty(); ++i)
            frame();
    }

    // Once everything has been let go and its fades have run, the stage is at its defaults
    // whichever way each layer ended.
    void checkRest()
    {
        if (listPlays())
            fail ("the list still " + DmxEngineLayer::getStateText (listState()).toStdString() + " at rest");
        const auto output = engine.getOutput();
        for (int c = 0; c < rigChannels; ++c)
        {
            int expected = c == tilt ? tiltDefault : 0;
            // The inverted pan's default goes out as stored, or through its inversion once a
            // layer wrote it.
            if (c == pan && (output[(size_t) c] == panDefault || output[(size_t) c] == 255 - panDefault))
                continue;
            if (c == pan)
                expected = panDefault;
            if (output[(size_t) c] != expected)
            {
                fail ("at rest channel " + std::to_string (c) + " holds " + std::to_string (output[(size_t) c])
                      + " instead of its default " + std::to_string (expected));
                return;
            }
        }
    }

    //==========================================================================
    // The operations: what the buttons, faders, editors and Stop all do to the engine.
    void playList (int master)
    {
        engine.playCuelist (listKey, false, listOverride, master);
        releasedAt.reset();
        framesSinceStep = 0;
    }

    void releaseList()
    {
        if (! listPlays())
            return;
        engine.releaseCuelist (listKey, false, listOverride);
        framesSinceStep = 0;
        if (listPlays() && ! releasedAt)
            releasedAt = frameNumber;
    }

    // The fader's step to 0: the list at master 0 and released, which no frame splits.
    void faderToZero()
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        engine.playCuelist (listKey, false, listOverride, 0);
        releaseList();
    }

    // A button's release with immediate on (a long press's stop, Stop all): twice, so a list
    // that the first left fading out ends.
    void releaseImmediately (int lookKeyOrZero)
    {
        for (int i = 0; i < 2; ++i)
        {
            if (lookKeyOrZero != 0)
            {
                engine.releaseLook (lookKeyOrZero, false, lookKeyOrZero == lookKey && lookOverride, true);
                engine.getLookLayer (lookKeyOrZero)->setStopped (true);
            }
            else if (listPlays())
            {
                // As the button does: a list is marked stopped once it has stopped.
                releaseList();
                if (! listPlays())
                    list().setStopped (true);
            }
        }
    }

    // A click on a cue's row. While the list plays (a trigger awaited and an ending count), the
    // clicked cue shows at once in the next frame and the list waits on it, paused, unless it
    // plays on from it. (A paused list keeps its stage: checkStill holds it.)
    void jump (int index, bool keepRunning)
    {
        const int before = listState();
        const bool playing = before == layerRunning || before == layerWaitingForTrigger || before == layerFadingOutLastCue;
        list().jumpToCue ((unsigned) index, keepRunning);
        if (! playing || keepRunning)
            return;
        frame();
        if (listState() != layerPaused)
            fail ("the list jumped to without playing on is " + DmxEngineLayer::getStateText (listState()).toStdString());
        const auto& cue = cues[(size_t) index];
        for (int m = 0; m < markerCount; ++m)
        {
            const int v = listFullLevel (firstMarker + m);
            const int expected = m == cue.marker ? 200 : 0;
            if (v != expected)
                fail ("after a jump to cue " + std::to_string (cue.id) + " its list holds " + std::to_string (v)
                      + " on the marker of cue " + std::to_string (idOfMarker (m)) + " instead of "
                      + std::to_string (expected));
        }
        if (! effects && listFullLevel (dimA) != cue.dimA)
            fail ("after a jump to cue " + std::to_string (cue.id) + " its list holds dimmer A at "
                  + std::to_string (listFullLevel (dimA)) + " instead of " + std::to_string (cue.dimA));
    }

    void stopAll()
    {
        releaseImmediately (lookKey);
        releaseImmediately (belowKey);
        releaseImmediately (0);
        clearProgrammer();
        engine.restoreDefaultLevels();
    }

    void clearProgrammer()
    {
        programmerLevels.clear();
        programmer->stop();
        programmer->clear();
    }

    void letEverythingGo()
    {
        switch (pick (0, 4))
        {
            case 0: releaseList(); releaseList(); break;
            case 1: releaseList(); break;
            case 2: list().stop(); break;
            case 3: faderToZero(); break;
            default:
                if (knownFaults.longPress)
                    releaseList();
                else
                    releaseImmediately (0);
                break;
        }
        for (int key : { lookKey, belowKey })
        {
            if (chance (50) || knownFaults.longPress)
                engine.releaseLook (key, false, key == lookKey && lookOverride, false);
            else
                releaseImmediately (key);
        }
        clearProgrammer();
    }

    struct Op
    {
        const char* name;
        int weight;
        std::function<void (StageSequence&)> run;
        // Left out while a known fault stands on its path.
        bool knownFault = false;
    };

    static const std::vector<Op>& ops()
    {
        static const std::vector<Op> table {
            { "go", 8, [] (StageSequence& t) {
                if (! t.listPlays() || t.listState() == layerFadingOut)
                    t.playList (full);
                else
                    t.list().go();
                t.releasedAt.reset();
            } },
            { "release", 4, [] (StageSequence& t) { t.releaseList(); } },
            { "release twice", 2, [] (StageSequence& t) { t.releaseList(); t.releaseList(); } },
            { "stop", 2, [] (StageSequence& t) { t.list().stop(); } },
            // As the callers pause: Run/Pause and the timeline a running list, an edit's reload
            // also a waiting one; none pauses a list that is let go or ends.
            { "pause", 3, [] (StageSequence& t) {
                if (t.listState() == layerRunning || t.listState() == layerWaitingForTrigger)
                    t.list().pause();
            } },
            { "trigger given", 3, [] (StageSequence& t) { t.list().eventReceived (triggerKey); } },
            { "Stop all", 1, [] (StageSequence& t) { t.stopAll(); } },
            { "master 0 and back", 2, [] (StageSequence& t) {
                if (! t.listPlays())
                    return;
                t.playList (0);
                t.frames (t.pick (1, 30));
                t.playList (full);
            } },
            { "fader lowered to 0", 3, [] (StageSequence& t) {
                if (! t.listPlays())
                    return;
                for (int m = t.pick (0, 3); m > 0 && t.failure.empty(); --m)
                {
                    t.playList (full * m / 4);
                    t.frames (t.pick (1, 6));
                }
                t.faderToZero();
            } },
            { "fader raised", 3, [] (StageSequence& t) { t.playList (t.chance (50) ? full : t.pick (1, full)); } },
            { "times changed, saved", 3, [] (StageSequence& t) {
                if (! t.editAllowed())
                    return;
                t.randomTimes (t.cues[(size_t) t.pick (0, (int) t.cues.size() - 1)]);
                t.saveList();
            } },
            { "cue look changed, saved", 2, [] (StageSequence& t) {
                if (! t.editAllowed())
                    return;
                auto& cue = t.cues[(size_t) t.pick (0, (int) t.cues.size() - 1)];
                cue.dimA = t.pick (0, 255);
                cue.pan = t.pick (0, 255);
                t.saveList();
            } },
            { "finish action toggled, saved", 1, [] (StageSequence& t) {
                if (! t.editAllowed())
                    return;
                auto& cue = t.cues[(size_t) t.pick (0, (int) t.cues.size() - 1)];
                cue.finish = ! cue.finish;
                t.saveList();
            } },
            { "trigger toggled, saved", 1, [] (StageSequence& t) {
                if (! t.editAllowed())
                    return;
                auto& cue = t.cues[(size_t) t.pick (0, (int) t.cues.size() - 1)];
                cue.trigger = ! cue.trigger;
                t.saveList();
            } },
            { "cue added after the playing cue", 1, [] (StageSequence& t) {
                if (! t.editAllowed())
                    return;
                if (t.cues.size() >= (size_t) markerCount)
                    return;
                const int at = std::max (0, t.indexOfPlaying()) + 1;
                t.cues.insert (t.cues.begin() + std::min (at, (int) t.cues.size()), t.randomCue());
                t.saveList();
            } },
            { "cue added before the playing cue", 1, [] (StageSequence& t) {
                if (! t.editAllowed())
                    return;
                if (t.cues.size() >= (size_t) markerCount)
                    return;
                const int at = std::max (0, t.indexOfPlaying());
                t.cues.insert (t.cues.begin() + at, t.randomCue());
                t.saveList();
            }, knownFaults.editByIndex },
            { "cue removed after the playing cue", 1, [] (StageSequence& t) {
                if (! t.editAllowed())
                    return;
                const int at = std::max (0, t.indexOfPlaying()) + 1;
                if (t.cues.size() <= 1 || at >= (int) t.cues.size())
                    return;
                t.removeCue (at);
                t.saveList();
            } },
            { "cue removed before or at the playing cue", 1, [] (StageSequence& t) {
                if (! t.editAllowed())
                    return;
                if (t.cues.size() <= 1)
                    return;
                t.removeCue (t.pick (0, std::max (0, t.indexOfPlaying())));
                t.saveList();
            }, knownFaults.editByIndex },
            { "cue moved", 1, [] (StageSequence& t) {
                if (! t.editAllowed())
                    return;
                if (t.cues.size() <= 1)
                    return;
                const int from = t.pick (0, (int) t.cues.size() - 1);
                auto cue = t.cues[(size_t) from];
                t.cues.erase (t.cues.begin() + from);
                t.cues.insert (t.cues.begin() + t.pick (0, (int) t.cues.size()), cue);
                t.saveList();
            }, knownFaults.editByIndex },
            { "effects toggled", 1, [] (StageSequence& t) {
                if (! t.editAllowed())
                    return;
                t.effects = ! t.effects;
                t.saveList();
                t.engine.updateLook (lookKey, t.lookContent());
            } },
            { "override toggled", 1, [] (StageSequence& t) {
                // An element's override setting changes while it rests.
                if (! t.listPlays())
                    t.listOverride = ! t.listOverride;
                if (t.look().isStopped())
                    t.lookOverride = ! t.lookOverride;
            } },
            { "look played", 2, [] (StageSequence& t) {
                t.engine.playLook (lookKey, false, t.lookOverride, t.chance (70) ? full : t.pick (1, full));
            } },
            { "look released", 2, [] (StageSequence& t) {
                t.engine.releaseLook (lookKey, false, t.lookOverride, false);
            } },
            { "look changed", 1, [] (StageSequence& t) {
                t.lookLevel = t.pick (0, 255);
                t.engine.updateLook (lookKey, t.lookContent());
            } },
            { "look below played", 1, [] (StageSequence& t) { t.engine.playLook (belowKey, false, false, full); } },
            { "look below released", 1, [] (StageSequence& t) { t.engine.releaseLook (belowKey, false, false, false); } },
            { "look long press", 1, [] (StageSequence& t) { t.releaseImmediately (lookKey); },
              knownFaults.longPress },
            { "list long press", 1, [] (StageSequence& t) { t.releaseImmediately (0); }, knownFaults.longPress },
            { "programmer set", 2, [] (StageSequence& t) {
                const int c = t.chance (50) ? dimA : pan;
                const int v = t.pick (0, 255);
                t.programmerLevels[c] = v;
                t.programmer->setStopped (false);
                t.programmer->setChannelValue (c, v);
            } },
            { "programmer recorded into the playing cue", 1, [] (StageSequence& t) {
                if (! t.editAllowed())
                    return;
                const int i = t.indexOfPlaying();
                if (i < 0 || t.programmerLevels.empty())
                    return;
                auto& cue = t.cues[(size_t) i];
                for (auto [c, v] : t.programmerLevels)
                    (c == dimA ? cue.dimA : cue.pan) = v;
                t.saveList();
                t.clearProgrammer();
            } },
            { "programmer cleared", 1, [] (StageSequence& t) { t.clearProgrammer(); } },
            { "jump to a cue", 2, [] (StageSequence& t) {
                if (t.listPlays())
                    t.jump (t.pick (0, (int) t.cues.size() - 1), t.chance (50));
            }, knownFaults.jump },
            { "frames", 12, [] (StageSequence& t) { t.frames (t.pick (1, 48)); } },
            { "everything let go and settled", 1, [] (StageSequence& t) {
                t.letEverythingGo();
                t.frames (settleFrames);
                if (t.failure.empty())
                    t.checkRest();
            } },
        };
        return table;
    }

    void play (randomseeds::SeedTrace& trace)
    {
        setUp (trace.seed);
        for (trace.step = 1; trace.step <= 300; ++trace.step)
        {
            const auto& op = pickOp();
            trace.lastStep = op.name;
            if (std::getenv ("LUMETRA_TRACE_STEPS") != nullptr)
                std::cout << trace.step << " " << op.name << " at frame " << frameNumber << ", list "
                          << DmxEngineLayer::getStateText (listState()) << " cue " << list().getCurrentCue()
                          << (listOverride ? " override" : "") << std::endl;
            heldWhileStill.reset();
            framesSinceStep = 0;
            releaseFollowed = false;
            op.run (*this);
            if (const char* traceSteps = std::getenv ("LUMETRA_TRACE_STEPS"); traceSteps != nullptr && *traceSteps == '2')
            {
                std::cout << "  ids model";
                for (auto& c : cues)
                    std::cout << " " << c.id << "/m" << c.marker;
                std::cout << " engine";
                for (auto& c : list().getCuelistData().cues)
                    std::cout << " " << c.cueId;
                std::cout << " current " << currentId << " previous " << previousId << std::endl;
                std::cout << "  after the step: list";
                for (int c = 0; c < rigChannels; ++c)
                    std::cout << " " << listFullLevel (c);
                std::cout << std::endl;
            }
            heldWhileStill.reset();
            checkStep (false);
            if (! failure.empty())
                break;
        }
        if (failure.empty())
        {
            trace.lastStep = "everything let go and settled";
            letEverythingGo();
            frames (settleFrames);
            if (failure.empty())
                checkRest();
        }
    }

    const Op& pickOp()
    {
        int total = 0;
        for (auto& op : ops())
            if (! op.knownFault)
                total += op.weight;
        int r = pick (1, total);
        for (auto& op : ops())
            if (! op.knownFault && (r -= op.weight) <= 0)
                return op;
        return ops().back();
    }
};
} // namespace

namespace
{
void playSeeds (const std::vector<uint32_t>& seeds)
{
    for (const auto seed : seeds)
    {
        randomseeds::SeedTrace trace (seed);
        auto run = std::make_unique<StageSequence>();
        run->play (trace);
        ASSERT_TRUE (run->failure.empty()) << trace.where() << " (frame " << run->frameNumber << "): " << run->failure;
    }
}
} // namespace

TEST (StageSequence, layersPlayedInRandomOrderKeepTheStageRight)
{
    playSeeds (randomseeds::seeds ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                             // a time edit shortens the playing cue below its time played
                             4038713143u }));
}

// Seeds that longer runs found. 1486804328, step 180: a save shows the cue that fades in at once
// and the steps after it (a release, the fader raised, a jump that plays on) come before any
// frame, so the next frame starts the jumped-to cue's crossfade from the saved cue at full.
// 173485233, step 275: master 0 and back after a hand-over, where old cues summed past a cue's level.
TEST (StageSequence, seedsThatLongerRunsFound)
{
    for (const auto seed : { 1486804328u, 173485233u })
    {
        SCOPED_TRACE (seed);
        playSeeds ({ seed });
    }
}
