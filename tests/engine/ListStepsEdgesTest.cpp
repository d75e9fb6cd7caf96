// Steps of a cue list at its edges: an override stepped on and paused, whose layer below lets go
// before it goes on again, all within one frame; one stepped back from a fade coming in, whose
// layer below let go while it came in; one that runs on through a cue of no time as such a fade
// ends.
#include "CueListEdgesFixture.h"

#include <functional>

using namespace cuelistedges;

namespace
{
class ListStepsEdges : public CueListEdges
{
protected:
    // The override's first two cues bring the marker to 150 and 140 over the list below's 125; the
    // fourth fades it in to 200 from where the stage stands, the two levels before going back in
    // step. Called once the list below (list 2) shows 125; fn runs as the fourth cue comes in.
    DmxEngineLayer* stepToTheFourthCueComingIn (const std::function<void()>& whileItComesIn)
    {
        auto* over = engine.loadCuelist (1, listOf ({ cueOf ({ { marker, 150 }, { other, 10 } }, 0, 60000, 1000),
                                                      cueOf ({ { marker, 140 } }, 500, 60000, 1000),
                                                      cueOf ({ { other, 20 } }, 0, 60000, -1),
                                                      cueOf ({ { marker, 200 }, { other, 30 } }, 1000, 1000, 0) }));
        engine.playCuelist (1, false, true, 65535);
        frames (4);
        EXPECT_EQ (out (marker), 150);
        for (const int frameCount : { 4, 1, 1 })
        {
            over->nextCue (true);
            frames (frameCount);
        }
        whileItComesIn();
        frames (37);
        EXPECT_EQ (over->getCurrentCue(), 3);
        EXPECT_GT (out (marker), 190);
        return over;
    }
};
} // namespace

// The override's first cue holds the marker at 0 over the list below's 200, with no fade-out.
// A step that plays on cuts that cue's fades where they stand, the list is paused, the list
// below lets go, and a step and a go play on: the cue that comes in fades from where the stage
// stands (0) to its 0, and the marker never shows what lay below before it let go.
TEST_F (ListStepsEdges, anOverrideThatStoodStillGoesOnFromWhatLiesBelowNow)
{
    auto* below = engine.loadCuelist (2, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 0) }));
    engine.playCuelist (2, false, false, 65535);
    frames (2);
    ASSERT_EQ (out (marker), 200);

    auto* over = engine.loadCuelist (1, listOf ({ cueOf ({ { marker, 0 } }, 0, 1000, 0), cueOf ({ { marker, 0 } }, 0, 1000, 0),
                                                  cueOf ({ { marker, 0 } }, 1000, 0, 0) }));
    engine.playCuelist (1, false, true, 65535);
    frames (10);
    ASSERT_EQ (out (marker), 0);

    over->nextCue (true); // the remote's step, playing on
    over->pause();        // the timeline's go on a list that runs
    engine.releaseCuelist (2, false, false);
    over->nextCue (false); // a step that waits
    over->go();
    for (int i = 0; i < 60; ++i)
    {
        engine.mergeLayers();
        ASSERT_EQ (out (marker), 0) << "frame " << i;
    }
    EXPECT_EQ (below->getState(), layerIdle);
}

// The override's first two cues bring the marker to 150 and 140 over the list below's 125; the
// fourth fades it in to 200 from where the stage stands (125), while the two levels before go back
// in step with it. The list below lets go meanwhile, and the fade coming in keeps its start. A step
// back that plays on cuts that fade (Out 0) just before its end: the levels going back go on to
// what lies below now (0) no faster than their fade-out would take the whole way, not at once in
// the frame after the cut.
TEST_F (ListStepsEdges, anOverrideSteppedBackFromAFadeComingInGoesToWhatLiesBelowNowAtItsFadeOut)
{
    engine.loadCuelist (2, listOf ({ cueOf ({ { marker, 125 } }, 0, 60000, 0) }));
    engine.playCuelist (2, false, false, 65535);
    frames (2);
    ASSERT_EQ (out (marker), 125);

    auto* over = stepToTheFourthCueComingIn ([&] { engine.releaseCuelist (2, false, false); });
    ASSERT_FALSE (HasFailure());

    over->previousCue (true);
    frames (1); // the cut without fade-out goes at once
    ASSERT_EQ (over->getCurrentCue(), 2);
    expectOneWay (marker, 60, 10, "the marker");
    EXPECT_EQ (out (marker), 0);
}

// As above, but the list below steps from 125 to 110 while the fourth cue comes in, and lets go
// at once after the step back: the levels going back set off from where they stand to 110, a short
// way, and then go on to what lies below now (0) still no faster than their fade-out would take the
// whole way, not in the little time that short way took.
TEST_F (ListStepsEdges, anOverrideSteppedBackFromAFadeComingInKeepsItsFadeOutPaceAsWhatLiesBelowMovesOn)
{
    auto* below = engine.loadCuelist (2, listOf ({ cueOf ({ { marker, 125 } }, 0, 60000, 0),
                                                   cueOf ({ { marker, 110 } }, 0, 60000, 0) }));
    engine.playCuelist (2, false, false, 65535);
    frames (2);
    ASSERT_EQ (out (marker), 125);

    auto* over = stepToTheFourthCueComingIn ([&] { below->nextCue (true); });
    ASSERT_FALSE (HasFailure());

    over->previousCue (true);
    frames (1); // the cut without fade-out goes at once
    ASSERT_EQ (over->getCurrentCue(), 2);
    frames (1);
    engine.releaseCuelist (2, false, false);
    // 255 over 1000 ms: 7 a frame of 25 ms.
    expectOneWay (marker, 80, 7, "the marker");
    EXPECT_EQ (out (marker), 0);
}

