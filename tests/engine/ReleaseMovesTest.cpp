// An override's release and what plays on after it: a level the release held on its way out,
// taken back by a go, goes on out, and does not stay until the list stops to drop at once.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class ReleaseMoves : public CueListEdges
{
protected:
    ReleaseMoves() { useDimmers ({ dim, marker }); }
};
} // namespace

// Cue B's marker goes out over its long fade-out as cue A comes in again; the list is let go
// meanwhile, cue A given the finish action, and the list plays again from cue A, which does not
// drive the marker: by a go, or by its fader raised with Override unticked. The marker goes on
// out, one way and never at once, though the finish action ends the list, with or without frames
// between the release and the play.
TEST_F (ReleaseMoves, aLevelGoingOutThatAReleaseHeldGoesOnOutWhenTheListPlaysAgain)
{
    for (const bool raisedPlain : { false, true })
        for (const int framesLetGo : { 0, 4 })
        {
            SCOPED_TRACE (std::string (raisedPlain ? "raised plain" : "a go") + ", frames between the release and the play: "
                          + std::to_string (framesLetGo));
            auto cues = std::vector<CueData> { cueOf ({ { dim, 200 } }, 0, 1000, 500),
                                               cueOf ({ { dim, 100 }, { marker, 200 } }, 0, 400, 2000) };
            auto* layer = engine.loadCuelist (1, listOf (cues));
            engine.playCuelist (1, false, true, 65535);
            frames (66); // cue A (40 frames), cue B (16), and cue A again for 10
            ASSERT_EQ (layer->getCurrentCue(), 0);
            ASSERT_GT (out (marker), 100);
            ASSERT_LT (out (marker), 200);

            engine.releaseCuelist (1, false, true);
            frames (framesLetGo);
            cues[0].finishAction = 1;
            engine.updateCuelist (1, listOf (cues));
            if (raisedPlain)
                engine.playCuelist (1, false, false, 65535);
            else
                layer->go();

            expectOneWay (marker, 120, 10, "the marker the release held");
            EXPECT_EQ (layer->getState(), layerIdle);
            EXPECT_EQ (out (marker), 0);
            unloadAndRestore();
        }
}

// An override list waits for a trigger with its dimmer run back to where its fades started (what a
// look below gave it) and an effect moving it about there; the look goes meanwhile, and the list
// stands still as it shows. Its release takes the dimmer down to what lies below now over its
// time, not at once: also where the cue's other fades have no fade-out, over the dimmer's.
TEST_F (ReleaseMoves, aLevelAnEffectHoldsAtItsStartGoesDownWithTheRelease)
{
    for (const int positionOutMs : { 1000, 0 })
    {
        SCOPED_TRACE ("the pan's fade-out: " + std::to_string (positionOutMs));
        LookContent below;
        below.levels = { { (uint16_t) dim, 200 } };
        engine.loadLook (2, below, 0, 0);
        engine.playLook (2, false, false, 65535);
        frames (2);

        auto cues = std::vector<CueData> { cueOf ({ { dim, 250 }, { pan, 40 } }, 0, 0, 500),
                                           cueOf ({ { dim, 100 } }, 500, 500, 500) };
        cues[0].timings[(size_t) storedNumber (AttributeCategory::position)] = { 0, 500, 1000, positionOutMs, 1 };
        cues[0].oscillators.push_back ({ dim, -1, waveformSine, 1000, 0, 250, 0 });
        cues[1].triggers.push_back (keyTrigger());
        auto* layer = engine.loadCuelist (1, listOf (cues));
        engine.playCuelist (1, false, true, 65535);
        frames (80);
        ASSERT_EQ (layer->getState(), layerWaitingForTrigger);
        ASSERT_NEAR (out (dim), 200, 20);

        engine.releaseLook (2, false, false, true);
        frames (2);
        ASSERT_NEAR (out (dim), 200, 20); // still as it shows

        // The effect moves it a few steps a frame; the release a few more.
        engine.releaseCuelist (1, false, true);
        int last = out (dim);
        for (int i = 0; i < 60; ++i)
        {
            frames (1);
            EXPECT_LE (std::abs (out (dim) - last), 20) << "frame " << i << " of the release moved " << last << " -> " << out (dim);
            last = out (dim);
        }
        EXPECT_EQ (layer->getState(), layerIdle);
        EXPECT_EQ (out (dim), 0);
        unloadAndRestore();
    }
}

// An override let go, its cues all deleted meanwhile, raised again to full on its fader as a plain
// list: with nothing to play it goes on ending from where it stands. Its intensity, mixed at the
// release's master as it is made plain, is not scaled by that master a second time.
TEST_F (ReleaseMoves, aReleaseMadePlainWithNothingToPlayGoesOnFromWhereItStands)
{
    engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 200 } }, 0, 4000, 1000) }));
    engine.playCuelist (1, false, true, 65535);
    frames (10);
    engine.releaseCuelist (1, false, true);
    frames (10); // a quarter of the way out
    const int shown = out (dim);
    ASSERT_LT (shown, 200);
    ASSERT_GT (shown, 120);
    engine.updateCuelist (1, listOf ({}));
    engine.playCuelist (1, false, false, 65535);
    frames (1);
    EXPECT_NEAR (out (dim), shown, 12);
    expectOneWay (dim, 60, 12, "the dimmer the release takes back");
    EXPECT_EQ (out (dim), 0);
}

// A plain list thrown to 0 on its fader over a look fades its pan back; its cues are all deleted
// meanwhile, and it is raised again as an override: with nothing to play it goes on ending, and
// the stage stays with the look rather than showing the list's levels over it until it ends.
TEST_F (ReleaseMoves, aListWithNothingToPlayRaisedFromZeroAsItFadesOutLeavesTheStageToWhatLiesBelow)
{
    LookContent below;
    below.levels = { { (uint16_t) dim, 200 } };
    engine.loadLook (2, below, 0, 0);
    engine.playLook (2, false, false, 65535);
    frames (2);

    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 100 }, { pan, 40 } }, 0, 4000, 2000) }));
    engine.playCuelist (1, false, false, 65535);
    frames (10);
    faderToZero (1, false);
    frames (4);
    engine.updateCuelist (1, listOf ({}));
    ASSERT_EQ (layer->getState(), layerFadingOut);
    ASSERT_EQ (out (dim), 200);

    engine.playCuelist (1, false, true, 65535); // raised with Override ticked
    for (int i = 0; i < 100; ++i)
    {
        frames (1);
        EXPECT_EQ (out (dim), 200) << "frame " << i;
    }
    EXPECT_EQ (layer->getState(), layerIdle);
}
