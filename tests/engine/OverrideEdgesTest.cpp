// An override at its edges: a fader's plain list that the remote's run reached while the fader
// was down, with Override ticked meanwhile, thrown to 0 again lets go the way it plays, and the
// positions it drove go back to their defaults. A cue played in and out by a stall before the
// first frame shows where the wall clock is, over a look below that came on with the list.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class OverrideEdges : public CueListEdges
{
protected:
    OverrideEdges() { useDimmers ({ dim }); }
};
} // namespace

// The remote's run plays the plain list again within its release, with its fader at 0 (its positions show at full); Override
// is ticked, and the fader thrown to 0 (by the remote, or a drag that ends at 0): the list is let go
// as the plain list it plays, so the pan fades back to its default and stays there.
TEST_F (OverrideEdges, aPlainListAtZeroLetGoAfterOverrideTickedLeavesItsPositionsAtTheirDefaults)
{
    for (const bool paused : { false, true })
    {
        SCOPED_TRACE (paused ? "paused by the remote" : "run by the remote");
        auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 200 }, { pan, 200 } }, 0, 4000, 500) }));
        engine.playCuelist (1, false, false, 65535);
        frames (2);
        faderToZero (1, false);
        frames (2);
        ASSERT_EQ (layer->getState(), layerFadingOut);
        layer->go(); // the remote's run, with the fader at 0
        frames (4);
        if (paused)
            layer->pause();
        frames (1);
        ASSERT_EQ (out (pan), 200);

        faderToZero (1, true); // Override ticked meanwhile
        frames (40);
        EXPECT_FALSE (layer->isCrossfade());
        EXPECT_EQ (out (pan), panDefault);
        EXPECT_EQ (out (dim), 0);
        engine.unloadAll();
        engine.restoreDefaultLevels();
        frames (1);
    }
}

// An override goes and, in the same step, a look below comes on at once with the dimmer at 90. A
// stall plays the first cue's dimmer (5, in over 1 s, back over 1.5 s) in and nearly all the way
// out before the first frame: that fade came in from the look's 90, where the first frame's merge
// puts its start, and is going back there. The stall's frame shows it near 90 and it ends there
// at its own pace, not dark (the start the stall's ticks used) and then fading up faster than any
// cue of the list fades.
TEST_F (OverrideEdges, aCueAStallPlaysInAndOutOverALookThatCameOnWithTheListShowsWhereTheWallClockIs)
{
    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 5 } }, 1000, 0, 1500),
                                                   cueOf ({ { pan, 60 } }, 1000, 60000, 1000) }));
    LookContent look;
    look.levels = { { (uint16_t) dim, 90 } };
    engine.loadLook (2, look, 0, 0);
    frames (1);
    ASSERT_EQ (out (dim), 0);

    engine.playCuelist (1, false, true, 65535);
    engine.playLook (2, false, false, 65535);
    stall (*layer, 2300); // the dimmer's fade-out has 150 ms left at the stall's frame
    ASSERT_EQ (layer->getCurrentCue(), 1);
    EXPECT_GT (out (dim), 75);
    expectOneWay (dim, 10, 2, "the dimmer going back to the look");
    EXPECT_EQ (out (dim), 90);
}
