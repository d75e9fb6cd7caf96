// An override let go and made plain on its way out: an intensity its cue still fades (the release
// holds that fade where it stands) keeps its own level, not the stage's mix over the list below.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges10 : public CueListEdges
{
protected:
    MarkerEdges10() { useDimmers ({ marker, other }); }
};
} // namespace

// The override's cue holds the marker dark at half master over a list below at 200: the marker
// shows 100, all of it the list below's. Let go, and before the next frame Override unticked and
// the fader raised again (or thrown to 0): the release holds the cue's fade where it stands, and
// made plain, the list holds its own dark marker, which the list below shows through as the
// highest. The list below let go at once leaves the marker dark, not lit at the 100 the stage
// showed of it when the release was made plain.
TEST_F (MarkerEdges10, anIntensityAReleaseMadePlainHoldsInAFadeKeepsItsOwnLevel)
{
    for (const bool raised : { true, false })
    {
        SCOPED_TRACE (raised ? "raised again" : "thrown to 0");
        engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { marker, 0 }, { other, 100 } }, 1000, 60000, 1000) }));
        engine.playCuelist (upper, false, true, 32768);
        frames (44);
        ASSERT_NEAR (out (marker), 100, 1);
        ASSERT_EQ (layer->fullLevel (marker), 0);

        engine.releaseCuelist (upper, false, true);
        ASSERT_EQ (layer->getState(), layerFadingOut);
        if (raised)
            engine.playCuelist (upper, false, false, 65535); // Override unticked meanwhile
        else
            faderToZero (upper, false);
        engine.releaseCuelist (lower, false, false);
        for (int i = 0; i < 3; ++i)
        {
            frames (1);
            EXPECT_EQ (layer->fullLevel (marker), 0) << "frame " << i;
            EXPECT_EQ (out (marker), 0) << "frame " << i;
        }
        unloadAndRestore();
    }
}
