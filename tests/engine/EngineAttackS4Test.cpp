// Attacks on the mends of the cue-list engine: an override's release made plain and played again
// as an override.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class EngineAttackS4 : public CueListEdges
{
protected:
    EngineAttackS4() { useDimmers ({ dim, marker }); }
    ~EngineAttackS4() override { engine.setSpeed (10000); }
};
} // namespace

// An override over a look at 200 on the marker is let go (its timeline's stop), and its fader
// thrown to 0 with Override unticked meanwhile: the plain list at 0 shows no intensity, and the
// stage shows the look's 200. Raised again with Override ticked, it plays from its first cue,
// whose fade-in is a second: the cue fades the marker from where the stage stands, 200, down to
// its 30, never at once to the level the plain release still held.
TEST_F (EngineAttackS4, anOverrideMadePlainInItsReleaseAndRaisedAgainFadesFromTheStage)
{
    LookContent below;
    below.levels = { { (uint16_t) marker, 200 } };
    engine.loadLook (2, below, 0, 0);
    engine.playLook (2, false, false, 65535);
    frames (2);
    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { marker, 30 } }, 1000, 3000, 2000),
                                                   cueOf ({ { marker, 250 } }, 1000, 3000, 2000) }));
    engine.playCuelist (1, false, true, 65535);
    frames (50);
    ASSERT_EQ (out (marker), 30);

    layer->release();
    frames (10);
    faderToZero (1, false); // made plain in its release
    frames (10);
    ASSERT_FALSE (layer->isCrossfade());
    ASSERT_EQ (out (marker), 200);

    engine.playCuelist (1, false, true, 65535); // raised again, Override ticked meanwhile
    ASSERT_TRUE (layer->isCrossfade());
    // 170 levels over a second's fade-in: about 4 a frame.
    expectOneWay (marker, 50, 6, "the first cue fading in");
    EXPECT_EQ (out (marker), 30);
}

// A plain list let go, and raised again as an override from its first cue, which drives neither
// the dimmer nor pan: what its release held there that the stage did not show (taken out by its
// fader, below a higher intensity, a position a later look set) is no level of the override's. The
// stage stays where it stands, on the look's level (dark for a look at 0), as the cue plays.
TEST_F (EngineAttackS4, aPlainListLetGoAndRaisedAsAnOverrideTakesUpNoLevelTheStageDidNotShow)
{
    struct Case
    {
        const char* what;
        int channel, listLevel, listOutMs, lookLevel;
        bool lookFirst, faderToZero;
    };
    const Case cases[] = {
        { "an intensity its fader took down under a look", dim, 200, 1000, 118, false, true },
        { "an intensity its fader took down, dark below", dim, 200, 1000, 0, false, true },
        { "an intensity below a higher look's", dim, 80, 1000, 150, true, false },
        { "a position a later look set", pan, 200, 1000, 60, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LookContent look;
        look.levels = { { (uint16_t) c.channel, (uint8_t) c.lookLevel } };
        engine.loadLook (2, look, 0, 0);
        if (c.lookFirst)
            engine.playLook (2, false, false, 65535);
        auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { marker, 50 } }, 0, 500, 1000),
                                                       cueOf ({ { c.channel, c.listLevel } }, 0, 400, c.listOutMs) }));
        engine.playCuelist (1, false, false, 65535);
        frames (25); // the first cue (20 frames), then the second holding
        ASSERT_EQ (layer->getCurrentCue(), 1);
        if (! c.lookFirst)
            engine.playLook (2, false, false, 65535);
        frames (1);

        if (c.faderToZero)
            faderToZero (1, false);
        else
            engine.releaseCuelist (1, false, false);
        frames (20);
        ASSERT_EQ (layer->getState(), layerFadingOut);
        ASSERT_EQ (out (c.channel), c.lookLevel);

        engine.playCuelist (1, false, true, 65535);
        ASSERT_EQ (layer->getCurrentCue(), 0);
        for (int i = 0; i < 15; ++i)
        {
            frames (1);
            if (out (c.channel) != c.lookLevel)
            {
                ADD_FAILURE() << "frame " << i << " shows " << out (c.channel) << ", not the look's " << c.lookLevel;
                break;
            }
        }
        unloadAndRestore();
    }
}

// An override takes the marker from a look at 200 down to 0 with its one cue, which then holds
// and goes back out to what lies below; paused in the hold, it goes on as the look is let go, with
// the speed master away from normal, at once or through a stall past the hold: the marker goes out
// from where the stage showed it (dark) to what lies below now (nothing), and stays dark.
TEST_F (EngineAttackS4, anOverrideGoingOnFromStandingStillAtAnotherSpeedGoesOutToWhatLiesBelowNow)
{
    for (const int speed : { 5000, 20000 })
        for (const bool stalls : { false, true })
        {
            SCOPED_TRACE ("speed " + std::to_string (speed) + (stalls ? ", a stall" : ""));
            LookContent below;
            below.levels = { { (uint16_t) marker, 200 } };
            engine.loadLook (2, below, 0, 0);
            engine.playLook (2, false, false, 65535);
            frames (2);
            auto list = listOf ({ cueOf ({ { marker, 0 }, { dim, 50 } }, 0, 500, 1000) });
            list.cues[0].finishAction = 1; // the list stops after it
            auto* layer = engine.loadCuelist (1, list);
            engine.playCuelist (1, false, true, 65535);
            frames (10); // in the cue's hold
            ASSERT_EQ (out (marker), 0);
            layer->pause();
            engine.setSpeed (speed);
            frames (3);

            layer->go();
            engine.releaseLook (2, false, false, false);
            if (stalls)
                stall (*layer, 600); // past the hold, into the going out
            for (int i = 0; i < 80; ++i)
            {
                frames (1);
                EXPECT_EQ (out (marker), 0) << "frame " << i;
                EXPECT_EQ (layer->fullLevel (marker), 0) << "the list's own level, frame " << i;
            }
            engine.setSpeed (10000);
            unloadAndRestore();
        }
}