// The override's cue fades the marker in to the list below's 200 and straight out again; its
// fade-in ends between two frames. The list below lets go while it comes in, and the fade coming in
// keeps its start (200). Once in, it goes out to what lies below now (0) in step with its own
// fade-out from where that fade-out began: it does not stand at 200 for the part of a frame it
// went out in, and go faster than its fade-out to make up for it.
TEST_F (ListStepsEdges, anOverrideWhoseStartAFadeComingInHeldGoesOutInStepWithItsFadeOut)
{
    engine.loadCuelist (2, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 250) }));
    engine.playCuelist (2, false, false, 65535);
    frames (2);
    ASSERT_EQ (out (marker), 200);

    engine.loadCuelist (1, listOf ({ cueOf ({ { marker, 200 } }, 501, 0, 100), cueOf ({ { other, 50 } }, 0, 60000, 0) }));
    engine.playCuelist (1, false, true, 65535);
    frames (2);
    engine.releaseCuelist (2, false, false);
    int last = out (marker);
    for (int i = 0; i < 40 && last > 0; ++i)
    {
        engine.mergeLayers();
        const int now = out (marker);
        ASSERT_LE (now, last) << "frame " << i;
        // 200 over 100 ms: 50 a frame of 25 ms.
        EXPECT_LE (last - now, 51) << "frame " << i << ": " << last << " to " << now;
        last = now;
    }
    EXPECT_EQ (last, 0);
}

// The override's second cue brings the 16-bit tilt in over its first, which goes back in step
// with it; its fine part is the one that lay below as it came in, and the list below steps that
// fine part meanwhile. Once in, the cue holds its own tilt: the fine part, which its 16-bit fade
// writes, does not slide on its own to what lies below.
TEST_F (ListStepsEdges, anOverrideHoldingA16BitLevelKeepsItsFinePartWhenTheFineBelowMoved)
{
    useTilt16();
    showDefaults();
    auto* below = engine.loadCuelist (2, listOf ({ cueOf ({ { tilt, 100 }, { tiltFine, 116 } }, 0, 60000, 0),
                                                   cueOf ({ { tilt, 100 }, { tiltFine, 13 } }, 0, 60000, 0) }));
    engine.playCuelist (2, false, false, 65535);
    frames (2);
    ASSERT_EQ (out (tiltFine), 116);

    auto* over = engine.loadCuelist (1, listOf ({ cueOf ({ { tilt, 150 }, { tiltFine, 50 } }, 0, 60000, 1000),
                                                  cueOf ({ { tilt, 200 }, { tiltFine, 116 } }, 1000, 60000, 1000) }));
    engine.playCuelist (1, false, true, 65535);
    frames (4);
    over->nextCue (true);
    frames (10);
    below->nextCue (true);
    frames (40);
    ASSERT_EQ (out (tilt), 200);
    for (int i = 0; i < 40; ++i)
    {
        engine.mergeLayers();
        ASSERT_EQ (out (tiltFine), 116) << "frame " << i;
    }
}

// The override's first cue takes the marker from the list below's 200 to 0 over its fade-in, the
// whole of the cue's time; the list below lets go meanwhile, and the fade coming in keeps its
// start. In the frame that fade-in ends the list runs on through a cue of no time, which sends
// the levels before it back at once: back to what lies below now (0), not to the 200 that had
// gone. The marker never rises again, whatever comes after that cue.
TEST_F (ListStepsEdges, anOverrideRunOnThroughACueOfNoTimeAsItsFadeEndsGoesBackToWhatLiesBelowNow)
{
    enum After { fadesIn, leavesIt };
    const std::pair<const char*, After> cases[] = { { "before a cue that fades it in", fadesIn },
                                                    { "before a cue that leaves it", leavesIt } };
    for (const auto& [what, after] : cases)
    {
        SCOPED_TRACE (what);
        auto* below = engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        ASSERT_EQ (out (marker), 200);

        auto list = listOf ({ cueOf ({ { marker, 0 } }, 500, 0, 500), cueOf ({ { marker, 0 }, { other, 200 } }, 0, 0, 0),
                              after == fadesIn ? cueOf ({ { marker, 0 } }, 1000, 60000, 0) : cueOf ({ { other, 100 } }, 1000, 60000, 0) });
        engine.loadCuelist (upper, list);
        engine.playCuelist (upper, false, true, 65535);
        frames (4);
        engine.releaseCuelist (lower, false, false);
        frames (1);
        ASSERT_EQ (below->getState(), layerIdle);
        int last = out (marker);
        for (int i = 0; i < 60; ++i)
        {
            engine.mergeLayers();
            ASSERT_LE (out (marker), last) << "frame " << i;
            last = out (marker);
        }
        EXPECT_EQ (out (marker), 0);
        unloadAndRestore();
    }
}
