// An override let go in the step that stopped its fades where they stood.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges7 : public CueListEdges
{
protected:
    MarkerEdges7() { useDimmers ({ dim, marker }); }
};
} // namespace

// An override's second cue brings the marker up with no fade-out time while the first cue's
// dimmer goes out. A step back that plays on stops both where they stand, and the list is let go before the
// next frame: the marker is held where the stage showed it and goes out with the release, as
// the dimmer does, not back to dark at once.
TEST_F (MarkerEdges7, anOverrideLetGoAsAStepStopsItsFadesHoldsALevelWithoutFadeOutWhereItStood)
{
    auto list = listOf ({ cueOf ({ { dim, 200 }, { marker, 0 } }, 0, 100, 1000),
                          cueOf ({ { dim, 0 }, { marker, 200 } }, 1000, 750, 0) });
    auto* layer = engine.loadCuelist (1, list);
    engine.playCuelist (1, false, true, 65535);
    frames (8);
    layer->go();
    frames (10);
    const int markerShown = out (marker);
    ASSERT_GT (markerShown, 20);
    ASSERT_LT (markerShown, 200);

    layer->previousCue (true);
    layer->release();
    frames (1);
    EXPECT_GE (out (marker), markerShown - 5) << "the frame after the release";
    expectOneWay (marker, 60, 5, "the marker going out with the release");
    EXPECT_EQ (out (marker), 0);
}
