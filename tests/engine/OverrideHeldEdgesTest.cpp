// An override's fades at the edges of what they hold: going on from standing still while the
// stage below changed, with a merge that ticks nothing before its first frame.
#include "CueListEdgesFixture.h"

#include <functional>

using namespace cuelistedges;

namespace
{
class OverrideHeldEdges : public CueListEdges
{
protected:
    static constexpr int lower = 1, upper = 2, lookKey = 3, aside = 4;
};
} // namespace

// A plain list holds the pan at 200; an override over it takes the pan to 20 at once and fades it
// back over a second. Paused with 50 ms of that fade-out left, the list below let go (no fade-out:
// the pan drops to its default in its next frame), then a go, and a merge that ticks nothing
// before the next frame (a look released at once, another override's fader thrown to 0). The
// list went on from standing still over a stage that moved: the pan goes on to what lies below
// no faster than its fade-out would take the whole range, whichever merge came first.
TEST_F (OverrideHeldEdges, goingOnFromStillTakesBelowAtItsFadeOutThoughAMergeWithoutTickCameFirst)
{
    const std::vector<std::pair<const char*, std::function<void()>>> mergesWithoutTick {
        { "a look released at once", [this] { engine.releaseLook (lookKey, false, false, true); } },
        { "another override's fader thrown to 0", [this] { faderToZero (aside, true); } },
    };
    for (const auto& [what, mergeWithoutTick] : mergesWithoutTick)
    {
        SCOPED_TRACE (what);
        LookContent look;
        look.levels = { { (uint16_t) other, 80 } };
        engine.loadLook (lookKey, look, 0, 0);
        engine.playLook (lookKey, false, false, 65535);
        engine.loadCuelist (aside, listOf ({ cueOf ({ { other, 120 } }, 0, 60000, 0) }));
        engine.playCuelist (aside, false, true, 65535);
        engine.loadCuelist (lower, listOf ({ cueOf ({ { pan, 200 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        ASSERT_EQ (out (pan), 200);

        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { pan, 20 } }, 0, 500, 1000),
                                                           cueOf ({ { dim, 100 } }, 0, 60000, 0) }));
        engine.playCuelist (upper, false, true, 65535);
        frames (59); // 1,450 ms into the list: the pan's fade-out has 50 ms left
        ASSERT_GT (out (pan), 180);
        layer->pause();
        engine.releaseCuelist (lower, false, false);
        layer->go();
        mergeWithoutTick();

        // 1,000 ms over the whole range: 7 levels in a frame of 25 ms, and one for rounding.
        expectOneWay (pan, 20, 8, what);
        EXPECT_EQ (out (pan), panDefault);
        unloadAndRestore();
    }
}
