// A cue that starts as its list goes on: one that starts while the cue before it ends without
// fade-out takes that cue's fades over, and the first cue of an override played again during its
// release fades in from the stage as it stands. A channel moves one way, override or not.
#include "CueListEdgesFixture.h"

#include "engine/EffectOscillator.h"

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

// An override's cue fades a channel back to what lies below, and the list's effect goes on moving
// it: it moves about what lies below as that changes (a look below taken down takes it along), and
// a later cue fades it in from where the stage shows it, not from a level left behind.
TEST_F (CueListEdges, aChannelFadedBackThatOnlyAnEffectMovesFollowsWhatLiesBelow)
{
    auto& look = addLayer();
    look.setChannelValue (dim, 150);
    frames (1);
    ASSERT_EQ (out (dim), 150);

    // The first cue fades the dimmer in and back out at once as the second starts; the third
    // fades it in again.
    std::vector<CueData> cues { cueOf ({ { dim, 60 } }, 250, 250, 0), cueOf ({ { other, 200 } }, 0, 1500, 250),
                                cueOf ({ { dim, 192 } }, 1000, 4000, 0) };
    for (auto& cue : cues)
        cue.oscillators.push_back ({ dim, -1, waveformSine, 1000, 0, 100, 0 }); // a tenth of the range
    engine.loadCuelist (1, listOf (cues));
    engine.playCuelist (1, false, true, 65535);
    frames (30); // the second cue holds
    ASSERT_NEAR (out (dim), 150, 30);

    look.setChannelValue (dim, 0);
    frames (3);
    EXPECT_NEAR (out (dim), 0, 30) << "the look below taken down";
    // On through the third cue's fade in, which starts about 45 frames on and lasts 40.
    int last = out (dim);
    for (int i = 0; i < 100; ++i)
    {
        frames (1);
        EXPECT_LE (std::abs (out (dim) - last), 12) << "frame " << i << " moved " << last << " -> " << out (dim);
        last = out (dim);
    }
    EXPECT_NEAR (out (dim), 192, 30);
}
