// Steps of a cue list at its edges: an override stepped on and paused, whose layer below lets go
// before it goes on again, all within one frame.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class ListStepsEdges : public CueListEdges
{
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
