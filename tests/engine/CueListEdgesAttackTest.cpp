// A cue list switched to the other mode where it stands: a list a remote's run reached while its
// fader was down, raised as an override, keeps its cue's hold and moves one way; a plain list let
// go and raised again as an override goes on from the frame the stage shows, also where two cues
// of it crossfade a channel; an override let go and raised again plain moves one way; and a fader
// raised over a list that waits for a start trigger leaves it waiting. Each case looks at the
// stage frame by frame.
#include "CueListEdgesFixture.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace cuelistedges;

namespace
{
class CueListEdgesAttack : public CueListEdges
{
protected:
    CueListEdgesAttack()
    {
        usePanFine();
        useDimmers ({ dim });
    }

    // A fader's plain list raised and lowered to 0 at once: the fader's play at 0 and its release,
    // which runs out at master 0 (a list that has ended at master 0 is stopped by the merge).
    DmxEngineLayer* faderUpAndDown (int key, const CuelistData& list)
    {
        auto* layer = engine.loadCuelist (key, list);
        engine.playCuelist (key, false, false, 65535);
        frames (2);
        engine.playCuelist (key, false, false, 0);
        engine.releaseCuelist (key, false, false);
        frames (2);
        EXPECT_EQ (layer->getState(), layerFadingOut);
        return layer;
    }

    // The 16-bit level of the pan (its fine channel only where the cues set it).
    int panLevel (bool withFine) const { return out (pan) * 256 + (withFine ? out (panFine) : 0); }

    // Runs frames and fails when the pan turns, or moves further in one frame than maxStep
    // (16-bit steps).
    void expectPanOneWay (bool withFine, int frameCount, int maxStep)
    {
        expectOneWayOf ([&] { return panLevel (withFine); }, frameCount, maxStep, "pan");
    }
};
} // namespace

// The remote's run (and its pause) reached a fader's plain list while the fader was down and its
// release still ran; the Override box is ticked and the fader raised: the list plays on from where
// it is as an override, its cue holding its levels for the rest of its hold.
TEST_F (CueListEdgesAttack, aListAtRestRaisedAsAnOverrideKeepsItsCuesHold)
{
    for (const bool pausedByRemote : { false, true })
    {
        SCOPED_TRACE (pausedByRemote ? "run and paused by the remote" : "run by the remote");
        // 4 s of hold, then 1 s out.
        auto list = listOf ({ cueOf ({ { dim, 200 }, { pan, 200 } }, 0, 4000, 1000), cueOf ({ { other, 50 } }, 0, 500, 0) });
        auto* layer = faderUpAndDown (1, list);
        layer->go(); // the remote's run, with the fader at 0
        frames (8);
        if (pausedByRemote)
            layer->pause();
        frames (2);
        ASSERT_EQ (layer->getCurrentCue(), 0);
        ASSERT_EQ (out (pan), 200);

        engine.playCuelist (1, false, true, 65535); // the fader raised, Override ticked
        frames (1);
        // A second of the cue's hold (well within its 4 s): nothing moves.
        for (int i = 0; i < 40; ++i)
        {
            engine.mergeLayers();
            const bool held = out (dim) == 200 && out (pan) == 200;
            EXPECT_TRUE (held) << "frame " << i << ": dimmer " << out (dim) << ", pan " << out (pan);
            if (! held)
                break;
        }
        EXPECT_EQ (layer->getCurrentCue(), 0);
        unloadAndRestore();
    }
}

// A plain list let go and raised again as an override goes on from the level the stage shows: the
// frame after the raise never steps further on the release's way before turning to the cue.
// A fast fade-out makes a frame's step larger than a level; the 16-bit pair shows it on every fade.
TEST_F (CueListEdgesAttack, aPlainListLetGoAndRaisedAsAnOverrideGoesOnFromTheFrameShown)
{
    for (const bool withFine : { false, true })
    {
        SCOPED_TRACE (withFine ? "16-bit pan" : "8-bit pan, 400 ms out");
        std::vector<std::pair<int, int>> levels { { pan, 200 } };
        if (withFine)
            levels.push_back ({ panFine, 77 });
        auto list = listOf ({ cueOf (levels, 1000, 5000, withFine ? 2000 : 400), cueOf ({ { other, 50 } }, 0, 500, 0) });
        engine.loadCuelist (1, list);
        engine.playCuelist (1, false, false, 65535);
        frames (60);
        engine.releaseCuelist (1, false, false);
        frames (withFine ? 20 : 6); // part of the way back
        ASSERT_LT (out (pan), 200);
        ASSERT_GT (out (pan), panDefault);
        engine.playCuelist (1, false, true, 65535);
        // Up to 200 over the cue's 1 s fade-in, from where the stage stands.
        expectPanOneWay (withFine, 50, 4 * 256);
        EXPECT_EQ (out (pan), 200);
        unloadAndRestore();
    }
}

