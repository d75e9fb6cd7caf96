// An override's cue cut short where it and the cue before it fade a channel together.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges5 : public CueListEdges
{
protected:
    MarkerEdges5()
    {
        engine.setCategory (dim, AttributeCategory::dimmer);
        engine.setCategory (marker, AttributeCategory::dimmer);
        engine.restoreDefaultLevels();
        engine.mergeLayers();
    }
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
