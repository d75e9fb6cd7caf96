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
    static constexpr int lower = 1, upper = 2;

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
