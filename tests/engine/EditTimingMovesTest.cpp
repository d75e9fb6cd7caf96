// A cue list's clock and fades when the frame's step changes under them (the speed master, the frame
// rate) or what lies below an override moves between frames: the stage moves no faster than the
// cues' own times, and a level without fade-out goes when the next cue starts, not before or after.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class EditTimingMoves : public CueListEdges
{
protected:
    ~EditTimingMoves() override { DmxEngine::setFrameRate (40.0); }
};
} // namespace

// The first cue brings the dimmer up over 240 ms with no fade-out; the frame that shows it nearly up
// has its clock past the cue's end. Next plays on from the second cue, and the list is paused before
// the next frame: it stands at the start of the second cue, not a frame back inside the first. Gone
// on at a slower speed, the dimmer stays lit until the second cue starts, which it does at once.
TEST_F (EditTimingMoves, aPauseRightAfterAStepThatPlaysOnStandsAtTheNextCue)
{
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { dim, 200 } }, 240, 0, 0),
                                                        cueOf ({ { other, 100 } }, 0, 60000, 0) }));
    engine.playCuelist (upper, false, false, 65535);
    for (int i = 0; i < 40 && layer->getRemaining() >= 0; ++i)
        frames (1);
    ASSERT_LT (layer->getRemaining(), 0);
    ASSERT_EQ (layer->getCurrentCue(), 0);
    const int lit = out (dim);
    ASSERT_GT (lit, 150);

    layer->nextCue (true);
    layer->pause();
    EXPECT_EQ (layer->getCueClock(), 240'000);
    EXPECT_EQ (layer->getRemaining(), 0);

    engine.setSpeed (4000); // a frame's step of 10 ms
    layer->go();
    for (int i = 0; i < 10; ++i)
    {
        frames (1);
        if (layer->getCurrentCue() == 0)
            EXPECT_GE (out (dim), lit) << "frame " << i << ": the first cue's level went before the second cue started";
    }
    EXPECT_EQ (layer->getCurrentCue(), 1);
}

// The override took the pan over a list below at 60. Thrown to 0 and raised with Override unticked,
// it plays plain; the list below goes meanwhile. Its cues all deleted, it lets go as a plain list
// does, and the fader raised with Override ticked again, once low and at once to full before a frame,
// makes it an override over what lies below now: the pan moves one way from where it stood to the
// default below, never towards the 60 long gone.
TEST_F (EditTimingMoves, aPlainListMadeAnOverrideAgainTakesItsStartsFromBelowNow)
{
    engine.loadCuelist (lower, listOf ({ cueOf ({ { pan, 60 } }, 0, 60000, 0) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { pan, 200 } }, 0, 60000, 1000) }));
    engine.playCuelist (upper, false, true, 65535);
    frames (4);
    ASSERT_EQ (out (pan), 200);

    engine.playCuelist (upper, false, true, 0);
    engine.playCuelist (upper, false, false, 65535);
    engine.releaseCuelist (lower, false, false);
    frames (4);
    ASSERT_EQ (engine.getCuelistLayer (lower)->getState(), layerIdle);

    engine.updateCuelist (upper, listOf ({}));
    frames (10);
    ASSERT_EQ (layer->getState(), layerFadingOut);
    const int stood = out (pan);

    engine.playCuelist (upper, false, true, 13107);
    engine.playCuelist (upper, false, true, 65535);
    for (int i = 0; i < 60; ++i)
    {
        frames (1);
        EXPECT_LE (out (pan), std::max (stood, panDefault)) << "frame " << i;
        EXPECT_GE (out (pan), std::min (stood, panDefault)) << "frame " << i;
    }
}

// The override's second cue brings the dimmer on up over 250 ms with no fade-out, the first cue's
// dimmer going out under it. Next plays on from the third cue, which leaves the dimmer, and the list
// below goes before the next frame, which moves the override's starts. The second cue's part goes at
// once as the third cue starts; the first cue's part goes on out over the time it had left, no faster.
TEST_F (EditTimingMoves, aLevelWithoutFadeOutAStepCutGoesAtOnceWhenWhatLiesBelowMoves)
{
    engine.loadCuelist (lower, listOf ({ cueOf ({ { dim, 100 } }, 0, 60000, 0) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { dim, 200 } }, 500, 0, 250),
                                                        cueOf ({ { dim, 240 } }, 250, 0, 0),
                                                        cueOf ({ { other, 100 } }, 1000, 60000, 0) }));
    engine.playCuelist (upper, false, true, 65535);
    frames (27); // 500 ms, then 150 ms into the second cue
    ASSERT_EQ (layer->getCurrentCue(), 1);
    // 150 ms into the second cue: its part adds 84 (100 on to 240), the first cue's stands at 140
    // (200 on its way back to the 100 below, over the second cue's 250 ms).
    ASSERT_EQ (out (dim), 224);

    layer->nextCue (true);
    // Let go twice: the list below stops at once, before the next frame.
    engine.releaseCuelist (lower, false, false);
    engine.releaseCuelist (lower, false, false);
    ASSERT_EQ (engine.getCuelistLayer (lower)->getState(), layerIdle);
    frames (1);
    ASSERT_EQ (layer->getCurrentCue(), 2);
    EXPECT_LE (out (dim), 140) << "the second cue's level without fade-out did not go as the third cue started";
    // The first cue's 140 goes to nothing below over the 100 ms it had left: 35 a frame of 25 ms.
    expectOneWay (dim, 12, 36, "the first cue's part going out");
    EXPECT_EQ (out (dim), 0);
}
