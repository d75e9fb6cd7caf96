// A paused list whose playing cue an edit gives a time that has already passed: the cue shows its
// look, not the cue before it coming back.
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
