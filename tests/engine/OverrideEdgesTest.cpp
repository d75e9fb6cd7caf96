// An override at its edges: a fader's plain list that the remote's run reached while the fader
// was down, with Override ticked meanwhile, thrown to 0 again lets go the way it plays, and the
// positions it drove go back to their defaults.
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
