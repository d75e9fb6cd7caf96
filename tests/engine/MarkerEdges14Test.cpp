// An override let go with no time and played again before a frame: a channel whose fade came in
// from a list below that has gone since starts again from what lies below now, not from that list.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges14 : public CueListEdges
{
protected:
    MarkerEdges14() { useDimmers ({ marker }); }
};
} // namespace

// The override's cue takes the marker from the list below (200) to 0 over a long fade-in; the list
// below goes meanwhile, and the fade coming in keeps the 200 it started from. Let go with no
// fade-out time and played again from its first cue before the next frame, the cue fades the
// marker from where the stage stands, down to 0: it never shows the 200 that has gone.
TEST_F (MarkerEdges14, anOverrideLetGoWithNoTimeAndPlayedAgainStartsFromBelowNowNotFromAListGone)
{
    engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 0) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    ASSERT_EQ (out (marker), 200);
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { marker, 0 } }, 1250, 750, 0) }));
    engine.playCuelist (upper, false, true, 65535);
    frames (10);
    engine.releaseCuelist (lower, false, false);
    frames (20);
    ASSERT_EQ (layer->getState(), layerRunning);
    const int before = out (marker);
    ASSERT_GT (before, 0);
    ASSERT_LT (before, 200);

    engine.releaseCuelist (upper, false, true);
    ASSERT_EQ (layer->getState(), layerFadingOut);
    layer->go();
    for (int i = 0; i < 60; ++i)
    {
        frames (1);
        EXPECT_LE (out (marker), before) << "frame " << i;
    }
    EXPECT_EQ (out (marker), 0);
}
