// The stage at the edges of an edit: a paused list whose cue an edit takes away goes on from the
// cue now at its place, and what the removed cue still shows goes out as that cue comes in.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class StageEdges2 : public CueListEdges
{
protected:
    StageEdges2() { useDimmers ({ dim }); }
};
} // namespace

// A cue without fade-out time that has just run out, a step that plays on and a pause in the
// same frame: the list stands at the next cue, the first cue's level still lit. An edit removes
// both cues; the go brings the cue now at its place in, and the removed cue's level goes out
// with it in that frame, as after a step, not a frame later when its old hold would have ended.
TEST_F (StageEdges2, aPausedListsRemovedCueGoesOutAsTheGoBringsTheNextIn)
{
    auto list = listOf ({ cueOf ({ { dim, 200 } }, 0, 100, 0), cueOf ({ { other, 100 } }, 500, 500, 500),
                          cueOf ({ { other, 150 } }, 1000, 1000, 1000) });
    auto* layer = engine.loadCuelist (1, CuelistData (list));
    engine.playCuelist (1, false, false, 65535);
    frames (4);
    layer->nextCue (true);
    layer->pause();
    ASSERT_EQ (layer->getState(), layerPaused);
    ASSERT_EQ (out (dim), 200);

    list.cues.erase (list.cues.begin(), list.cues.begin() + 2);
    layer->updateCuelist (list);
    layer->go();
    frames (1);
    EXPECT_EQ (out (dim), 0);
    EXPECT_EQ (out (other), 0); // the cue that comes in starts from dark
    frames (4);
    EXPECT_EQ (out (dim), 0);
    EXPECT_GT (out (other), 0);
}

// A jump shows the last cue, of no times, at once and the list waits on it; the go plays on to the
// first cue. The level that cue does not set goes out with the cue of no times, in the frame the
// first cue starts, not a frame later.
TEST_F (StageEdges2, aCueOfNoTimesShownAtOnceGoesOutInTheFrameTheNextCueStarts)
{
    auto list = listOf ({ cueOf ({ { dim, 204 } }, 500, 1250, 500), cueOf ({ { dim, 100 } }, 500, 500, 500),
                          cueOf ({ { dim, 182 }, { other, 215 } }, 0, 0, 0) });
    auto* layer = engine.loadCuelist (1, CuelistData (list));
    engine.playCuelist (1, false, false, 65535);
    frames (4);
    layer->jumpToCue (2, false);
    frames (1);
    ASSERT_EQ (layer->getState(), layerPaused);
    ASSERT_EQ (out (other), 215);

    layer->go();
    frames (1);
    EXPECT_EQ (out (other), 0);
    EXPECT_GE (out (dim), 182); // the first cue comes in from where the shown cue left it
    frames (1);
    EXPECT_EQ (out (other), 0);
}
