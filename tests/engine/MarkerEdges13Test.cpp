// An override let go while it stood paused, and played again before a frame: what lay below when it
// paused has gone since, and what its release holds goes where what lies below is now.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges13 : public CueListEdges
{
protected:
    MarkerEdges13() { useDimmers ({ marker }); }
};
} // namespace

// A list below lights the marker at 200; the override's cue takes it down to 0 and is paused half
// way (100). The list below goes; the paused override holds its 100. Let go (timeline stop) and
// played again (timeline go) before a frame: the marker never rises back towards the 200 that has
// gone, whatever fade-out the release has (none: the release would show what lies below at once).
TEST_F (MarkerEdges13, anOverrideLetGoWhilePausedAndPlayedAgainGoesWhereBelowIsNow)
{
    for (const int outMs : { 0, 500 })
    {
        engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        ASSERT_EQ (out (marker), 200);
        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { marker, 0 } }, 1000, 250, outMs) }));
        engine.playCuelist (upper, false, true, 65535);
        frames (21);
        layer->pause();
        frames (1);
        const int held = out (marker);
        ASSERT_GT (held, 50);
        ASSERT_LT (held, 150);

        engine.releaseCuelist (lower, false, false);
        frames (10);
        ASSERT_EQ (out (marker), held) << "out " << outMs;

        engine.releaseCuelist (upper, false, true);
        layer->go();
        int last = held;
        for (int i = 0; i < 80; ++i)
        {
            frames (1);
            EXPECT_LE (out (marker), last) << "out " << outMs << ", frame " << i;
            last = out (marker);
        }
        EXPECT_EQ (out (marker), 0) << "out " << outMs;
        unloadAndRestore();
    }
}
