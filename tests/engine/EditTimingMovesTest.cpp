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
