// A cue cut where the stage stands stays there. A fade's clock runs a frame ahead of the stage: a
// fade that the last frame showed still coming in, whose clock has passed the end of its fade-in
// since, stops where the stage showed it when the list lets go, steps on or is edited, and never
// goes on up. An override's cue cut part-way in stands that far between what lies below, as it
// moves, and its level; the older cue's fade goes back to what lies below now.
#include "CueListEdgesFixture.h"

#include <functional>

using namespace cuelistedges;

namespace
{
class MarkerEdges12 : public CueListEdges
{
protected:
    static constexpr int key = 1;

    MarkerEdges12() { useDimmers ({ marker }); }

    // The marker comes in over 90 ms (dimmer times), the cue holds the rest a minute; the second
    // cue leaves the marker.
    static CuelistData markerComingIn (int markerOutMs)
    {
        auto first = cueOf ({ { marker, 200 }, { pan, 40 } }, 0, 60000, 500);
        first.timings[(size_t) storedNumber (AttributeCategory::dimmer)] = { storedNumber (AttributeCategory::dimmer), 90, 0, markerOutMs, 1 };
        return listOf ({ first, cueOf ({ { pan, 60 } }, 0, 60000, 500) });
    }
};
} // namespace

// Four frames of 25 ms show the marker at 75 ms of its 90 ms fade-in, 166; the clock stands at
// 100 ms, past the fade-in, where the fade reads 196 on its way out. Let go, stepped on or shown
// anew by an edit there, the marker goes out from 166 (or, without fade-out, stays there).
TEST_F (MarkerEdges12, aFadeTheStageShowedComingInStopsWhereItShowedThoughItsClockPassedItsFadeIn)
{
    struct Case
    {
        const char* name;
        std::function<void (DmxEngine&, DmxEngineLayer&, int markerOutMs)> cut;
    };
    const Case cases[] = {
        { "released", [] (DmxEngine& e, DmxEngineLayer&, int) { e.releaseCuelist (key, false, false); } },
        { "next, playing on", [] (DmxEngine&, DmxEngineLayer& layer, int) { layer.nextCue (true); } },
        // The edit keeps the cue's times: one that gave it a fade-out would take it out over that.
        { "playing cue edited", [] (DmxEngine& e, DmxEngineLayer&, int outMs) { e.updateCuelist (key, markerComingIn (outMs)); } },
        { "every cue removed", [] (DmxEngine& e, DmxEngineLayer&, int) { e.updateCuelist (key, listOf ({})); } },
    };
    for (const int markerOutMs : { 500, -1 })
        for (const auto& c : cases)
        {
            const std::string what = std::string (c.name) + (markerOutMs < 0 ? ", no fade-out" : "");
            auto* layer = engine.loadCuelist (key, markerComingIn (markerOutMs));
            engine.playCuelist (key, false, false, 65535);
            frames (4);
            ASSERT_EQ (out (marker), 166) << what;

            c.cut (engine, *layer, markerOutMs);
            int last = out (marker);
            for (int i = 0; i < 30; ++i)
            {
                frames (1);
                EXPECT_LE (out (marker), last) << what << ": frame " << i;
                last = out (marker);
            }
            if (markerOutMs < 0 && layer->getState() != layerIdle)
                EXPECT_EQ (out (marker), 166) << what;
            unloadAndRestore();
        }
}

