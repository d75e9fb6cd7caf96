// An override's channel that its cues let go of while what lies below it changes: the level goes
// from where the stage shows it to what lies below now, never first back towards what lay below.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges : public CueListEdges
{
protected:
    static constexpr int lower = 1, upper = 2;

    // A plain list below that holds the marker at 200 until it is let go.
    void playLowerAt200()
    {
        engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 100000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        ASSERT_EQ (out (marker), 200);
    }

    // Lets the lower list go and runs frames until it has left the stage.
    void letLowerGo()
    {
        engine.releaseCuelist (lower, false, false);
        for (int i = 0; i < 10 && engine.getCuelistLayer (lower)->getState() != layerIdle; ++i)
            frames (1);
        ASSERT_EQ (engine.getCuelistLayer (lower)->getState(), layerIdle);
    }
};
} // namespace

// The override's first cue holds the marker where the list below holds it, and its second comes
// in on the marker; the list below lets go meanwhile. Next puts the override at a cue without the
// marker: the level the step stopped where it stood goes out from there to what lies below now
// (0) from the frame of the step on, never first a frame towards what lay below.
TEST_F (MarkerEdges, anOverrideSteppedOnGoesOutToWhatLiesBelowNowFromTheFrameOfTheStep)
{
    playLowerAt200();
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { marker, 200 } }, 0, 2000, 500),
                                                        cueOf ({ { marker, 100 } }, 1000, 1000, 500),
                                                        cueOf ({ { other, 100 } }, 0, 2000, 0) }));
    engine.playCuelist (upper, false, true, 65535);
    frames (80 + 20); // 2 s of the first cue, half a second into the second's fade-in
    ASSERT_EQ (layer->getCurrentCue(), 1);
    letLowerGo();
    const int standing = out (marker);
    ASSERT_GT (standing, 0);

    layer->nextCue (true);
    expectOneWay (marker, 40, 20, "the marker let go of");
    EXPECT_LT (out (marker), standing);
    EXPECT_EQ (out (marker), 0);
}
