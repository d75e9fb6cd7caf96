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
