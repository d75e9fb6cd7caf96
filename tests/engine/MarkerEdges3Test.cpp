// An override let go, made plain on its way out and played again: the intensity its release
// still took back to the stage below goes to dark with the plain list, not to a stage since gone.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class MarkerEdges3 : public CueListEdges
{
protected:
    MarkerEdges3() { useDimmers ({ marker, other }); }

    // Runs frames and fails when the layer's own level of the channel rises.
    void expectNeverRises (const DmxEngineLayer& layer, int channel, int frameCount)
    {
        int last = layer.fullLevel (channel);
        for (int i = 0; i < frameCount; ++i)
        {
            engine.mergeLayers();
            const int now = layer.fullLevel (channel);
            EXPECT_LE (now, last) << "frame " << i;
            last = now;
        }
    }
};
} // namespace

// The override held the marker dark over a list below; let go, its cue edited so that it drives
// the marker no more, Override unticked and the fader thrown to 0 and raised again while the list
// below fades out. Its own level of the marker never rises: made plain, it holds its own dark
// level, not the stage's mix over the list below, and the plain list's cue then plays, with the
// marker dark, never going up towards the level the list below had when the release was made plain.
TEST_F (MarkerEdges3, anOverrideLetGoMadePlainAndPlayedAgainTakesTheIntensityItHeldToDark)
{
    engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 1500) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { marker, 0 }, { other, 100 } }, 0, 60000, 1000) }));
    engine.playCuelist (upper, false, true, 65535);
    frames (4);
    ASSERT_EQ (out (marker), 0);

    // Let go: its master fades out over a second while it holds its levels.
    engine.releaseCuelist (upper, false, true);
    engine.updateCuelist (upper, listOf ({ cueOf ({ { other, 100 } }, 0, 60000, 1000) }));
    frames (20);
    engine.releaseCuelist (lower, false, false);
    frames (2);
    ASSERT_EQ (layer->getState(), layerFadingOut);
    ASSERT_GT (out (marker), 100);
    ASSERT_EQ (layer->fullLevel (marker), 0);

    faderToZero (upper, false); // Override unticked meanwhile
    EXPECT_EQ (layer->fullLevel (marker), 0);
    expectNeverRises (*layer, marker, 2);
    engine.playCuelist (upper, false, false, 65535);
    ASSERT_EQ (layer->getState(), layerRunning);
    expectNeverRises (*layer, marker, 80);
    EXPECT_EQ (out (marker), 0);
    EXPECT_EQ (out (other), 100);
}

// An override at half over a list below, paused: its start stays where the list below stood as it
// took the marker. The list below goes dark meanwhile; the override is let go and raised again at
// full before the next frame. The stage stays as it showed, mixed over what lay below then (dark),
// and its cue comes in from there, one way: the override's own level is not raised as if the list
// below still stood.
TEST_F (MarkerEdges3, anOverridePausedLetGoAndRaisedAgainKeepsTheStageOverWhatLayBelowThen)
{
    engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 500) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { marker, 100 } }, 1000, 60000, 1000) }));
    engine.playCuelist (upper, false, true, 32768);
    frames (44);
    ASSERT_NEAR (out (marker), 150, 1);
    layer->pause();
    engine.releaseCuelist (lower, false, false);
    frames (40);
    ASSERT_EQ (engine.getCuelistLayer (lower)->getState(), layerIdle);
    ASSERT_NEAR (out (marker), 50, 1);

    // Let go and raised again before the next frame.
    engine.releaseCuelist (upper, false, true);
    ASSERT_EQ (layer->getState(), layerFadingOut);
    engine.playCuelist (upper, false, true, 65535);
    EXPECT_LE (layer->fullLevel (marker), 100);
    expectOneWay (marker, 48, 6, "the cue coming in again from the stage");
    EXPECT_EQ (out (marker), 100);
}

// An override at a quarter took the marker dark over a list below still dark there; its second cue
// brings the marker up while the first cue's fade of it goes out, neither with a fade-out. Paused
// there, its start stays dark while the list below comes up to 200. Let go and raised again at full
// before the next frame, the stage stays as it showed: what lay below is mixed into the marker
// once, not once per fade of it, so the layer holds nothing above its cues and what lay below, and
// its first cue takes the marker down from there one way.
TEST_F (MarkerEdges3, anOverrideWithTwoFadesOfAChannelRaisedAgainCountsWhatLayBelowOnce)
{
    engine.loadCuelist (lower, listOf ({ cueOf ({ { marker, 0 } }, 0, 2000, 0), cueOf ({ { marker, 200 } }, 500, 60000, 0) }));
    engine.playCuelist (lower, false, false, 65535);
    frames (2);
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { marker, 0 } }, 500, 0, -1), cueOf ({ { marker, 100 } }, 2000, 60000, -1) }));
    engine.playCuelist (upper, false, true, 16384);
    frames (40);
    layer->pause();
    ASSERT_EQ (layer->getFadeCount(), 2);
    frames (80);
    const int shown = out (marker);
    ASSERT_NEAR (shown, 155, 1); // a quarter of its own 23 over three quarters of 200

    // Let go and raised again before the next frame.
    engine.releaseCuelist (upper, false, true);
    ASSERT_EQ (layer->getState(), layerFadingOut);
    engine.playCuelist (upper, false, true, 65535);
    EXPECT_NEAR (layer->fullLevel (marker), shown, 1);
    EXPECT_LE (layer->fullLevel (marker), 200);
    expectOneWay (marker, 21, 8, "the first cue taking the marker down from the stage");
    EXPECT_EQ (out (marker), 0);
}
