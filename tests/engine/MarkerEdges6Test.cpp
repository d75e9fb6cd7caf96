// An override that goes on from standing still when the engine stalls before its next frame.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges6 : public CueListEdges
{
protected:
    MarkerEdges6() { useDimmers ({ dim, marker }); }
};
} // namespace

// An override takes the marker from a look at 200 down to 0 with its one cue, which then holds
// and goes back out to what lies below. Paused in the hold, the list goes on as the look is let
// go, and the engine stalls past the end of the hold before the next frame: the marker goes out
// from where the stage showed it (dark) to what lies below now (nothing), and stays dark, not up
// towards the look's 200 the stall's ticks were taking it to.
TEST_F (MarkerEdges6, anOverrideGoingOnFromStandingStillThroughAStallGoesOutToWhatLiesBelowNow)
{
    LookContent below;
    below.levels = { { (uint16_t) marker, 200 } };
    engine.loadLook (2, below, 0, 0);
    engine.playLook (2, false, false, 65535);
    frames (2);

    auto list = listOf ({ cueOf ({ { marker, 0 }, { dim, 50 } }, 0, 500, 1000) });
    list.cues[0].finishAction = 1; // the list stops after it
    auto* layer = engine.loadCuelist (1, list);
    engine.playCuelist (1, false, true, 65535);
    frames (10); // in the first cue's hold
    ASSERT_EQ (out (marker), 0);
    layer->pause();
    frames (3);
    ASSERT_EQ (out (marker), 0);

    layer->go();
    engine.releaseLook (2, false, false, false);
    stall (*layer, 600); // past the hold, into the going out
    EXPECT_EQ (out (marker), 0) << "the frame after the stall";
    EXPECT_EQ (layer->fullLevel (marker), 0) << "the list's own level after the stall";
    for (int i = 0; i < 30; ++i)
    {
        frames (1);
        EXPECT_EQ (layer->fullLevel (marker), 0) << "frame " << i << " after the stall";
    }
}
