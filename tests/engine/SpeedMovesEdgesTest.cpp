// The playing cue's level going out when an edit shortens its fade-out part-way through it.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class SpeedMovesEdges : public CueListEdges
{
};
} // namespace

// A plain list's cue brings the dimmer to 200 at once, holds it 750 ms and takes it out over
// 500 ms, while its pan holds for 2 s. 975 ms in, the dimmer has gone 225 ms of its way out
// (110). An edit gives the dimmer a longer hold and a shorter fade-out (740/300, 700/400 ms):
// past its new hold, it goes on out from 110 at the pace of its new fade-out (200 in 300 ms is
// 17 a frame), not over what is left once the 225 ms spent are counted against the new time
// (75 ms: 37 a frame).
TEST_F (SpeedMovesEdges, aFadeOutAnEditShortensPartWayGoesOnAtItsNewPaceFromWhereItStands)
{
    const auto listWithDimOut = [] (int holdMs, int outMs) {
        auto cue = cueOf ({ { dim, 200 }, { pan, 60 } }, 0, holdMs, outMs);
        cue.timings[(size_t) storedNumber (AttributeCategory::position)] = { 0, 0, 2000, 0, 1 };
        return listOf ({ cue, cueOf ({ { other, 50 } }, 0, 60000, 0) });
    };
    struct Case
    {
        int newHoldMs;
        int newOutMs;
        int maxStep;
    };
    for (const auto& c : { Case { 740, 300, 18 }, Case { 700, 400, 14 } })
    {
        SCOPED_TRACE (c.newOutMs);
        engine.loadCuelist (lower, listWithDimOut (750, 500));
        engine.playCuelist (lower, false, false, 65535);
        frames (40);
        ASSERT_NEAR (out (dim), 110, 3);
        engine.updateCuelist (lower, listWithDimOut (c.newHoldMs, c.newOutMs));
        expectOneWay (dim, 30, c.maxStep, "new fade-out of " + std::to_string (c.newOutMs) + " ms");
        EXPECT_EQ (out (dim), 0);
        unloadAndRestore();
    }
}
