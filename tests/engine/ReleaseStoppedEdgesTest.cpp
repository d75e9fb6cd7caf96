// An override's release stops its fades where they stand, also one that holds nothing over its
// start: whatever comes next (a go, a raise without Override), such a level goes on out, not
// held for good as the list's own and dropped when the list ends.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class ReleaseStoppedEdges : public CueListEdges
{
protected:
    ReleaseStoppedEdges() { useDimmers ({ other }); }
};
} // namespace

// The override's second cue takes the dimmer to 121 over a list below at 121: its fade holds
// nothing over its start. Paused, the override keeps that start while the list below fades the
// dimmer out, so the stage holds 121. Let go, and played again before a frame from its first cue
// (no dimmer), the dimmer is no cue's level: it goes to what lies below over the release's time,
// not held at 121 until the list ends and dropped then. Whether the pause stood at the fade's
// hold or on its way back (to the same start), the same.
TEST_F (ReleaseStoppedEdges, aLevelHeldOverItsOwnStartGoesOutWhenTheReleaseIsPlayedAgain)
{
    for (const int holdMs : { 1, 60000 })
    {
        SCOPED_TRACE ("hold " + std::to_string (holdMs));
        auto* below = engine.loadCuelist (lower, listOf ({ cueOf ({ { dim, 121 } }, 0, 60000, 0),
                                                           cueOf ({ { dim, 0 } }, 500, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { other, 100 } }, 0, 60000, 0),
                                                           cueOf ({ { dim, 121 }, { other, 50 } }, 0, holdMs, 1250) }));
        engine.playCuelist (upper, false, true, 65535);
        frames (2);
        layer->nextCue (true);
        frames (4);
        layer->pause();
        below->nextCue (true);
        frames (30);
        ASSERT_EQ (out (dim), 121);

        engine.releaseCuelist (upper, false, true);
        ASSERT_EQ (layer->getState(), layerFadingOut);
        engine.playCuelist (upper, false, true, 65535);
        ASSERT_EQ (layer->getState(), layerRunning);
        ASSERT_EQ (layer->getCurrentCue(), 0);

        expectOneWay (dim, 80, 10, "the dimmer");
        EXPECT_EQ (out (dim), 0);
        unloadAndRestore();
    }
}

// A step leaves the override's second cue standing (the dimmer at 200, Out 0; its pan Out 500); the
// go cuts it to go out at the next frame. Paused, let go and played again before that frame (from
// the first cue, which does not drive the dimmer), the dimmer was on its way out, not a lit level
// of the cue's: it goes, and is not held by the release for good.
TEST_F (ReleaseStoppedEdges, aLevelAGoCutIsNotHeldForGoodByAReleasePlayedAgainBeforeAFrame)
{
    auto lit = cueOf ({ { dim, 200 }, { pan, 50 } }, 0, 60000, 0);
    lit.timings[(size_t) storedNumber (AttributeCategory::position)].fadeOutMs = 500;
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { other, 100 } }, 0, 60000, 500), lit,
                                                       cueOf ({ { other, 50 } }, 0, 60000, 500) }));
    engine.playCuelist (upper, false, true, 65535);
    frames (2);
    layer->nextCue (true);
    frames (4);
    ASSERT_EQ (layer->getCurrentCue(), 1);
    ASSERT_EQ (out (dim), 200);

    layer->pause();
    layer->nextCue (false);
    layer->go();
    layer->pause();
    engine.releaseCuelist (upper, false, true);
    ASSERT_EQ (layer->getState(), layerFadingOut);
    layer->go();
    ASSERT_EQ (layer->getState(), layerRunning);

    expectOneWay (dim, 40, 255, "the dimmer");
    EXPECT_EQ (layer->getCurrentCue(), 0);
    EXPECT_EQ (out (dim), 0);
}

// An override's one cue holds a 16-bit tilt at 102/215, where the list below held it as the
// override came in; that list then lets go. The cue comes round every 250 ms (In 250, no hold),
// and each time an older fade of the pair runs back to that start while newer ones still run: in
// that frame both halves stand held at their start. Let go in any frame of a round, played again
// by a go and let go again before a frame, the tilt goes back to what lies below as one 16-bit
// level, one way, and the list ends leaving its fine part to what lies below: gone on out apart
// from its coarse part, it kept a level of its own.
TEST_F (ReleaseStoppedEdges, aTiltHeldAtItsFadeStartGoesOutWholeAfterAGo)
{
    useTilt16();
    for (int roundFrame = 0; roundFrame < 10; ++roundFrame)
    {
        SCOPED_TRACE ("frame " + std::to_string (roundFrame) + " of the round");
        showDefaults();
        engine.loadCuelist (lower, listOf ({ cueOf ({ { tilt, 102 }, { tiltFine, 215 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { tilt, 102 }, { tiltFine, 215 } }, 250, 0, 1250) }));
        engine.playCuelist (upper, false, true, 65535);
        frames (2);
        engine.releaseCuelist (lower, false, false);
        frames (20 + roundFrame);
        ASSERT_EQ (out (tilt), 102);
        ASSERT_EQ (out (tiltFine), 215);

        engine.releaseCuelist (upper, false, true);
        layer->go();
        ASSERT_EQ (layer->getState(), layerRunning);
        engine.releaseCuelist (upper, false, true);
        ASSERT_EQ (layer->getState(), layerFadingOut);

        expectOneWayOf ([&] { return out (tilt) * 256 + out (tiltFine); }, 60, 256, "the tilt");
        EXPECT_EQ (layer->getState(), layerIdle);
        EXPECT_EQ (out (tilt), 128);
        EXPECT_EQ (out (tiltFine), 0);
    }
}

// The override's second cue takes pan from 60 (a list below) to 61; let go, its release stops that
// fade and the master starts down, so the stage shows pan about 60. Played again (a go, or a play
// at full) from its first cue, which does not drive pan, the level taken up at the master it had
// is 60: its fade start, nothing of the list's own. No cue drives it: it follows what lies below
// (the list below moves to 160), and the second cue, played again, fades it from there one way.
TEST_F (ReleaseStoppedEdges, aLevelTheReleaseTookBackToItsStartFollowsBelowWhenPlayedAgain)
{
    for (const bool byGo : { true, false })
    {
        SCOPED_TRACE (byGo ? "go" : "played at full");
        auto* below = engine.loadCuelist (lower, listOf ({ cueOf ({ { pan, 60 } }, 0, 60000, 0),
                                                           cueOf ({ { pan, 160 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { other, 100 } }, 0, 60000, 0),
                                                           cueOf ({ { pan, 61 }, { other, 50 } }, 1000, 60000, 1000) }));
        engine.playCuelist (upper, false, true, 65535);
        frames (2);
        layer->nextCue (true);
        frames (44);
        ASSERT_EQ (out (pan), 61);

        engine.releaseCuelist (upper, false, true);
        frames (4);
        ASSERT_EQ (layer->getState(), layerFadingOut);
        ASSERT_EQ (out (pan), 60);
        if (byGo)
            layer->go();
        else
            engine.playCuelist (upper, false, true, 65535);
        ASSERT_EQ (layer->getState(), layerRunning);
        ASSERT_EQ (layer->getCurrentCue(), 0);
        frames (2);

        below->nextCue (true);
        frames (4);
        EXPECT_EQ (out (pan), 160);

        layer->nextCue (true);
        expectOneWay (pan, 50, 4, "pan");
        EXPECT_EQ (out (pan), 61);
        unloadAndRestore();
    }
}
