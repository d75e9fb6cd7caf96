// An override let go and made plain on its way out: a position its release took back to the list
// below follows that list when it goes, not the level it had when the release was made plain.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges9 : public CueListEdges
{
protected:
    MarkerEdges9() { useDimmers ({ other }); }
};
} // namespace

// The override held the pan at 62 over a list below at 60; let go, its cue edited so that it drives
// the pan no more, Override unticked and the fader thrown to 0 late in the release: made plain,
// the pan it held shows as the stage mixed it, the 60 below. The list below is let go in the same
// frame: while the plain list still goes out, the pan shows what lies below now, its default, not
// the 60 that has gone.
TEST_F (MarkerEdges9, aPositionAReleaseMadePlainTookBackBelowFollowsBelowWhenItGoes)
{
    engine.loadCuelist (lower, listOf ({ cueOf ({ { pan, 60 } }, 0, 60000, 0) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    ASSERT_EQ (out (pan), 60);
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { pan, 62 }, { other, 100 } }, 0, 60000, 1000) }));
    engine.playCuelist (upper, false, true, 65535);
    frames (4);
    ASSERT_EQ (out (pan), 62);

    // Let go: its master fades out over a second while it holds its levels.
    engine.releaseCuelist (upper, false, true);
    engine.updateCuelist (upper, listOf ({ cueOf ({ { other, 100 } }, 0, 60000, 1000) }));
    frames (30);
    ASSERT_EQ (layer->getState(), layerFadingOut);
    faderToZero (upper, false); // Override unticked meanwhile
    engine.releaseCuelist (lower, false, false);
    for (int i = 0; i < 5; ++i)
    {
        frames (1);
        ASSERT_EQ (layer->getState(), layerFadingOut) << "frame " << i;
        EXPECT_EQ (out (pan), panDefault) << "frame " << i;
    }
    frames (40);
    EXPECT_EQ (layer->getState(), layerIdle);
    EXPECT_EQ (out (pan), panDefault);
}
