// Cue lists whose fader was down while the stage below them changed, raised again.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges8 : public CueListEdges
{
protected:
    MarkerEdges8() { useDimmers ({ dim, marker }); }
};
} // namespace

// An override takes the marker from a look at 200 down to 0 with its cue, and its fader goes to 0
// in the cue's hold: the stage shows the look again. The look goes, Override is unticked and the
// fader raised: the list plays its cue as a plain list, the marker at 0. It does not come up
// towards the look's 200, which the list showed none of while its fader was down.
TEST_F (MarkerEdges8, anOverrideWhoseFaderWasDownRaisedAsAPlainListKeepsItsCuesLevels)
{
    LookContent below;
    below.levels = { { (uint16_t) marker, 200 } };
    engine.loadLook (2, below, 0, 0);
    engine.playLook (2, false, false, 65535);
    frames (2);

    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 50 }, { marker, 0 } }, 0, 750, 1000) }));
    engine.playCuelist (1, false, true, 65535);
    frames (5);
    ASSERT_EQ (out (marker), 0);
    engine.playCuelist (1, false, true, 0);
    frames (3);
    ASSERT_EQ (out (marker), 200) << "the fader down shows the look again";
    engine.releaseLook (2, false, false, false);
    frames (10);
    ASSERT_EQ (out (marker), 0);

    engine.playCuelist (1, false, false, 13000);
    for (int i = 0; i < 30; ++i)
    {
        frames (1);
        EXPECT_EQ (layer->fullLevel (marker), 0) << "frame " << i << " after the raise";
        EXPECT_EQ (out (marker), 0) << "frame " << i << " after the raise";
    }
}

// An override takes the pan from its default 128 towards 65 with its cue's fade-in, and its fader
// goes to 0 late in the fade-in: the stage shows the default again. Override is unticked and the
// fader raised: the pan goes on from 128 towards 65 over the fade-in left, not at once from the
// level the list reached while its fader was up, which the stage no longer shows.
TEST_F (MarkerEdges8, anOverrideWhoseFaderWasDownRaisedAsAPlainListGoesOnFromTheStage)
{
    engine.loadCuelist (1, listOf ({ cueOf ({ { pan, 65 } }, 1000, 1000, 1000) }));
    engine.playCuelist (1, false, true, 65535);
    frames (30);
    ASSERT_LT (out (pan), 100);
    engine.playCuelist (1, false, true, 0);
    frames (3);
    ASSERT_EQ (out (pan), panDefault) << "the fader down shows the default again";

    engine.playCuelist (1, false, false, 32768);
    expectOneWay (pan, 20, 10, "the pan after the raise");
    EXPECT_EQ (out (pan), 65);
}