// A plain list let go while two of its cues crossfade the pan (the first going out while the next
// comes in), or a list at rest whose cue comes in over what its release left, raised again as an
// override: the pan moves one way from where it stands, as the fades it sums go on from there.
TEST_F (CueListEdgesAttack, aListWhoseChannelTwoFadesSumRaisedAsAnOverrideMovesOneWay)
{
    enum Case { releasedInACrossfade, atRestComingIn };
    for (const Case c : { releasedInACrossfade, atRestComingIn })
    {
        SCOPED_TRACE (c == releasedInACrossfade ? "let go in a crossfade" : "at rest, coming in over its release");
        if (c == releasedInACrossfade)
        {
            auto list = listOf ({ cueOf ({ { pan, 100 } }, 1000, 500, 2000), cueOf ({ { pan, 60 } }, 2000, 5000, 2000) });
            engine.loadCuelist (1, list);
            engine.playCuelist (1, false, false, 65535);
            frames (90); // cue 2 a second into its fade-in
            engine.releaseCuelist (1, false, false);
            frames (6);
        }
        else
        {
            auto list = listOf ({ cueOf ({ { pan, 200 } }, 2000, 4000, 1000), cueOf ({ { other, 50 } }, 0, 500, 0) });
            auto* layer = faderUpAndDown (1, list);
            layer->go(); // the remote's run, with the fader at 0: the cue comes in again
            frames (22);
        }
        const int before = out (pan);
        engine.playCuelist (1, false, true, 65535);
        // Whatever the list now fades to, the first frame stays within a few levels of the stage.
        engine.mergeLayers();
        EXPECT_LE (std::abs (out (pan) - before), 4) << "from " << before;
        expectPanOneWay (false, 40, 4 * 256);
        unloadAndRestore();
    }
}

// An override let go is raised again, plain, before its release has run: the stage moves one way
// from where it stands to the cue's level, over the cue's fade-in, never in one jump.
TEST_F (CueListEdgesAttack, anOverrideLetGoAndRaisedAgainPlainMovesOneWay)
{
    holdLevels ({ { pan, 40 } }); // a released look left the head there
    auto list = listOf ({ cueOf ({ { pan, 200 } }, 1000, 5000, 2000), cueOf ({ { other, 50 } }, 0, 500, 0) });
    engine.loadCuelist (1, list);
    engine.playCuelist (1, false, true, 65535);
    frames (60);
    ASSERT_EQ (out (pan), 200);
    engine.releaseCuelist (1, false, true);
    frames (20); // part of the way back to 40
    ASSERT_LT (out (pan), 200);
    ASSERT_GT (out (pan), 40);
    engine.playCuelist (1, false, false, 65535);
    // 1 s of fade-in: 40 frames for less than 160 levels.
    expectPanOneWay (false, 60, 5 * 256);
    EXPECT_EQ (out (pan), 200);
}

// The remote's run reached a fader's list while the fader was down, and the list waits for the
// next cue's start trigger: raising the fader plays it on from there, its lit cue lit; only the
// trigger or a go brings the waiting cue.
TEST_F (CueListEdgesAttack, aFaderRaisedOverAListWaitingForATriggerKeepsItWaiting)
{
    auto list = listOf ({ cueOf ({ { dim, 200 } }, 0, 200, 1000), cueOf ({ { other, 100 } }, 0, 500, 0) });
    list.cues[1].triggers.push_back (keyTrigger());
    auto* layer = faderUpAndDown (1, list);

    layer->go(); // the remote's run, with the fader at 0
    frames (20);
    ASSERT_EQ (layer->getState(), layerWaitingForTrigger);

    engine.playCuelist (1, false, false, 65535); // the fader raised
    frames (10);
    EXPECT_EQ (layer->getState(), layerWaitingForTrigger);
    EXPECT_EQ (layer->getCurrentCue(), 0);
    EXPECT_EQ (out (dim), 200);
    EXPECT_EQ (out (other), 0);
}
