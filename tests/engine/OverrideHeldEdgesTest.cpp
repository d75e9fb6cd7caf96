// Cue list fades at the edges of what they hold: an override going on from standing still while
// the stage below changed, with a merge that ticks nothing before its first frame; levels a
// release of no time holds when the list plays again before its next frame; the playing cue's
// level whose fade-out an edit changed once its new hold has passed.
#include "CueListEdgesFixture.h"

#include <functional>

using namespace cuelistedges;

namespace
{
class OverrideHeldEdges : public CueListEdges
{
protected:
    OverrideHeldEdges() { useDimmers ({ dim, other }); }

    static constexpr int lookKey = 3, aside = 4;
};
} // namespace

// A plain list holds the pan at 200; an override over it takes the pan to 20 at once and fades it
// back over a second. Paused with 50 ms of that fade-out left, the list below let go (no fade-out:
// the pan drops to its default in its next frame), then a go, and a merge that ticks nothing
// before the next frame (a look released at once, another override's fader thrown to 0). The
// list went on from standing still over a stage that moved: the pan goes on to what lies below
// no faster than its fade-out would take the whole range, whichever merge came first.
TEST_F (OverrideHeldEdges, goingOnFromStillTakesBelowAtItsFadeOutThoughAMergeWithoutTickCameFirst)
{
    const std::vector<std::pair<const char*, std::function<void()>>> mergesWithoutTick {
        { "a look released at once", [this] { engine.releaseLook (lookKey, false, false, true); } },
        { "another override's fader thrown to 0", [this] { faderToZero (aside, true); } },
    };
    for (const auto& [what, mergeWithoutTick] : mergesWithoutTick)
    {
        SCOPED_TRACE (what);
        LookContent look;
        look.levels = { { (uint16_t) other, 80 } };
        engine.loadLook (lookKey, look, 0, 0);
        engine.playLook (lookKey, false, false, 65535);
        engine.loadCuelist (aside, listOf ({ cueOf ({ { other, 120 } }, 0, 60000, 0) }));
        engine.playCuelist (aside, false, true, 65535);
        engine.loadCuelist (lower, listOf ({ cueOf ({ { pan, 200 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        ASSERT_EQ (out (pan), 200);

        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { pan, 20 } }, 0, 500, 1000),
                                                           cueOf ({ { dim, 100 } }, 0, 60000, 0) }));
        engine.playCuelist (upper, false, true, 65535);
        frames (59); // 1,450 ms into the list: the pan's fade-out has 50 ms left
        ASSERT_GT (out (pan), 180);
        layer->pause();
        engine.releaseCuelist (lower, false, false);
        layer->go();
        mergeWithoutTick();

        // 1,000 ms over the whole range: 7 levels in a frame of 25 ms, and one for rounding.
        expectOneWay (pan, 20, 8, what);
        EXPECT_EQ (out (pan), panDefault);
        unloadAndRestore();
    }
}

// A look holds the other dimmer at 60; an override's second cue takes it to 200, with no fade-out
// time (as every time of the list). The list is let go while that cue plays: its release has no
// time, so its master takes the cue out at its next frame. Played again before that frame (a go,
// the fader raised, or a go after an edit that removed the cue), from its first cue, which does
// not drive the dimmer: the level the release held goes at once, as it would with a frame
// between, and the dimmer shows the look below, not 200 for as long as the list plays.
TEST_F (OverrideHeldEdges, aLevelAReleaseOfNoTimeHeldGoesWhenTheListPlaysAgainBeforeItsFrame)
{
    const auto first = cueOf ({ { dim, 100 } }, 0, 400, 0);
    const auto second = cueOf ({ { dim, 150 }, { other, 200 } }, 0, 1500, 0);
    const std::vector<std::pair<const char*, std::function<void (DmxEngineLayer&)>>> playedAgain {
        { "let go, then a go", [this] (DmxEngineLayer& layer) {
              engine.releaseCuelist (upper, false, true);
              layer.go();
          } },
        { "let go, then the fader raised", [this] (DmxEngineLayer&) {
              engine.releaseCuelist (upper, false, true);
              engine.playCuelist (upper, false, true, 65535);
          } },
        { "its cue removed by an edit, then a go", [this, first] (DmxEngineLayer& layer) {
              engine.updateCuelist (upper, listOf ({ first }));
              layer.go();
          } },
    };
    for (const auto& [what, playAgain] : playedAgain)
    {
        SCOPED_TRACE (what);
        LookContent look;
        look.levels = { { (uint16_t) other, 60 } };
        engine.loadLook (lookKey, look, 0, 0);
        engine.playLook (lookKey, false, false, 65535);
        auto* layer = engine.loadCuelist (upper, listOf ({ first, second }));
        engine.playCuelist (upper, false, true, 65535);
        frames (26); // the first cue (16 frames), the second 250 ms in
        ASSERT_EQ (layer->getCurrentCue(), 1);
        ASSERT_EQ (out (other), 200);

        playAgain (*layer);
        for (int i = 0; i < 12; ++i)
        {
            frames (1);
            ASSERT_EQ (layer->getState(), layerRunning) << "frame " << i;
            ASSERT_EQ (layer->getCurrentCue(), 0) << "frame " << i;
            EXPECT_EQ (out (other), 60) << "frame " << i;
            EXPECT_EQ (out (dim), 100) << "frame " << i;
        }
        unloadAndRestore();
    }
}

// A plain list's cue holds the pan at 60 for a second with no fade-out time, its dimmer for two.
// 700 ms in, an edit gives the pan 500 ms of hold and a fade-out of 750 ms (or No fade out): the
// cue takes its new times from where it is. Past its new hold, the pan goes out from where it
// stands over its new fade-out (or keeps its level), not at once at the end of its old hold.
TEST_F (OverrideHeldEdges, anEditedFadeOutOfThePlayingCueTakesALevelPastItsNewHoldOut)
{
    const auto cueWithPanTimes = [] (int holdMs, int outMs) {
        auto cue = cueOf ({ { dim, 100 }, { pan, 60 } }, 0, 2000, 0);
        cue.timings[(size_t) storedNumber (AttributeCategory::position)] = { 0, 0, holdMs, outMs, 1 };
        return cue;
    };
    struct Case
    {
        const char* what;
        bool paused;
        int newOutMs;
    };
    for (const auto& c : { Case { "playing, a fade-out of 750 ms", false, 750 },
                           Case { "paused, a fade-out of 750 ms", true, 750 },
                           Case { "playing, No fade out", false, -1 } })
    {
        SCOPED_TRACE (c.what);
        auto* layer = engine.loadCuelist (lower, listOf ({ cueWithPanTimes (1000, 0), cueOf ({ { dim, 50 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (29); // 700 ms into the cue
        ASSERT_EQ (out (pan), 60);
        if (c.paused)
            layer->pause();
        engine.updateCuelist (lower, listOf ({ cueWithPanTimes (500, c.newOutMs), cueOf ({ { dim, 50 } }, 0, 60000, 0) }));
        if (c.paused)
            layer->go();

        if (c.newOutMs < 0)
        {
            for (int i = 0; i < 40; ++i)
            {
                frames (1);
                EXPECT_EQ (out (pan), 60) << "frame " << i;
            }
        }
        else
        {
            // 68 levels over 750 ms: 2.3 in a frame of 25 ms, and one for rounding.
            expectOneWay (pan, 40, 4, c.what);
            EXPECT_EQ (out (pan), panDefault);
        }
        EXPECT_EQ (layer->getCurrentCue(), 0);
        unloadAndRestore();
    }
}
