// Cue lists at the edges of their life on a manual-frame engine: cues of given levels and times,
// lists of them, a key trigger, and a fixture whose pan has a default away from 0. A test adds
// the dimmers and fine channels it needs in its fixture's constructor.
#pragma once

#include "EngineFixture.h"

#include "engine/EngineLocks.h"
#include "events/HalvixEvent.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace cuelistedges
{
inline constexpr int dim = 0, other = 1, pan = 2, marker = 3;
inline constexpr int panDefault = 128;
// The fine part of pan, where a test sets it up as one.
inline constexpr int panFine = 9;
// A 16-bit tilt, where a test sets it up as one.
inline constexpr int tilt = 4, tiltFine = 5;
// Keys of a list below and of one above it.
inline constexpr int lower = 1, upper = 2;

inline CueData cueOf (std::vector<std::pair<int, int>> levels, int inMs, int holdMs, int outMs)
{
    CueData cue;
    for (auto [channel, level] : levels)
        cue.levels.push_back ({ (uint16_t) channel, (uint8_t) level });
    for (int i = 0; i < 9; ++i)
        cue.timings.push_back ({ i, inMs, holdMs, outMs, 1 });
    return cue;
}

inline CuelistData listOf (std::vector<CueData> cues)
{
    CuelistData list;
    list.name = "Edges";
    int id = 1;
    for (auto& cue : cues)
    {
        cue.cueId = id++;
        list.cues.push_back (cue);
    }
    return list;
}

// Five cues of their own levels on the dimmer; the second stops the list.
inline CuelistData endingAtTheSecondOfFive()
{
    std::vector<CueData> cues;
    for (int level : { 50, 100, 150, 200, 250 })
        cues.push_back (cueOf ({ { dim, level } }, 0, 100, 2000));
    auto list = listOf (cues);
    list.cues[1].finishAction = 1;
    return list;
}

inline SnapshotCueTrigger keyTrigger()
{
    SnapshotCueTrigger trigger;
    trigger.source = EventSource::keyboard;
    trigger.key = KeyStroke ('g');
    return trigger;
}

class CueListEdges : public EngineFixture
{
protected:
    CueListEdges()
    {
        DmxEngine::setFrameRate (40.0); // 25,000 µs a frame
        engine.setCategory (pan, AttributeCategory::position);
        engine.setSubcategory (pan, PositionSubcategory::pan);
        engine.setDefaultLevel (pan, panDefault);
        showDefaults();
    }
    ~CueListEdges() override { engine.unloadAll(); }

    // Makes the channels dimmers, then shows every channel at its default.
    void useDimmers (std::initializer_list<int> channels)
    {
        for (int channel : channels)
            engine.setCategory (channel, AttributeCategory::dimmer);
        showDefaults();
    }

    // Makes panFine the fine part of pan; the stage shows it from the next useDimmers or showDefaults.
    void usePanFine()
    {
        engine.setCategory (panFine, AttributeCategory::position);
        engine.setSubcategory (panFine, PositionSubcategory::panFine);
    }

    // Makes tilt and tiltFine a 16-bit tilt whose default is half way; the stage shows it from the
    // next useDimmers or showDefaults.
    void useTilt16()
    {
        engine.setCategory (tilt, AttributeCategory::position);
        engine.setSubcategory (tilt, PositionSubcategory::tilt);
        engine.setDefaultLevel (tilt, 128);
        engine.setCategory (tiltFine, AttributeCategory::position);
        engine.setSubcategory (tiltFine, PositionSubcategory::tiltFine);
    }

    // Every channel at its default, on the stage.
    void showDefaults()
    {
        engine.restoreDefaultLevels();
        engine.mergeLayers();
    }

    void frames (int n)
    {
        for (int i = 0; i < n; ++i)
            engine.mergeLayers();
    }

    // What a fader thrown to 0 does: its play at 0, then its release of a list that plays.
    void faderToZero (int key, bool override)
    {
        engine.playCuelist (key, false, override, 0);
        if (engine.getCuelistLayer (key)->getState() != layerIdle)
            engine.releaseCuelist (key, false, override);
    }

    // Time the engine thread skipped: the layer plays it through in one tick before the next
    // frame, whose merge is the first since.
    void stall (DmxEngineLayer& layer, int skippedMs)
    {
        auto step = DmxEngine::getLayerStep();
        step.skippedMicros = (uint64_t) skippedMs * 1000;
        {
            const ScopedRankedLock sl (getEngineLayerLock());
            layer.tick (false, step);
        }
        frames (1);
    }

    // Between the cases of a table: nothing loaded, every channel at its default.
    void unloadAndRestore()
    {
        engine.unloadAll();
        showDefaults();
    }

    // Runs frames and fails when the channel moves the other way than from..to, or further in
    // one frame than maxStep.
    void expectOneWay (int channel, int frameCount, int maxStep, const std::string& what)
    {
        expectOneWayOf ([&] { return out (channel); }, frameCount, maxStep, what);
    }

    // The same for a level read after each frame (a 16-bit pair, say).
    template <typename Level>
    void expectOneWayOf (Level&& level, int frameCount, int maxStep, const std::string& what)
    {
        int last = level();
        int way = 0;
        for (int i = 0; i < frameCount; ++i)
        {
            engine.mergeLayers();
            const int now = level();
            const int moved = now - last;
            EXPECT_LE (std::abs (moved), maxStep) << what << ": frame " << i << " moved " << last << " -> " << now;
            if (moved != 0)
            {
                const int sign = moved > 0 ? 1 : -1;
                EXPECT_TRUE (way == 0 || way == sign) << what << ": frame " << i << " turned at " << last << " -> " << now;
                way = sign;
            }
            last = now;
        }
    }
};
} // namespace cuelistedges
