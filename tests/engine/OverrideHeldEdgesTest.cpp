// Cue list fades at the edges of what they hold: an override going on from standing still while
// the stage below changed, with a merge that ticks nothing before its first frame; one played
// again out of its release after such a merge found another level below; levels a
// release holds without fade-out time when the list plays again before it ends; the playing cue's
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

// An override takes the pan to 20 over a second and is let go (two seconds of fade-out): a
// quarter of the way through its release the stage shows the pan at 47. Before the next frame, a
// layer below it takes the pan to 230 and goes again, with a merge that ticks nothing between (a
// look released at once); no frame ever shows it. The list plays again (a go): it goes on from
// what the last frame showed, one way back to its cue's 20, not from a mix over a level below
// that the stage never showed and that is gone (72 in one frame).
TEST_F (OverrideHeldEdges, anOverridePlayedAgainOutOfItsReleaseGoesOnFromTheLastFrameNotFromABelowNoFrameShowed)
{
    LookContent look;
    look.levels = { { (uint16_t) other, 80 } };
    engine.loadLook (lookKey, look, 0, 0);
    engine.playLook (lookKey, false, false, 65535);
    auto& below = addLayer();
    below.setStopped (true);
    below.setChannelValue (pan, 230);
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { pan, 20 } }, 1000, 60000, 2000) }));
    engine.playCuelist (upper, false, true, 65535);
    frames (50);
    ASSERT_EQ (out (pan), 20);

    engine.releaseCuelist (upper, false, true);
    frames (20);
    ASSERT_EQ (layer->getState(), layerFadingOut);
    const int shown = out (pan);
    ASSERT_NEAR (shown, 47, 1);

    below.setStopped (false);
    engine.releaseLook (lookKey, false, false, true);
    below.setStopped (true);
    layer->go();
    ASSERT_EQ (layer->getState(), layerRunning);

    frames (1);
    EXPECT_LE (std::abs (out (pan) - shown), 4) << "from " << shown;
    // The cue's second over the range (108 from the default), 3 in a frame of 25 ms, and one for rounding.
    expectOneWay (pan, 60, 4, "the pan");
    EXPECT_EQ (out (pan), 20);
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

// The same list, its first cue two seconds long, its second also taking the pan to 20 with a
// second of fade-out: the release has time, and its master takes the other dimmer's 200 (a level
// of no fade-out time) out with the pan over it. The list plays again before its release ends,
// from its first cue, and an edit takes that level out of the cue, so no cue of the list sets the
// dimmer any more (also as the list stood paused at the cue's row clicked, its stage as it was).
// Edited before the list plays again, the dimmer goes on out with the pan, over the release's
// time, to the look below; edited after, at once, as its cue gave it no fade-out time. It is not
// held at 200 for as long as the list plays with no cue to take it.
TEST_F (OverrideHeldEdges, aLevelOfNoFadeOutAReleaseHeldGoesOutWhenNoCueOfTheListPlayedAgainSetsIt)
{
    const auto first = cueOf ({ { dim, 100 } }, 0, 2000, 0);
    const auto secondWith = [] (std::vector<std::pair<int, int>> levels) {
        auto cue = cueOf (std::move (levels), 0, 1500, 0);
        cue.timings[(size_t) storedNumber (AttributeCategory::position)] = { 0, 0, 1500, 1000, 1 };
        return cue;
    };
    const auto edited = listOf ({ first, secondWith ({ { dim, 150 }, { pan, 20 } }) });
    struct Case
    {
        const char* what;
        std::function<void (DmxEngineLayer&)> playAgain;
        bool atOnce;
    };
    const std::vector<Case> cases {
        { "paused, its cue clicked, edited, let go, then a go", [&] (DmxEngineLayer& layer) {
              layer.pause();
              layer.jumpToCue (1, false);
              engine.updateCuelist (upper, edited);
              engine.releaseCuelist (upper, false, true);
              layer.go();
          }, false },
        { "let go, edited, then a go", [&] (DmxEngineLayer& layer) {
              engine.releaseCuelist (upper, false, true);
              engine.updateCuelist (upper, edited);
              layer.go();
          }, false },
        { "let go, edited, then the fader raised", [&] (DmxEngineLayer&) {
              engine.releaseCuelist (upper, false, true);
              engine.updateCuelist (upper, edited);
              engine.playCuelist (upper, false, true, 65535);
          }, false },
        { "let go, a go, then edited", [&] (DmxEngineLayer& layer) {
              engine.releaseCuelist (upper, false, true);
              layer.go();
              engine.updateCuelist (upper, edited);
          }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LookContent look;
        look.levels = { { (uint16_t) other, 60 } };
        engine.loadLook (lookKey, look, 0, 0);
        engine.playLook (lookKey, false, false, 65535);
        auto* layer = engine.loadCuelist (upper, listOf ({ first, secondWith ({ { dim, 150 }, { other, 200 }, { pan, 20 } }) }));
        engine.playCuelist (upper, false, true, 65535);
        frames (90); // the first cue (80 frames), the second 250 ms in
        ASSERT_EQ (layer->getCurrentCue(), 1);
        ASSERT_EQ (out (other), 200);

        c.playAgain (*layer);
        // 140 levels over the release's second: 3.5 in a frame of 25 ms, and one for rounding.
        expectOneWay (other, 48, c.atOnce ? 140 : 5, c.what);
        EXPECT_EQ (out (other), 60);
        EXPECT_EQ (layer->getState(), layerRunning);
        EXPECT_EQ (layer->getCurrentCue(), 0);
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
