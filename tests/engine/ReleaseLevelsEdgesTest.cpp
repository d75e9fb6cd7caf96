// An override let go and played again before a frame: what its release held goes on out over the
// time the release gave it, also on a channel where an older cue's fade has run out beside it.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class ReleaseLevelsEdges : public CueListEdges
{
protected:
    ReleaseLevelsEdges() { useDimmers ({ dim }); }
};
} // namespace

// The playing cue gives the dimmer 81 without fade-out time; an edit makes it 74 with a second's
// fade-out, so the old fade has run out (back at its start) beside the new one. Let go before a
// frame and played again from the first cue (which does not drive the dimmer): the 74 the release
// held goes on out over that second, not kept for good (to drop at once at the next release or stop).
TEST_F (ReleaseLevelsEdges, aLevelTheReleaseHeldBesideAnOlderFadeRunOutGoesOnOutWhenPlayedAgain)
{
    for (const int framesLetGo : { 0, 1 })
    {
        SCOPED_TRACE ("frames between the release and the go: " + std::to_string (framesLetGo));
        auto cues = std::vector<CueData> { cueOf ({ { other, 100 } }, 0, 60000, 0),
                                           cueOf ({ { dim, 81 } }, 0, 60000, 0),
                                           cueOf ({ { dim, 74 } }, 0, 60000, 1000) };
        auto* layer = engine.loadCuelist (1, listOf (cues));
        engine.playCuelist (1, false, true, 65535);
        frames (2);
        layer->jumpToCue (1, true);
        frames (4);
        ASSERT_EQ (out (dim), 81);
        cues[1] = cueOf ({ { dim, 74 } }, 0, 60000, 1000);
        engine.updateCuelist (1, listOf (cues));
        ASSERT_EQ (layer->getCurrentCue(), 1);
        engine.releaseCuelist (1, false, true);
        frames (framesLetGo);
        layer->go();
        ASSERT_EQ (layer->getCurrentCue(), 0);

        // The edit showed 74 at once; from there a second at 25 ms a frame: two a frame or so.
        frames (1);
        EXPECT_LE (out (dim), 74);
        expectOneWay (dim, 44, 4, "the dimmer the release held");
        EXPECT_EQ (out (dim), 0);
        EXPECT_NE (layer->getState(), layerIdle);
        unloadAndRestore();
    }
}
