// A list let go, played again and stepped on before the next frame stands where the stage showed it.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges2 : public CueListEdges
{
};
} // namespace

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
