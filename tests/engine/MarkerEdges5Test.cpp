// An override's cue cut short where it and the cue before it fade a channel together.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges5 : public CueListEdges
{
protected:
    MarkerEdges5() { useDimmers ({ dim, marker }); }
};
} // namespace

// An override takes the marker from a look at 42 and fades it to 0 with its first cue; the second
// cue comes in on it as the first goes back out, the two summed at 0. The look goes meanwhile.
// Halfway through the second cue's fade-in the cue is cut short without the marker: an edit takes
// the marker out of it and removes the first cue (the cue shows at once), or a jump plays on to a
// third cue that does not drive it. The first goes on out, and the marker goes to what lies below
// now (nothing) from where the stage shows it: it stays dark, not on up towards the look's 42.
TEST_F (MarkerEdges5, aCueCutShortLeavesAChannelTwoCuesFadeTogetherWhereTheStageShowsIt)
{
    for (const bool byEdit : { true, false })
    {
        SCOPED_TRACE (byEdit ? "an edit shows the cue at once" : "a jump plays on to a cue without the marker");
        LookContent below;
        below.levels = { { (uint16_t) marker, 42 } };
        engine.loadLook (2, below, 0, 0);
        engine.playLook (2, false, false, 65535);
        frames (2);

        const auto list = listOf ({ cueOf ({ { marker, 0 }, { dim, 50 } }, 500, 0, 500),
                                    cueOf ({ { marker, 0 }, { dim, 100 } }, 500, 1000, 500),
                                    cueOf ({ { dim, 30 } }, 500, 1000, 500) });
        auto* layer = engine.loadCuelist (1, list);
        engine.playCuelist (1, false, true, 65535);
        frames (24); // the first cue (20 frames) and a fifth of the second's fade-in
        ASSERT_EQ (layer->getCurrentCue(), 1);
        engine.releaseLook (2, false, false, true);
        frames (6); // halfway through the second cue's fade-in
        ASSERT_EQ (out (marker), 0);

        if (byEdit)
        {
            auto edited = listOf ({ cueOf ({ { dim, 100 } }, 500, 1000, 500) });
            edited.cues[0].cueId = list.cues[1].cueId;
            engine.updateCuelist (1, edited);
        }
        else
        {
            layer->jumpToCue (2, true);
        }
        for (int i = 0; i < 30; ++i)
        {
            frames (1);
            EXPECT_EQ (out (marker), 0) << "frame " << i << " after the cut";
        }
        unloadAndRestore();
    }
}

// An override takes the marker from a look at 200 down to 0 with its one cue and is going back
// out to the look when it is made blind, which leaves it out of the merge, and fades on there until
// it is paused. The look is let go, and the list is shown again and goes on in one step: the marker
// goes out from where its fades stand to what lies below now (nothing), not from the level a
// frame before it was left out showed.
TEST_F (MarkerEdges5, anOverrideLeftOutOfTheMergeGoesOnFromWhereItsFadesStand)
{
    LookContent below;
    below.levels = { { (uint16_t) marker, 200 } };
    engine.loadLook (2, below, 0, 0);
    engine.playLook (2, false, false, 65535);
    frames (2);

    auto list = listOf ({ cueOf ({ { marker, 0 }, { dim, 50 } }, 0, 500, 1000) });
    list.cues[0].finishAction = 1; // the list stops after it
    auto* layer = engine.loadCuelist (1, list);
    engine.playCuelist (1, false, true, 65535);
    frames (30); // a quarter into the going out
    ASSERT_GT (out (marker), 30);
    ASSERT_LT (out (marker), 70);
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        layer->setBlind (true);
    }
    frames (10); // halfway through the going out, left out of the merge
    layer->pause();
    frames (2);
    const int standing = layer->fullLevel (marker);
    ASSERT_GT (standing, 90);

    engine.releaseLook (2, false, false, false);
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        layer->setBlind (false);
    }
    layer->go();
    // From where its fades stood, one way to dark, a few levels a frame.
    expectOneWayOf ([&] { return layer->fullLevel (marker); }, 30, 12, "the list's own marker");
    EXPECT_EQ (layer->fullLevel (marker), 0);
}
