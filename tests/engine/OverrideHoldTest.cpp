// An override's levels held between cue starts: a released override played again, paused or
// running, goes on from where the stage shows it.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class OverrideHold : public CueListEdges
{
protected:
    OverrideHold() { useDimmers ({ dim }); }
};
} // namespace

// An override released by its button fades its master out; a go on its timeline (or the remote's
// run) plays it again at the master it had, and what the release holds comes back from the level
// the stage shows, not at once at full, whether the list then runs or is paused before a frame.
TEST_F (OverrideHold, aReleasedOverridePlayedAgainGoesOnFromTheStage)
{
    for (const bool paused : { false, true })
    {
        SCOPED_TRACE (paused ? "paused before the next frame" : "running");
        auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 200 } }, 1000, 4000, 1000) }));
        engine.playCuelist (1, false, true, 65535);
        frames (60);
        ASSERT_EQ (out (dim), 200);
        engine.releaseCuelist (1, false, true);
        frames (10);
        ASSERT_EQ (layer->getState(), layerFadingOut);
        const int shown = out (dim);
        ASSERT_LT (shown, 190);
        ASSERT_GT (shown, 100);

        layer->go();
        if (paused)
            layer->pause();
        frames (1);
        EXPECT_NEAR (out (dim), shown, 6);
        if (! paused)
            expectOneWay (dim, 40, 6, "the cue coming in again");
        engine.unloadAll();
        engine.restoreDefaultLevels();
        frames (1);
    }
}

// A step that plays on cuts an override's crossfade: both fades of the channel go out from where
// they stand. A look played below meanwhile is where they go, as one fade going back would: the
// channel moves to it, never back to where the list took the channel and then up at once.
TEST_F (OverrideHold, fadesCutTogetherGoBackToWhatLiesBelowNow)
{
    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 200 } }, 0, 400, 1000),
                                                   cueOf ({ { dim, 100 } }, 1000, 1000, 1000),
                                                   cueOf ({ { other, 50 } }, 0, 4000, 0) }));
    engine.playCuelist (1, false, true, 65535);
    frames (26); // cue 2 a quarter into its fade-in, cue 1 going out under it
    layer->nextCue (true);
    frames (2);
    engine.loadLook (7, LookContent { { { (uint16_t) dim, 150 } }, {} }, 0, 0);
    engine.playLook (7, false, false, 65535);
    expectOneWay (dim, 80, 12, "the cut fades going back to the look below");
    EXPECT_EQ (out (dim), 150);
}
