// A plain list's moves between frames: where its cue clock stands, so an edit of the cue that
// plays keeps that cue's place in time.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class PlainListMoves : public CueListEdges
{
protected:
    // Two cues whose times end between frames: the list runs past its end within a frame and
    // starts again from the first cue that far into it.
    static CuelistData twoCues()
    {
        return listOf ({ cueOf ({ { dim, 200 } }, 0, 1010, 0), cueOf ({ { marker, 200 } }, 0, 995, 0) });
    }

    // Frames until the second cue lights again after the list came round to its first cue, with an
    // edit that changes nothing a few frames into that first cue, or without.
    int framesToSecondCueAfterRound (bool edit)
    {
        engine.loadCuelist (1, twoCues());
        engine.playCuelist (1, false, false, 65535);
        int frame = 0;
        bool secondSeen = false;
        for (; frame < 400 && ! (secondSeen && out (dim) == 200); ++frame)
        {
            engine.mergeLayers();
            secondSeen = secondSeen || out (marker) == 200;
        }
        frames (10);
        if (edit)
            engine.updateCuelist (1, twoCues());
        int count = 0;
        for (; count < 400 && out (marker) != 200; ++count)
            engine.mergeLayers();
        engine.unloadAll();
        engine.restoreDefaultLevels();
        frames (1);
        return count;
    }
};
} // namespace

// Manual: "The cue that plays keeps its place in time and takes its new times from there". After the
// list came round, the cue clock is as far into the first cue as its fades are: an edit of it
// that changes no time leaves the next cue to start in the frame it would have started in.
TEST_F (PlainListMoves, anEditAfterTheListCameRoundKeepsTheCueItsPlaceInTime)
{
    const int unedited = framesToSecondCueAfterRound (false);
    ASSERT_LT (unedited, 400);
    EXPECT_EQ (framesToSecondCueAfterRound (true), unedited);
}

// Manual: the cue that plays "shows its look at once, at full, for the rest of its new time". An edit
// between frames shows it as far into its time as the cue clock had run, and a pause before the
// next frame takes the cue clock back to the frame the stage shows: the look the edit showed goes
// back with it, so it stays lit until the next cue comes in, with no frame dark between them.
TEST_F (PlainListMoves, aPauseAfterAnEditKeepsTheCueLitToTheNextCue)
{
    const auto list = listOf ({ cueOf ({ { dim, 200 } }, 0, 1000, 0), cueOf ({ { marker, 200 } }, 0, 1000, 0) });
    auto* layer = engine.loadCuelist (1, list);
    engine.playCuelist (1, false, false, 65535);
    frames (8);
    engine.updateCuelist (1, list);
    layer->pause();
    frames (2);
    layer->go();
    for (int i = 0; i < 60 && out (marker) != 200; ++i)
    {
        engine.mergeLayers();
        EXPECT_TRUE (out (dim) == 200 || out (marker) == 200) << "frame " << i << " of the rest of the first cue is dark";
    }
    EXPECT_EQ (out (marker), 200);
}

// Manual: "any other channel ... shows the one that came on last". A cue without time that waits for
// the trigger of the cue after it stays lit as it started: its wait brings its list in front of
// a list played after it no more than its start did.
TEST_F (PlainListMoves, aCueWithoutTimeThatWaitsStaysBehindAListPlayedAfterIt)
{
    auto waiting = listOf ({ cueOf ({ { pan, 200 } }, 0, 0, 750), cueOf ({ { pan, 30 } }, 500, 500, 500) });
    waiting.cues[1].triggers.push_back (keyTrigger());
    auto* first = engine.loadCuelist (1, waiting);
    engine.loadCuelist (2, listOf ({ cueOf ({ { pan, 60 } }, 0, 4000, 500) }));
    engine.playCuelist (1, false, false, 65535);
    engine.playCuelist (2, false, false, 65535);
    for (int i = 0; i < 6; ++i)
    {
        engine.mergeLayers();
        EXPECT_EQ (out (pan), 60) << "frame " << i;
    }
    EXPECT_EQ (first->getState(), layerWaitingForTrigger);
}

// Manual: a released override "fades all its channels back to what lies below it"; an override
// list "that plays when you change this lets go the way it plays, and takes the change when it
// starts again". Raised again as a plain list whose cues no longer drive a channel, the level the
// release still held there goes on out over the release's time left, rather than holding until
// the list stops and going out at once then.
TEST_F (PlainListMoves, anOverrideLetGoAndRaisedAgainPlainLetsGoOfWhatItsCuesNoLongerDrive)
{
    engine.setCategory (marker, AttributeCategory::dimmer);
    engine.restoreDefaultLevels();
    engine.loadCuelist (1, listOf ({ cueOf ({ { marker, 200 } }, 0, 4000, 1000) }));
    engine.playCuelist (1, false, true, 65535);
    frames (10);
    ASSERT_EQ (out (marker), 200);
    engine.releaseCuelist (1, false, true);
    frames (8); // part of the way back
    ASSERT_LT (out (marker), 200);
    ASSERT_GT (out (marker), 0);
    engine.updateCuelist (1, listOf ({ cueOf ({ { dim, 100 } }, 0, 400, 0) }));
    engine.playCuelist (1, false, false, 65535);
    expectOneWay (marker, 60, 12, "the released level");
    EXPECT_EQ (out (marker), 0);
}
