// An override paused near the end of a fade back to what lay below, while the list below moves far
// away: let go, it takes the stage to what lies below now no faster than its fade-out would take
// the whole range, not over the few milliseconds that fade-out had left.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class TiltMoves : public CueListEdges
{
protected:
    TiltMoves()
    {
        usePanFine();
        useDimmers ({ other });
    }

    // A cue whose levels (of category) come in over 250 ms and go back over 1250 ms, while the
    // cue lasts 2000 ms on a hold of the other categories.
    static CueData fadingBack (std::vector<std::pair<int, int>> levels, AttributeCategory category)
    {
        auto cue = cueOf (std::move (levels), 0, 2000, 0);
        cue.timings[(size_t) storedNumber (category)] = { storedNumber (category), 250, 0, 1250, 1 };
        return cue;
    }
};
} // namespace

// The list below holds 18, then fades up to 222. The override over it comes in to 236 and goes back
// to the 18 below; paused 25 ms before the end of that fade-out, it holds where it stood while the
// list below rises. Let go, the stage goes up to the 222 below now one way, as its 1250 ms
// fade-out would take the whole range: ~5 a frame, not ~100 a frame over the 25 ms left.
TEST_F (TiltMoves, anOverrideLetGoWhilePausedGoesToWhatLiesBelowNowNoFasterThanItsFadeOut)
{
    struct Case
    {
        const char* what;
        int channel;
        AttributeCategory category;
        bool sixteenBit;
    };
    for (const auto& c : { Case { "an intensity", other, AttributeCategory::dimmer, false },
                           Case { "a position", pan, AttributeCategory::position, false },
                           Case { "a 16-bit position", pan, AttributeCategory::position, true } })
    {
        SCOPED_TRACE (c.what);
        const auto withFine = [&] (std::vector<std::pair<int, int>> levels, int fine) {
            if (c.sixteenBit)
                levels.push_back ({ panFine, fine });
            return levels;
        };
        engine.loadCuelist (lower, listOf ({ cueOf (withFine ({ { c.channel, 18 } }, 0), 0, 2000, 0),
                                             cueOf (withFine ({ { c.channel, 222 } }, 0), 200, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        auto* layer = engine.loadCuelist (upper, listOf ({ fadingBack (withFine ({ { c.channel, 236 } }, 200), c.category) }));
        engine.playCuelist (upper, false, true, 65535);
        frames (59);
        layer->pause();
        frames (40);
        ASSERT_EQ (layer->getState(), layerPaused);
        ASSERT_LE (out (c.channel), 30) << "the paused override holds where it stood";

        engine.releaseCuelist (upper, false, true);
        // 1250 ms over the 255 of the range at 25 ms a frame, and one for rounding.
        expectOneWay (c.channel, 30, 255 * 25 / 1250 + 1, "the released override");
        frames (20);
        EXPECT_EQ (layer->getState(), layerIdle);
        EXPECT_EQ (out (c.channel), 222);
        unloadAndRestore();
    }
}
