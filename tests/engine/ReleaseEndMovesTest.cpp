// How a list's levels end: a level its cue gives no fade-out, when an override's release is made
// plain in the frame it starts, holds until the list stops, as a plain list's does.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class ReleaseEndMoves : public CueListEdges
{
protected:
    ReleaseEndMoves()
    {
        engine.setCategory (dim, AttributeCategory::dimmer);
        engine.restoreDefaultLevels();
        engine.mergeLayers();
    }
};
} // namespace

// An override list waits for cue B's trigger with cue A lit: the dimmer has a fade-out, the pan
// none. The list is let go (its timeline's stop), and its fader thrown to 0 with Override unticked
// in the same frame: the dimmer goes out, but the pan is the plain list's own level, so it holds
// where cue A put it and goes back to its default only when the list stops, never part of the way.
TEST_F (ReleaseEndMoves, aLevelWithoutFadeOutHoldsUntilTheListStopsWhenItsReleaseIsMadePlain)
{
    auto cues = std::vector<CueData> { cueOf ({ { dim, 200 }, { pan, 40 } }, 0, 500, 400),
                                       cueOf ({ { dim, 100 } }, 0, 500, 400) };
    cues[0].timings[(size_t) storedNumber (AttributeCategory::position)] = { 0, 0, 500, -1, 1 };
    cues[1].triggers.push_back (keyTrigger());
    auto* layer = engine.loadCuelist (1, listOf (cues));
    engine.playCuelist (1, false, true, 65535);
    frames (30);
    ASSERT_EQ (layer->getState(), layerWaitingForTrigger);
    ASSERT_EQ (out (pan), 40);
    ASSERT_EQ (out (dim), 200);

    layer->release();
    faderToZero (1, false);
    ASSERT_FALSE (layer->isCrossfade());
    for (int i = 0; i < 60 && layer->getState() != layerIdle; ++i)
    {
        frames (1);
        if (layer->getState() != layerIdle)
            EXPECT_EQ (out (pan), 40) << "frame " << i;
    }
    EXPECT_EQ (layer->getState(), layerIdle);
    EXPECT_EQ (out (pan), panDefault);
    EXPECT_EQ (out (dim), 0);
}
