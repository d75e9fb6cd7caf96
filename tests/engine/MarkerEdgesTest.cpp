// An override's channel that its cues let go of while what lies below it changes: the level goes
// from where the stage shows it to what lies below now, never first back towards what lay below.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges : public CueListEdges
{
protected:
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

// The override's cue holds the marker at 0 over what lies below, goes out by its own fade-out, and
// the list waits for the next cue's trigger from the frame in which the cue's time ends. The list
// below lets go in that same frame: the marker, which the waiting list leaves where its fade went,
// goes to what lies below in that frame, not towards what lay below a frame before.
TEST_F (MarkerEdges, anOverrideComingToAWaitFollowsWhatLiesBelowInTheFrameItStops)
{
    playLowerAt200();
    auto first = cueOf ({ { marker, 0 }, { pan, 200 } }, 250, 500, 1500);
    const int position = storedNumber (AttributeCategory::position);
    first.timings[(size_t) position] = { position, 0, 1000, 0, 1 };
    auto second = cueOf ({ { pan, 100 } }, 0, 1000, 0);
    second.triggers.push_back (keyTrigger());
    auto* layer = engine.loadCuelist (upper, listOf ({ first, second }));
    engine.playCuelist (upper, false, true, 65535);
    frames (39);
    ASSERT_EQ (layer->getState(), layerRunning);
    const int standing = out (marker);
    ASSERT_GT (standing, 0);

    // The cue's time ends in the next frame (1 s at 25 ms a frame), and the list below leaves
    // the stage in it.
    engine.releaseCuelist (lower, false, false);
    frames (1);
    ASSERT_EQ (layer->getState(), layerWaitingForTrigger);
    ASSERT_EQ (engine.getCuelistLayer (lower)->getState(), layerIdle);
    EXPECT_LE (out (marker), standing);
    frames (4);
    EXPECT_EQ (out (marker), 0);
}

// An override let go over what lies below fades its level out with its master; played again by a
// go within that release, it holds what it held as the stage showed it mixed, rounded as the stage
// rounds it, so the level does not move up in the frame of the go, whatever the master had reached.
TEST_F (MarkerEdges, anOverridePlayedAgainWithinItsReleaseHoldsTheStageAsItShowed)
{
    for (int releaseFrames = 1; releaseFrames <= 16; ++releaseFrames)
    {
        SCOPED_TRACE ("played again " + std::to_string (releaseFrames) + " frames into the release");
        playLowerAt200();
        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { marker, 0 } }, 500, 2000, 1000) }));
        engine.playCuelist (upper, false, true, 65535);
        frames (24);
        ASSERT_EQ (out (marker), 0);
        engine.releaseCuelist (upper, false, true);
        frames (releaseFrames);
        ASSERT_EQ (layer->getState(), layerFadingOut);
        const int shown = out (marker);

        layer->go();
        frames (1);
        EXPECT_LE (out (marker), shown);
        expectOneWay (marker, 10, 200, "the marker of the cue played again");
        unloadAndRestore();
    }
}

// Next on a list that plays, while its cue still fades a level in that has no fade-out time: the
// cue after it comes in as a cue that starts does, and the level stopped where it stood goes out
// over its fade-in, not at once; under an override, not first back up to what lay below.
TEST_F (MarkerEdges, aLevelWithoutFadeOutStoppedByNextGoesOutOverTheNextCuesFadeIn)
{
    for (const bool override : { false, true })
    {
        SCOPED_TRACE (override ? "override over the list below" : "plain list");
        if (override)
            playLowerAt200();
        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { marker, 100 } }, 1000, 1000, 0),
                                                            cueOf ({ { marker, 0 }, { other, 100 } }, 1000, 1000, 0) }));
        engine.playCuelist (upper, false, override, 65535);
        frames (20);
        const int standing = out (marker);
        ASSERT_GT (standing, 0);
        ASSERT_LT (standing, override ? 200 : 100);

        layer->nextCue (true);
        expectOneWay (marker, 44, 10, "the level stopped where it stood");
        EXPECT_EQ (out (marker), 0);
        unloadAndRestore();
    }
}
