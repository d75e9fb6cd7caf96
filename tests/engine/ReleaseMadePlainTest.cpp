// An override let go over a look and raised again as a plain list: what its release still takes
// back below goes on to the look's level, and a later cue of the plain list that takes the channel
// fades it from where it stands.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class ReleaseMadePlain : public CueListEdges
{
protected:
    ReleaseMadePlain() { useDimmers ({ dim }); }
};
} // namespace

// "A fade moves one way only, between its two ends": the plain list's second cue takes the pan
// the release was taking back to the look's 60 up to its own level in one move, no jump at its end.
TEST_F (ReleaseMadePlain, aCueThatTakesThePanTheReleaseTookBackFadesItOneWay)
{
    LookContent look;
    look.levels.push_back ({ (uint16_t) pan, (uint8_t) 60 });
    engine.loadLook (3, look, 0, 0);
    engine.playLook (3, false, false, 65535);
    frames (2);
    ASSERT_EQ (out (pan), 60);

    engine.loadCuelist (1, listOf ({ cueOf ({ { pan, 200 } }, 0, 4000, 1000) }));
    engine.playCuelist (1, false, true, 65535);
    frames (10);
    engine.releaseCuelist (1, false, true);
    frames (8); // part of the way back
    ASSERT_LT (out (pan), 200);
    ASSERT_GT (out (pan), 60);
    engine.updateCuelist (1, listOf ({ cueOf ({ { dim, 100 } }, 0, 200, 0), cueOf ({ { pan, 240 } }, 400, 2000, 0) }));
    engine.playCuelist (1, false, false, 65535);
    for (int i = 0; i < 40 && out (dim) == 0; ++i)
        engine.mergeLayers();
    for (int i = 0; i < 40 && out (dim) != 0; ++i)
        engine.mergeLayers();
    // The second cue has started: the pan goes up from where it stood to 240.
    expectOneWay (pan, 40, 12, "the pan the second cue takes");
    EXPECT_EQ (out (pan), 240);
}
