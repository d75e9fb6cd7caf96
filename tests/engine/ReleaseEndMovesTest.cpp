// How a list's levels end: a level its cue gives no fade-out, when an override's release is made
// plain in the frame it starts, holds until the list stops, as a plain list's does; a channel an
// effect alone drives, in a plain list made an override, moves about what lies below, so the list's
// end leaves it there; a paused cue whose edit shortened it below the time it has played shows lit
// at the edit, as the wait it goes on into does, not only at the go.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class ReleaseEndMoves : public CueListEdges
{
protected:
    ReleaseEndMoves() { useDimmers ({ dim }); }
};
} // namespace

// An override list waits for cue B's trigger with cue A lit: the dimmer has a fade-out, the pan
// none. The list is let go (its timeline's stop), and its fader thrown to 0 with Override unticked
// in the same frame: the dimmer goes out, but the pan is the plain list's own level, so it holds
// where cue A put it and goes back to its default only when the list stops, never part of the way.
TEST_F (ReleaseEndMoves, aLevelWithoutFadeOutHoldsUntilTheListStopsWhenItsReleaseIsMadePlain)
{
    auto cues = std::vector<CueData> { cueOf ({ { dim, 200 }, { pan, 40 } }, 0, 500, 400),
                                       cueOf ({ { dim, 100 } }, 0, 500, 400) };
    cues[0].timings[(size_t) storedNumber (AttributeCategory::position)] = { 0, 0, 500, -1, 1 };
    cues[1].triggers.push_back (keyTrigger());
    auto* layer = engine.loadCuelist (1, listOf (cues));
    engine.playCuelist (1, false, true, 65535);
    frames (30);
    ASSERT_EQ (layer->getState(), layerWaitingForTrigger);
    ASSERT_EQ (out (pan), 40);
    ASSERT_EQ (out (dim), 200);

    layer->release();
    faderToZero (1, false);
    ASSERT_FALSE (layer->isCrossfade());
    for (int i = 0; i < 60 && layer->getState() != layerIdle; ++i)
    {
        frames (1);
        if (layer->getState() != layerIdle)
            EXPECT_EQ (out (pan), 40) << "frame " << i;
    }
    EXPECT_EQ (layer->getState(), layerIdle);
    EXPECT_EQ (out (pan), panDefault);
    EXPECT_EQ (out (dim), 0);
}

// A plain list plays an effect on the dimmer (no level of its own) over a look whose dimmer is at
// 150, and its pan; its fader goes down and up again with Override ticked, so it plays again as an
// override from its first cue, which stops the list. The effect moves the dimmer about the look's
// 150 all the while, and the list's end leaves it there: never a drop towards dark, nor a jump back.
TEST_F (ReleaseEndMoves, anEffectAloneOnAChannelOfAPlainListMadeAnOverrideMovesAboutWhatLiesBelow)
{
    LookContent below;
    below.levels = { { (uint16_t) dim, 150 } };
    engine.loadLook (2, below, 0, 0);
    engine.playLook (2, false, false, 65535);

    auto cues = std::vector<CueData> { cueOf ({ { pan, 60 } }, 0, 1000, 500) };
    cues[0].oscillators.push_back ({ dim, -1, waveformSine, 1000, 0, 100, 0 });
    cues[0].finishAction = 1;
    auto* layer = engine.loadCuelist (1, listOf (cues));
    engine.playCuelist (1, false, false, 65535);
    frames (10);
    ASSERT_EQ (out (dim), 150);

    faderToZero (1, false);
    engine.playCuelist (1, false, true, 65535); // raised again, Override ticked meanwhile
    ASSERT_TRUE (layer->isCrossfade());
    int last = out (dim);
    for (int i = 0; i < 200 && layer->getState() != layerIdle; ++i)
    {
        frames (1);
        EXPECT_NEAR (out (dim), 150, 30) << "frame " << i;
        EXPECT_LE (std::abs (out (dim) - last), 10) << "frame " << i << " moved " << last << " -> " << out (dim);
        last = out (dim);
    }
    EXPECT_EQ (layer->getState(), layerIdle);
    frames (1);
    EXPECT_EQ (out (dim), 150);
}

// Cue A's dimmer is going out (hold 200 ms, fade-out 1 s) while its pan holds the cue on; cue B
// waits for a trigger. The list is paused 600 ms in, and the edit cuts cue A's times to a hold
// of 400 ms. The cue shows lit at once, at full, at the edit; the go then brings the wait for cue
// B, which keeps the cue lit as it stands: the dimmer does not move at the go.
TEST_F (ReleaseEndMoves, aPausedCueShortenedBelowItsPlayedTimeShowsLitAtTheEditNotAtTheGo)
{
    auto cues = std::vector<CueData> { cueOf ({ { dim, 200 }, { pan, 60 } }, 0, 200, 1000),
                                       cueOf ({ { dim, 100 } }, 0, 500, 500) };
    cues[0].timings[(size_t) storedNumber (AttributeCategory::position)] = { 0, 0, 1000, 500, 1 };
    cues[1].triggers.push_back (keyTrigger());
    auto* layer = engine.loadCuelist (1, listOf (cues));
    engine.playCuelist (1, false, false, 65535);
    frames (25); // 600 ms into cue A
    layer->pause();
    frames (2);
    ASSERT_GT (out (dim), 100);
    ASSERT_LT (out (dim), 180);

    cues[0] = cueOf ({ { dim, 200 }, { pan, 60 } }, 0, 400, 1000);
    engine.updateCuelist (1, listOf (cues));
    frames (2);
    EXPECT_EQ (layer->getState(), layerPaused);
    EXPECT_EQ (out (dim), 200);
    const int atTheEdit = out (dim);

    layer->go();
    for (int i = 0; i < 10; ++i)
    {
        frames (1);
        EXPECT_EQ (out (dim), atTheEdit) << "frame " << i << " after the go";
    }
    EXPECT_EQ (layer->getState(), layerWaitingForTrigger);
    EXPECT_EQ (out (pan), 60);
}

// The same paused cue A, shortened below its played time, then given its long hold back by a
// second edit before the go: it stands inside its hold again, so the go plays on its own fades
// from there; the dimmer holds until its hold ends, and never starts going out at the go as the
// wait the first edit showed would have it.
TEST_F (ReleaseEndMoves, aPausedCueLengthenedAgainAfterAnEditShortenedItPlaysOnFromWhereItStands)
{
    auto cues = std::vector<CueData> { cueOf ({ { dim, 200 }, { pan, 60 } }, 0, 1500, 1000),
                                       cueOf ({ { dim, 100 } }, 0, 500, 500) };
    cues[1].triggers.push_back (keyTrigger());
    auto* layer = engine.loadCuelist (1, listOf (cues));
    engine.playCuelist (1, false, false, 65535);
    frames (25); // 600 ms into cue A's hold
    layer->pause();
    frames (2);
    ASSERT_EQ (out (dim), 200);

    cues[0] = cueOf ({ { dim, 200 }, { pan, 60 } }, 0, 400, 0);
    engine.updateCuelist (1, listOf (cues));
    frames (2);
    cues[0] = cueOf ({ { dim, 200 }, { pan, 60 } }, 0, 1500, 1000);
    engine.updateCuelist (1, listOf (cues));
    frames (2);
    EXPECT_EQ (layer->getState(), layerPaused);
    ASSERT_EQ (out (dim), 200);

    layer->go();
    for (int i = 0; i < 20; ++i)
    {
        frames (1);
        EXPECT_EQ (out (dim), 200) << "frame " << i << " after the go";
    }
    EXPECT_EQ (layer->getState(), layerRunning);
}
