// An override let go holds its levels where the stage showed them, whichever frame of a hand-over
// the release comes in.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges4 : public CueListEdges
{
};
} // namespace

// A list below holds the marker at 200; the override's first cue takes it to 0, the second takes
// it over at 0 too, the first going out as the second comes in, so the stage stays at 0. Let go in
// any frame of that hand-over (the last one too, where the first fade's clock has run past its end
// a frame ahead of the stage), the override goes from 0 back to what lies below, one way and no
// faster than its release.
TEST_F (MarkerEdges4, anOverrideLetGoWithinAHandOverGoesBackFromWhereTheStageShowedIt)
{
    for (int framesIntoHandOver = 0; framesIntoHandOver <= 6; ++framesIntoHandOver)
    {
        SCOPED_TRACE ("let go " + std::to_string (framesIntoHandOver) + " frames into the hand-over");
        engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 100000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { marker, 0 } }, 0, 100, 0),
                                                            cueOf ({ { marker, 0 } }, 100, 100000, 2000) }));
        engine.playCuelist (upper, false, true, 65535);
        frames (1);
        ASSERT_EQ (out (marker), 0);
        while (layer->getCurrentCue() == 0)
            frames (1);
        frames (framesIntoHandOver);
        ASSERT_EQ (out (marker), 0);
        engine.releaseCuelist (upper, false, true);
        // Two seconds of release over 80 frames: 2.5 a frame.
        expectOneWay (marker, 90, 4, "the marker going back to what lies below");
        EXPECT_EQ (out (marker), 200);
        unloadAndRestore();
    }
}

// The override's second cue takes the marker over at 0 with no fade-out time, the first going out
// as it comes in. Half-way, the list steps back and plays on before the next frame: the go stops
// the second cue's fade where it stood. The list below then stops, before the next frame too, and
// the override's fades move to start from nothing below: the marker stays at 0, as the stage
// showed it, not at what the first cue's fade adds alone.
TEST_F (MarkerEdges4, aLevelWithoutFadeOutAGoStoppedCountsWhereItStoodWhenWhatLiesBelowGoes)
{
    engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 100000, 0) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { marker, 0 } }, 1000, 100, 1000),
                                                        cueOf ({ { marker, 0 } }, 1000, 1000, 0) }));
    engine.playCuelist (upper, false, true, 65535);
    while (layer->getCurrentCue() == 0)
        frames (1);
    frames (20); // half-way through the hand-over
    ASSERT_EQ (out (marker), 0);

    layer->previousCue (false);
    ASSERT_EQ (layer->getState(), layerPaused);
    layer->go();
    // Let go twice, the list below stops at once, before the next frame.
    engine.releaseCuelist (lower, false, false);
    engine.releaseCuelist (lower, false, false);
    ASSERT_EQ (engine.getCuelistLayer (lower)->getState(), layerIdle);
    for (int i = 0; i < 60; ++i)
    {
        frames (1);
        ASSERT_EQ (out (marker), 0) << "frame " << i;
    }
}
