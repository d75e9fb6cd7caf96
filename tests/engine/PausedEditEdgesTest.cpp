// A paused list whose playing cue an edit gives a time that has already passed: the cue shows its
// look, not the cue before it coming back. One whose playing cue an edit leaves without a channel:
// what stood there goes on out, never back up to a level gone from below.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class PausedEditEdges : public CueListEdges
{
protected:
    PausedEditEdges() { useDimmers ({ marker }); }

    static CuelistData twoCues (int secondInMs, int secondOutMs)
    {
        return listOf ({ cueOf ({ { dim, 200 }, { marker, 0 } }, 0, 100, 500),
                         cueOf ({ { dim, 50 }, { marker, 200 } }, secondInMs, 0, secondOutMs) });
    }
};
} // namespace

// The second cue (Out 0) paused part-way into its 1 s fade-in, the dimmer on its way from the first
// cue's 200 down to 50. An edit gives it no In and no Hold (Out 0, or No fade out): its new time has
// passed, and the paused list shows its look at full and stands there. Its fades, stopped at their
// old hold's end with their old Out 0, went back to their starts at the next frame: the dimmer rose
// to the first cue's level going out, the marker fell to 0.
TEST_F (PausedEditEdges, aPausedCueWhoseNewTimeHasPassedShowsItsLookAndStandsThere)
{
    for (const bool override : { false, true })
        for (const int newOut : { 0, -1 })
        {
            SCOPED_TRACE (std::string (override ? "override" : "plain") + ", new Out " + std::to_string (newOut));
            auto* layer = engine.loadCuelist (1, twoCues (1000, 0));
            engine.playCuelist (1, false, override, 65535);
            frames (14); // about 250 ms into the second cue's fade-in
            ASSERT_EQ (layer->getCurrentCue(), 1);
            layer->pause();
            frames (1);
            ASSERT_EQ (layer->getState(), layerPaused);
            const int dimThere = out (dim), markerThere = out (marker);
            ASSERT_GT (dimThere, 50);
            ASSERT_LT (markerThere, 200);

            auto edited = twoCues (0, newOut);
            engine.updateCuelist (1, edited);
            frames (1);
            EXPECT_EQ (out (dim), 50);
            EXPECT_EQ (out (marker), 200);
            for (int i = 0; i < 20; ++i)
            {
                frames (1);
                ASSERT_EQ (out (dim), 50) << "frame " << i;
                ASSERT_EQ (out (marker), 200) << "frame " << i;
            }
            EXPECT_EQ (layer->getState(), layerPaused);
            unloadAndRestore();
        }
}

// An override's second cue takes the marker from the first cue's 200 down to 0 over a long fade-in
// (Out 0); the list below, at 200 on the marker when that fade came in, goes to 0 meanwhile, and the
// fade coming in keeps the 200 it started from. An edit removes the first cue and the marker with
// it, so the cue that plays drops the marker from its look: the first cue's level goes on out from
// where it stands. A fader's list is paused by the edit's reload (or was paused before it): the
// cut fade went back at once to the 200 below that had gone, and the paused list held the removed
// cue's marker there for good.
TEST_F (PausedEditEdges, aMarkerTheEditDropsGoesOnOutNotBackToWhereBelowStoodWhenItCameIn)
{
    enum class Paused { not_, afterTheEdit, beforeTheEdit };
    for (const auto paused : { Paused::not_, Paused::afterTheEdit, Paused::beforeTheEdit })
    {
        SCOPED_TRACE ("case " + std::to_string ((int) paused));
        auto* below = engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 0),
                                                           cueOf ({ { marker, 0 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        auto list = listOf ({ cueOf ({ { marker, 200 } }, 750, 250, 250),
                              cueOf ({ { marker, 0 }, { dim, 176 } }, 1500, 750, 0) });
        auto* layer = engine.loadCuelist (upper, list);
        engine.playCuelist (upper, false, true, 65535);
        frames (44);
        ASSERT_EQ (layer->getCurrentCue(), 1);
        below->nextCue (true);
        frames (20);
        const int there = out (marker);
        ASSERT_GT (there, 0);
        ASSERT_LT (there, 200);

        if (paused == Paused::beforeTheEdit)
        {
            layer->pause();
            frames (1);
            ASSERT_EQ (out (marker), there);
        }
        auto edited = list;
        edited.cues.erase (edited.cues.begin());
        edited.cues[0].levels = { { (uint16_t) dim, 176 } };
        engine.updateCuelist (upper, edited);
        if (paused == Paused::afterTheEdit)
            layer->pause();
        for (int i = 0; i < 10; ++i)
        {
            frames (1);
            ASSERT_LE (out (marker), there) << "frame " << i;
        }
        if (paused != Paused::not_)
        {
            EXPECT_EQ (out (marker), there);
            layer->go();
        }
        expectOneWay (marker, 40, 10, "the marker");
        EXPECT_EQ (out (marker), 0);
        unloadAndRestore();
    }
}
