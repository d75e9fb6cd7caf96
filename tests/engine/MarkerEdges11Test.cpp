// An override paused at the very start of a cue without fade-out and stepped on: that cue's fade
// stood at its start (what lay below), so going on it holds nothing of its own, also where what
// lay below has gone meanwhile.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges11 : public CueListEdges
{
};
} // namespace

// A list below holds the marker at 200. The override's cue 2 brings the marker in over 500 ms and
// keeps it (no fade-out); the list is paused in the frame cue 2 starts, stepped on to cue 3 (which
// leaves the marker) and the list below let go. At the go nothing of cue 2 has shown: the marker
// goes to what lies below now, 0, and never rises on the way, whether cue 1 darkened it (it stood
// at 0, cue 1's fade going out) or left it (it stood at the 200 below, cue 2's alone).
TEST_F (MarkerEdges11, aCueWithoutFadeOutPausedAtItsStartAndSteppedPastLightsNothing)
{
    const std::vector<std::pair<const char*, std::vector<std::pair<int, int>>>> firstCues {
        { "cue 1 darkened the marker", { { marker, 0 }, { dim, 100 } } },
        { "cue 1 left the marker", { { dim, 100 } } },
    };
    for (const auto& [name, firstLevels] : firstCues)
    {
        SCOPED_TRACE (name);
        unloadAndRestore();
        engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        ASSERT_EQ (out (marker), 200);
        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf (firstLevels, 0, 500, 500),
                                                           cueOf ({ { marker, 200 }, { dim, 100 } }, 500, 750, -1),
                                                           cueOf ({ { dim, 50 } }, 0, 60000, 500) }));
        engine.playCuelist (upper, false, true, 65535);
        for (int i = 0; i < 40 && layer->getCurrentCue() == 0; ++i)
            frames (1);
        layer->pause();
        ASSERT_EQ (layer->getCurrentCue(), 1);
        ASSERT_EQ (layer->getCueClock(), 500'000); // cue 2 at its start: none of its fade-in shown

        layer->nextCue (false);
        engine.releaseCuelist (lower, false, false);
        frames (4);
        ASSERT_EQ (layer->getState(), layerPaused);
        layer->go();
        int last = out (marker);
        for (int i = 0; i < 80; ++i)
        {
            frames (1);
            EXPECT_LE (out (marker), last) << "frame " << i;
            last = out (marker);
        }
        EXPECT_EQ (out (marker), 0);
        EXPECT_EQ (layer->getState(), layerRunning);
    }
}
