// A cue that starts as its list goes on: one that starts while the cue before it ends without
// fade-out takes that cue's fades over, and the first cue of an override played again during its
// release fades in from the stage as it stands. A channel moves one way, override or not.
#include "CueListEdgesFixture.h"

#include <string>

using namespace cuelistedges;

namespace
{
struct CueStartCase
{
    const char* what;
    bool override;
    int frameRate;
};
} // namespace

// A one-cue list with Out 0 plays its cue again as its time ends: the pan and the dimmer stay
// where the cue holds them.
TEST_F (CueListEdges, aCueWithoutFadeOutHandsOverToTheCueThatStartsAsItEnds)
{
    for (const auto& c : { CueStartCase { "plain list", false, 40 }, CueStartCase { "override list", true, 40 },
                           CueStartCase { "override list, frames across the cue's end", true, 30 } })
    {
        SCOPED_TRACE (c.what);
        DmxEngine::setFrameRate (c.frameRate);
        engine.setCategory (dim, AttributeCategory::dimmer);
        engine.restoreDefaultLevels();
        frames (1);

        // In 250 / Hold 1250 / Out 0, as the list loops to itself.
        engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 200 }, { pan, 200 } }, 250, 1250, 0) }));
        engine.playCuelist (1, false, c.override, 65535);
        frames (20);
        ASSERT_EQ (out (pan), 200);
        ASSERT_EQ (out (dim), 200);
        expectOneWay (pan, 120, 2, "pan across the loops");
        expectOneWay (dim, 1, 2, "dimmer");
        EXPECT_EQ (out (dim), 200);

        engine.unloadAll();
        engine.restoreDefaultLevels();
        frames (1);
    }
    DmxEngine::setFrameRate (40.0);
}

// An override let go plays again while its release runs out (or once it has run out), at the level
// it had or at another (a button over a fader's level, a fader thrown to 0 and raised): its first
// cue fades in from where the stage stands, never from the levels the release held.
TEST_F (CueListEdges, anOverridePlayedAgainDuringItsReleaseFadesInFromTheStage)
{
    engine.setCategory (dim, AttributeCategory::dimmer);
    engine.restoreDefaultLevels();
    frames (1);
    struct Case
    {
        int playedAt, releaseFrames, playedAgainAt;
        bool thrownToZero;
    };
    for (const auto& c : { Case { 65535, 4, 65535, false }, Case { 65535, 10, 65535, false }, Case { 65535, 30, 65535, false },
                           Case { 32768, 4, 65535, false }, Case { 65535, 4, 65535, true } })
    {
        SCOPED_TRACE ("played at " + std::to_string (c.playedAt) + ", again at " + std::to_string (c.playedAgainAt) + " "
                      + std::to_string (c.releaseFrames) + " frames into the release" + (c.thrownToZero ? ", thrown to 0" : ""));
        auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 200 }, { pan, 200 } }, 500, 4000, 500) }));
        engine.playCuelist (1, false, true, c.playedAt);
        frames (30);
        if (c.thrownToZero)
            engine.playCuelist (1, false, true, 0);
        engine.releaseCuelist (1, false, true);
        frames (c.releaseFrames);
        ASSERT_NE (layer->getState(), layerRunning);

        engine.playCuelist (1, false, true, c.playedAgainAt);
        expectOneWay (dim, 30, 12, "dimmer");
        expectOneWay (pan, 30, 12, "pan");
        EXPECT_EQ (out (dim), 200);
        engine.unloadAll();
        engine.restoreDefaultLevels();
        frames (1);
    }
}
