// Cue lists on a fader lowered to 0: the fader is their level from then on, whatever the list
// was doing when it went down.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class FaderEdges : public CueListEdges
{
protected:
    FaderEdges()
    {
        useTilt16();
        useDimmers ({ dim });
    }
};
} // namespace

// An override on a fader at 3/4, let go by its timeline's stop, loses its cues to a save while
// its release fades it out; the fader is thrown to 0. Given cues again and run by the remote with
// the fader still at 0, it lights nothing: it does not come back at the 3/4 it had.
TEST_F (FaderEdges, anOverrideLetGoWhileItsFaderGoesToZeroPlaysAgainAtZero)
{
    const auto lit = listOf ({ cueOf ({ { dim, 200 }, { pan, 200 } }, 0, 4000, 1000) });
    auto* layer = engine.loadCuelist (1, lit);
    engine.playCuelist (1, false, true, 48000);
    frames (4);
    ASSERT_GT (out (dim), 0);

    layer->release(); // the timeline's stop
    engine.updateCuelist (1, listOf ({})); // a save that removes every cue
    frames (2);
    ASSERT_EQ (layer->getState(), layerFadingOut);
    ASSERT_TRUE (layer->hasMasterFade());

    faderToZero (1, true);
    frames (2);
    engine.updateCuelist (1, lit);
    layer->go(); // the remote's run, with the fader at 0
    frames (4);
    EXPECT_EQ (layer->getMaster(), 0);
    EXPECT_EQ (out (dim), 0);
    EXPECT_EQ (out (pan), panDefault);
}

// An override on a fader at 4/5, with Override unticked meanwhile, let go by its timeline's stop;
// the fader comes down to 3/4 as it goes to 0: the list starts again as a plain list, and its
// first cue takes the pan, and the 16-bit tilt as well, from where the override showed them,
// over its fade-in (what the release held of the tilt does not add on top).
TEST_F (FaderEdges, anOverrideLetGoThatStartsAgainPlainFadesFromWhereItShowed)
{
    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 200 }, { pan, 228 }, { tilt, 228 }, { tiltFine, 0 } }, 500, 500, 1500),
                                                    cueOf ({ { dim, 100 }, { pan, 60 }, { tilt, 60 }, { tiltFine, 0 } }, 1500, 4000, 1000) }));
    engine.playCuelist (1, false, true, 52428);
    frames (40 + 30); // into the second cue's fade-in
    ASSERT_EQ (layer->getCurrentCue(), 1);

    layer->release(); // the timeline's stop
    frames (1);
    const int shown = out (pan), shownTilt = out (tilt);
    engine.playCuelist (1, false, false, 49151); // Override now unticked
    EXPECT_FALSE (layer->isCrossfade());
    frames (1);
    EXPECT_LE (std::abs (out (pan) - shown), 6) << "from " << shown;
    EXPECT_LE (std::abs (out (tilt) - shownTilt), 6) << "from " << shownTilt;
    expectOneWay (tilt, 40, 6, "the first cue's tilt");
    EXPECT_EQ (out (pan), 228);
    EXPECT_EQ (out (tilt), 228);
}

// The same with the override's cue still fading in when its timeline's stop lets it go: the
// level its release holds shows mixed at the fader's level until the list starts again plain,
// and the pan goes on from there.
TEST_F (FaderEdges, anOverrideLetGoInItsFadeInThatStartsAgainPlainFadesFromWhereItShowed)
{
    for (const int frameCount : { 0, 1, 3 })
    {
        SCOPED_TRACE ("frames after the stop: " + std::to_string (frameCount));
        auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { dim, 200 }, { pan, 20 }, { tilt, 20 }, { tiltFine, 0 } }, 500, 500, 1500),
                                                        cueOf ({ { dim, 100 }, { pan, 228 }, { tilt, 228 }, { tiltFine, 0 } }, 2000, 4000, 1000) }));
        engine.playCuelist (1, false, true, 52428);
        frames (40 + 30); // into the second cue's fade-in
        ASSERT_EQ (layer->getCurrentCue(), 1);

        layer->release(); // the timeline's stop
        frames (frameCount);
        const int shown = out (pan), shownTilt = out (tilt);
        engine.playCuelist (1, false, false, 49151); // Override now unticked
        frames (1);
        EXPECT_LE (std::abs (out (pan) - shown), 6) << "from " << shown;
        EXPECT_LE (std::abs (out (tilt) - shownTilt), 6) << "from " << shownTilt;
        expectOneWay (pan, 40, 6, "the first cue's pan");
        EXPECT_EQ (out (pan), 20);
        engine.unloadAll();
        engine.restoreDefaultLevels();
        frames (1);
    }
}

// Two overrides on faders, the second at half over the first at full: the first's fader lowered
// step by step only changes its level, so the pan goes down towards the second's mix over the
// default, never up (the first does not come in front of the second). Raised again from 0, it
// plays again and comes in front. Cue lists and looks alike.
TEST_F (FaderEdges, anOverrideWhoseFaderComesDownKeepsItsPlaceBelowTheOther)
{
    const auto fader = [] (int level) { return level * 257; };
    for (const bool looks : { false, true })
    {
        SCOPED_TRACE (looks ? "looks" : "cue lists");
        const auto play = [&] (int key, int master) {
            if (looks)
                engine.playLook (key, false, true, master);
            else
                engine.playCuelist (key, false, true, master);
        };
        const auto load = [&] (int key, int level) {
            if (looks)
                engine.loadLook (key, LookContent { { { (uint16_t) pan, (uint8_t) level } }, {} }, 0, 1000);
            else
                engine.loadCuelist (key, listOf ({ cueOf ({ { pan, level } }, 0, 60000, 1000) }));
        };
        load (lower, 200);
        load (upper, 50);
        play (lower, fader (255));
        frames (2);
        play (upper, fader (128));
        frames (2);
        ASSERT_NEAR (out (pan), 125, 1);

        int last = out (pan);
        for (int level = 220; level > 0; level -= 20)
        {
            play (lower, fader (level));
            for (int i = 0; i < 3; ++i)
            {
                frames (1);
                EXPECT_LE (out (pan), last) << "the first's fader at " << level;
                last = out (pan);
            }
        }
        EXPECT_LT (out (pan), 100);

        // At 0: let go, it fades out from where it stands, and the stage shows the second alone.
        play (lower, 0);
        if (looks)
            engine.releaseLook (lower, false, true, false);
        else
            engine.releaseCuelist (lower, false, true);
        expectOneWay (pan, 60, 10, "the first let go");
        EXPECT_NEAR (out (pan), 89, 1);

        play (lower, fader (255));
        frames (4);
        EXPECT_EQ (out (pan), 200) << "raised again, it plays in front";
        unloadAndRestore();
    }
}