// An override over a list that lights the marker at 200: its first cue holds the marker dark, its
// second brings the marker in over a second with no fade-out, from what lies below (200) to 200, so
// the way up is the first cue's fade going back there. Cut a third of the way in (the marker at
// about 67), with the list below let go in the same moment: the second cue stands a third of the
// way from what lies below now (0) to its 200, and the first cue's fade goes back to that 0, not to
// the 200 that has gone; the marker does not go on up. Cut again before a frame (a go after an
// edit's cut), it stands that far still.
TEST_F (MarkerEdges12, anOverrideCueCutPartWayInStandsThatFarFromWhatLiesBelowNow)
{
    static constexpr int lower = 2;
    struct Case
    {
        const char* name;
        std::function<void (DmxEngine&, DmxEngineLayer&)> cut;
    };
    const auto overrideList = [] (int secondInMs, int secondHoldMs) {
        return listOf ({ cueOf ({ { marker, 0 } }, 0, 200, 0), cueOf ({ { marker, 200 } }, secondInMs, secondHoldMs, -1),
                         cueOf ({ { pan, 60 } }, 0, 60000, 0) });
    };
    const Case cases[] = {
        { "next, playing on", [] (DmxEngine&, DmxEngineLayer& layer) { layer.nextCue (true); } },
        { "paused, next, go", [] (DmxEngine&, DmxEngineLayer& layer) {
              layer.pause();
              layer.nextCue (false);
              layer.go();
          } },
        { "its time edited to have passed", [&] (DmxEngine& e, DmxEngineLayer&) { e.updateCuelist (key, overrideList (0, 100)); } },
        // Cut twice before a frame: the second cut finds it standing where the first left it.
        { "edited, then paused, next, go", [&] (DmxEngine& e, DmxEngineLayer& layer) {
              e.updateCuelist (key, overrideList (0, 100));
              layer.pause();
              layer.nextCue (false);
              layer.go();
          } },
    };
    for (const auto& c : cases)
    {
        engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        auto* layer = engine.loadCuelist (key, overrideList (1000, 60000));
        engine.playCuelist (key, false, true, 65535);
        frames (8 + 14); // the first cue's 200 ms, then a third of the second's fade-in
        const int cutAt = out (marker);
        ASSERT_GT (cutAt, 50) << c.name;
        ASSERT_LT (cutAt, 80) << c.name;

        c.cut (engine, *layer);
        engine.releaseCuelist (lower, false, false);
        for (int i = 0; i < 60; ++i)
        {
            frames (1);
            EXPECT_LE (out (marker), cutAt) << c.name << ": frame " << i;
        }
        EXPECT_GT (out (marker), 50) << c.name;
        unloadAndRestore();
    }
}

// An override takes the marker dark over what lies below (200): the second cue's fade, of no
// fade-out, comes in as the first cue's goes back. An edit takes the marker out of the second cue
// part-way in, and the list stands still while what lies below goes out. Played on, the older fade
// goes back to what lies below now (nothing), not to the 200 that has gone: the marker stays dark,
// also when a stall plays the time through before the first frame.
TEST_F (MarkerEdges12, anOverrideCueCutPartWayInThatStoodStillGoesBackToWhatLiesBelowNowWhenPlayedOn)
{
    static constexpr int lower = 2;
    const auto overrideList = [] (bool secondSetsMarker) {
        auto second = secondSetsMarker ? cueOf ({ { marker, 0 }, { pan, 60 } }, 1000, 60000, -1) : cueOf ({ { pan, 60 } }, 1000, 60000, -1);
        return listOf ({ cueOf ({ { marker, 0 } }, 0, 200, 0), second });
    };
    for (const int stallMs : { 0, 500 })
    {
        engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        auto* layer = engine.loadCuelist (key, overrideList (true));
        engine.playCuelist (key, false, true, 65535);
        frames (8 + 4); // the first cue's 200 ms, then 100 ms of the second's fade-in
        ASSERT_EQ (out (marker), 0);

        engine.updateCuelist (key, overrideList (false));
        layer->pause();
        engine.releaseCuelist (lower, false, false);
        frames (80);
        ASSERT_EQ (engine.getCuelistLayer (lower)->getState(), layerIdle);
        ASSERT_EQ (out (marker), 0);

        layer->go();
        for (int i = 0; i < 60; ++i)
        {
            if (i == 0 && stallMs > 0)
                stall (*layer, stallMs);
            else
                frames (1);
            EXPECT_EQ (out (marker), 0) << "stall " << stallMs << ": frame " << i;
        }
        unloadAndRestore();
    }
}
