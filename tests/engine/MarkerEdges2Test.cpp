// A marker an override's cues let go of goes from where the stage shows it towards what lies below,
// never first away from there, whatever steps or changes below come between two frames.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges2 : public CueListEdges
{
protected:
    static constexpr int lower = 1, upper = 2;
};
} // namespace

// A step holds the override while its cue still fades a level in that has no fade-out time (the
// cue before going out with it), and the cue after it takes the channel too. The go that plays on
// stops the level where it stands, and the list below stops before the next frame: the level
// goes out from where the stage showed it, not from where it would stand had it already gone back
// to its start.
TEST_F (MarkerEdges2, aLevelWithoutFadeOutStoppedByAGoGoesOutFromWhereTheStageShowedIt)
{
    engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 100000, 0) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    ASSERT_EQ (out (marker), 200);
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { marker, 100 } }, 500, 500, 1000),
                                                        cueOf ({ { marker, 0 } }, 1000, 1000, 0),
                                                        cueOf ({ { marker, 0 }, { other, 100 } }, 1000, 1000, 0) }));
    engine.playCuelist (upper, false, true, 65535);
    frames (40 + 20); // half a second into the second cue's fade-in, the first's going out with it
    const int standing = out (marker);
    ASSERT_GT (standing, 0);
    ASSERT_LT (standing, 200);

    layer->nextCue (false);
    ASSERT_EQ (layer->getState(), layerPaused);
    layer->go();
    // Let go twice, the list below stops at once, before the next frame.
    engine.releaseCuelist (lower, false, false);
    engine.releaseCuelist (lower, false, false);
    ASSERT_EQ (engine.getCuelistLayer (lower)->getState(), layerIdle);
    EXPECT_LE (out (marker), standing);
    expectOneWay (marker, 80, 10, "the level stopped where it stood");
    EXPECT_EQ (out (marker), 0);
}

// A list let go by its fader while its cue fades a level in, played again and stepped on before
// the next frame, stands paused where the stage showed it. The release put its cue clock back to
// the first cue; the fade it left running stands a frame ahead of the stage, past the end of its
// fade-in, and goes back that frame with the pause, not on towards where it would stand next.
TEST_F (MarkerEdges2, aListLetGoPlayedAgainAndSteppedOnStandsWhereTheStageShowedIt)
{
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { other, 100 } }, 0, 500, 1000),
                                                        cueOf ({ { marker, 200 } }, 1010, 0, 1000),
                                                        cueOf ({ { other, 50 } }, 1000, 1000, 1000) }));
    engine.playCuelist (upper, false, false, 65535);
    // Until the frame before the end of the second cue's fade-in: the fade's clock runs past it.
    frames (20);
    while (layer->getCueClock() < 500000 + 1010000)
        frames (1);
    ASSERT_EQ (layer->getCurrentCue(), 1);
    const int shown = out (marker);
    ASSERT_GT (shown, 190);
    ASSERT_LT (shown, 200);

    // Its fader thrown to 0 and raised again, then Next, all before the next frame.
    faderToZero (upper, false);
    ASSERT_EQ (layer->getState(), layerFadingOut);
    engine.playCuelist (upper, false, false, 65535);
    layer->nextCue (false);
    ASSERT_EQ (layer->getState(), layerPaused);
    frames (3);
    EXPECT_EQ (out (marker), shown);
}
