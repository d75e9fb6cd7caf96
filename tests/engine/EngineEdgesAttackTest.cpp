// A cue list's clock and stack at the edges of its moves: a list that came round and is edited,
// at other frame rates and speeds; a pause right after an edit, then a go; edits while a list
// waits; cues without time in a row; an override let go and raised plain over a 16-bit pan; and
// an override that stood still while what lies below it changed.
#include "CueListEdgesFixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace cuelistedges;

namespace
{
class EngineEdgesAttack : public CueListEdges
{
protected:
    EngineEdgesAttack()
    {
        usePanFine();
        useDimmers ({ dim, marker });
    }

    int panLevel() const { return out (pan) * 256 + out (panFine); }

    // Two cues whose times end between frames at every rate below.
    static CuelistData twoCues (int firstHoldMs)
    {
        return listOf ({ cueOf ({ { dim, 200 } }, 0, firstHoldMs, 0), cueOf ({ { marker, 200 } }, 0, 995, 0) });
    }

    // Frames until the second cue lights again after the list came round to its first cue, with an
    // edit (to the first cue's hold given) a few frames into that first cue, or none.
    int framesToSecondCueAfterRound (int editedHoldMs)
    {
        engine.loadCuelist (1, twoCues (1010));
        engine.playCuelist (1, false, false, 65535);
        bool secondSeen = false;
        for (int frame = 0; frame < 600 && ! (secondSeen && out (dim) == 200); ++frame)
        {
            engine.mergeLayers();
            secondSeen = secondSeen || out (marker) == 200;
        }
        frames (5);
        if (editedHoldMs > 0)
            engine.updateCuelist (1, twoCues (editedHoldMs));
        int count = 0;
        for (; count < 600 && out (marker) != 200; ++count)
            engine.mergeLayers();
        unloadAndRestore();
        return count;
    }

    // Frames from a go until the second cue lights, after the list was paused 8 frames into its first
    // cue (right after an edit that changes nothing, or without) and stood 3 frames. Every frame
    // between the pause and the second cue shows the first cue lit (its channel read by lit).
    int framesToNextCueAfterPause (const CuelistData& list, bool edit, const std::function<bool()>& lit)
    {
        auto* layer = engine.loadCuelist (1, list);
        engine.playCuelist (1, false, false, 65535);
        frames (8);
        if (edit)
            engine.updateCuelist (1, list);
        layer->pause();
        for (int i = 0; i < 3; ++i)
        {
            engine.mergeLayers();
            EXPECT_TRUE (lit()) << (edit ? "edited, " : "") << "paused frame " << i << " is dark";
        }
        layer->go();
        int count = 0;
        for (; count < 600 && out (marker) != 200; ++count)
        {
            engine.mergeLayers();
            EXPECT_TRUE (lit() || out (marker) == 200) << (edit ? "edited, " : "") << "frame " << count << " after the go is dark";
        }
        unloadAndRestore();
        return count;
    }
};

struct Rate
{
    double fps;
    int speed;
    const char* name;
};

const Rate rates[] {
    { 40.0, 10000, "40 fps" },
    { 30.0, 10000, "30 fps" },
    { 24.0, 10000, "24 fps" },
    { 40.0, 20000, "40 fps at double speed" },
    { 40.0, 5000, "40 fps at half speed" },
};
} // namespace

// "The cue that plays keeps its place in time and takes its new times from there." After the list
// came round, an edit of its first cue that changes nothing leaves the next cue in the frame it
// would have come in; one that gives the first cue 500 ms more hold brings it 500 ms later.
TEST_F (EngineEdgesAttack, anEditAfterTheListCameRoundKeepsItsPlaceInTimeAtEveryRate)
{
    for (const auto& rate : rates)
    {
        SCOPED_TRACE (rate.name);
        DmxEngine::setFrameRate (rate.fps);
        engine.setSpeed (rate.speed);
        const int unedited = framesToSecondCueAfterRound (0);
        ASSERT_LT (unedited, 600);
        EXPECT_EQ (framesToSecondCueAfterRound (1010), unedited);
        // 500 ms of cue time in frames, rounded to the nearest: the frame the cue clock crosses
        // its new end may differ by one.
        const double framesFor500 = 500000.0 / (double) DmxEngine::getFrameStepMicros();
        const int longer = framesToSecondCueAfterRound (1510);
        EXPECT_NEAR (longer - unedited, framesFor500, 1.0);
    }
}

// "The cue that plays keeps its place in time": an edit that changes nothing and a pause right after
// it leave the list where the pause alone leaves it. After the go the next cue comes in the frame
// it comes in without the edit, and the cue stays lit to it, paused or not. Also for a cue whose
// fade-in the edit cut short, for a 16-bit pan, and at other rates.
TEST_F (EngineEdgesAttack, aPauseAfterAnEditThenAGoKeepsTheCuesPlaceInTime)
{
    struct Case
    {
        const char* name;
        CuelistData list;
        std::function<bool()> lit;
        double fps;
        int speed;
    };
    const auto dimLit = [this] { return out (dim) == 200; };
    const auto panLit = [this] { return panLevel() == 200 * 256 + 77; };
    const std::vector<Case> cases {
        { "hold only", listOf ({ cueOf ({ { dim, 200 } }, 0, 1000, 0), cueOf ({ { marker, 200 } }, 0, 1000, 0) }), dimLit, 40.0, 10000 },
        { "hold only, 30 fps", listOf ({ cueOf ({ { dim, 200 } }, 0, 1000, 0), cueOf ({ { marker, 200 } }, 0, 1000, 0) }), dimLit, 30.0, 10000 },
        { "hold only, double speed", listOf ({ cueOf ({ { dim, 200 } }, 0, 1000, 0), cueOf ({ { marker, 200 } }, 0, 1000, 0) }), dimLit, 40.0, 20000 },
        { "16-bit pan", listOf ({ cueOf ({ { pan, 200 }, { panFine, 77 } }, 0, 1000, 0), cueOf ({ { marker, 200 } }, 0, 1000, 0) }), panLit, 40.0, 10000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DmxEngine::setFrameRate (c.fps);
        engine.setSpeed (c.speed);
        const int pausedOnly = framesToNextCueAfterPause (c.list, false, c.lit);
        ASSERT_LT (pausedOnly, 600);
        EXPECT_EQ (framesToNextCueAfterPause (c.list, true, c.lit), pausedOnly);
    }
}

// A cue whose fade-in still runs when the edit comes "shows its look at once, at full, for the rest
// of its new time (a fade of its own that was still going is cut short". A pause right after takes
// the cue clock back a frame: the look stays at full, and after the go the next cue comes in the
// frame it comes in after the pause alone.
TEST_F (EngineEdgesAttack, aPauseAfterAnEditCuttingAFadeInKeepsTheLookAtFull)
{
    const auto list = listOf ({ cueOf ({ { dim, 200 } }, 400, 600, 0), cueOf ({ { marker, 200 } }, 0, 1000, 0) });
    auto* layer = engine.loadCuelist (1, list);
    engine.playCuelist (1, false, false, 65535);
    frames (8); // 200 ms into the 400 ms fade-in
    ASSERT_LT (out (dim), 200);
    engine.updateCuelist (1, list);
    layer->pause();
    for (int i = 0; i < 3; ++i)
    {
        engine.mergeLayers();
        EXPECT_EQ (out (dim), 200) << "paused frame " << i;
    }
    layer->go();
    for (int i = 0; i < 60 && out (marker) != 200; ++i)
    {
        engine.mergeLayers();
        EXPECT_TRUE (out (dim) == 200 || out (marker) == 200) << "frame " << i << " after the go: dimmer " << out (dim);
    }
    EXPECT_EQ (out (marker), 200);
}

// "A cue list that waits for a start trigger keeps its cue lit, with your edit of it, until the
// trigger comes or you press go" — also a cue without In and Hold time, and one the list waits on
// under a list played after it: the edited cue comes in front "as a cue that starts does".
TEST_F (EngineEdgesAttack, anEditWhileTheListWaitsKeepsTheEditedCueLitUntilGo)
{
    for (const int holdMs : { 400, 0 })
    {
        SCOPED_TRACE (holdMs == 0 ? "a cue without time" : "a cue with hold");
        auto list = listOf ({ cueOf ({ { pan, 200 } }, 0, holdMs, 0), cueOf ({ { marker, 200 } }, 0, 1000, 0) });
        list.cues[1].triggers.push_back (keyTrigger());
        auto* layer = engine.loadCuelist (1, list);
        engine.playCuelist (1, false, false, 65535);
        frames (30);
        ASSERT_EQ (layer->getState(), layerWaitingForTrigger);
        ASSERT_EQ (out (pan), 200);

        engine.loadCuelist (2, listOf ({ cueOf ({ { pan, 60 } }, 0, 60000, 0) }));
        engine.playCuelist (2, false, false, 65535);
        frames (2);
        ASSERT_EQ (out (pan), 60);

        auto edited = list;
        edited.cues[0].levels[0].level = 180;
        engine.updateCuelist (1, edited);
        for (int i = 0; i < 40; ++i)
        {
            engine.mergeLayers();
            ASSERT_EQ (out (pan), 180) << "frame " << i << " of the wait";
        }
        EXPECT_EQ (layer->getState(), layerWaitingForTrigger);
        layer->go();
        frames (3);
        EXPECT_EQ (out (marker), 200);
        unloadAndRestore();
    }
}

// "While it waits, the cue before it stays lit, also one without In and Hold time", and "any other
// channel ... shows the one that came on last". Of cues without time in a row, the last one the
// list played stays lit through the wait: in front of a list played before it came on, behind one
// played right after it came on (before the wait began), also when the wait is paused and gone on.
TEST_F (EngineEdgesAttack, cuesWithoutTimeInARowStayWhereTheLastOneCameOnWhileTheListWaits)
{
    for (const bool playedAfter : { false, true })
    {
        SCOPED_TRACE (playedAfter ? "the other list played after the last cue came on" : "played before the cues came on");
        auto waiting = listOf ({ cueOf ({ { pan, 200 } }, 0, 300, 0), cueOf ({ { pan, 210 } }, 0, 0, 0), cueOf ({ { pan, 220 } }, 0, 0, 0),
                                 cueOf ({ { pan, 30 } }, 0, 1000, 0) });
        waiting.cues[3].triggers.push_back (keyTrigger());
        auto* first = engine.loadCuelist (1, waiting);
        engine.loadCuelist (2, listOf ({ cueOf ({ { pan, 60 } }, 0, 60000, 0) }));
        engine.playCuelist (1, false, false, 65535);
        frames (2);
        if (! playedAfter)
        {
            engine.playCuelist (2, false, false, 65535);
            frames (1);
            ASSERT_EQ (out (pan), 60);
        }
        for (int i = 0; i < 40 && out (pan) != 220; ++i)
            engine.mergeLayers();
        ASSERT_EQ (out (pan), 220);
        if (playedAfter)
            engine.playCuelist (2, false, false, 65535);
        const int shown = playedAfter ? 60 : 220;
        for (int i = 0; i < 20; ++i)
        {
            engine.mergeLayers();
            ASSERT_EQ (out (pan), shown) << "frame " << i << " of the wait";
        }
        ASSERT_EQ (first->getState(), layerWaitingForTrigger);
        first->pause();
        frames (2);
        first->go();
        for (int i = 0; i < 5; ++i)
        {
            engine.mergeLayers();
            EXPECT_EQ (out (pan), shown) << "frame " << i << " after a pause and a go";
        }
        // The go of the wait starts the cue it waited for, in front as a cue that starts is.
        EXPECT_EQ (first->getState(), layerWaitingForTrigger);
        first->go();
        frames (2);
        EXPECT_EQ (out (pan), 30);
        unloadAndRestore();
    }
}

// A released override "fades all its channels back to what lies below it ... over the longest
// fade-out of its cues", and "a fade moves one way only". Raised again plain with cues that no
// longer drive the pan, a 16-bit pan the release held goes on back to its default as one pair,
// one way, and ends there — at other rates too.
TEST_F (EngineEdgesAttack, anOverrideLetGoAndRaisedPlainLetsGoOfA16BitPanOneWay)
{
    for (const double fps : { 40.0, 30.0 })
    {
        SCOPED_TRACE (fps == 40.0 ? "40 fps" : "30 fps");
        DmxEngine::setFrameRate (fps);
        engine.loadCuelist (1, listOf ({ cueOf ({ { pan, 200 }, { panFine, 77 } }, 0, 4000, 1000) }));
        engine.playCuelist (1, false, true, 65535);
        frames (10);
        ASSERT_EQ (panLevel(), 200 * 256 + 77);
        engine.releaseCuelist (1, false, true);
        frames (8);
        ASSERT_LT (out (pan), 200);
        ASSERT_GT (out (pan), panDefault);
        engine.updateCuelist (1, listOf ({ cueOf ({ { dim, 100 } }, 0, 400, 0) }));
        engine.playCuelist (1, false, false, 65535);
        expectOneWayOf ([this] { return panLevel(); }, 60, 12 * 256, "the released 16-bit pan");
        EXPECT_EQ (out (pan), panDefault);
        EXPECT_EQ (out (panFine), 0);
        unloadAndRestore();
    }
}

// "A channel that the cue list's cues have faded back and no longer drive follows what lies below
// it again: a look released below then takes it with it." An override paused on a cue that no
// longer drives the marker follows the list below as that lets go, and a go leaves it there.
TEST_F (EngineEdgesAttack, aPausedOverrideFollowsWhatLiesBelowAsItLetsGoAndAfterTheGo)
{
    auto* below = engine.loadCuelist (2, listOf ({ cueOf ({ { marker, 200 } }, 0, 60000, 0) }));
    engine.playCuelist (2, false, false, 65535);
    frames (2);
    ASSERT_EQ (out (marker), 200);

    auto* over = engine.loadCuelist (1, listOf ({ cueOf ({ { marker, 0 } }, 0, 500, 0), cueOf ({ { other, 50 } }, 0, 5000, 0) }));
    engine.playCuelist (1, false, true, 65535);
    frames (10);
    ASSERT_EQ (out (marker), 0);
    frames (30); // the second cue: the marker follows below again
    ASSERT_EQ (over->getCurrentCue(), 1);
    ASSERT_EQ (out (marker), 200);

    over->pause();
    frames (2);
    engine.releaseCuelist (2, false, false);
    frames (3);
    EXPECT_EQ (below->getState(), layerIdle);
    EXPECT_EQ (out (marker), 0) << "paused, the marker still shows the list released below";
    over->go();
    for (int i = 0; i < 20; ++i)
    {
        engine.mergeLayers();
        ASSERT_EQ (out (marker), 0) << "frame " << i << " after the go";
    }
}

// "The cue that plays keeps its place in time and takes its new times from there." An edit that
// changes nothing, a pause right after, and an edit that gives the cue a second more: the next cue
// comes in the frame it comes in after the pause and the longer edit alone, as the pause put the
// stage and the cue clock back to the frame shown, inside the cue. Mid-cue, and in the frame the
// cue's time ran out (the next cue not yet in).
TEST_F (EngineEdgesAttack, anEditThenAPauseKeepsTheCuesPlaceInTimeAlsoAsTheCueRanOut)
{
    // The longer hold puts the next cue's start on a frame's edge at each rate, where a cue clock
    // off from the frame shown moves it by a frame.
    for (const auto [fps, longerHoldMs] : { std::pair { 40.0, 2000 }, std::pair { 30.0, 2010 } })
        for (const bool asItRanOut : { false, true })
        {
            SCOPED_TRACE (std::string (fps == 40.0 ? "40 fps" : "30 fps") + (asItRanOut ? ", as the cue ran out" : ", mid-cue"));
            DmxEngine::setFrameRate (fps);
            const auto list = [] (int holdMs) {
                return listOf ({ cueOf ({ { dim, 200 } }, 0, holdMs, 0), cueOf ({ { marker, 200 } }, 0, 1000, 0) });
            };
            // The last frame of the first cue: the cue clock runs past 1010 ms after it.
            const int lastFrame = (int) (1010000 / DmxEngine::getFrameStepMicros());
            const auto framesToNextCue = [&, longerHoldMs = longerHoldMs] (bool edit) {
                auto* layer = engine.loadCuelist (1, list (1010));
                engine.playCuelist (1, false, false, 65535);
                frames (asItRanOut ? lastFrame + 1 : lastFrame / 2);
                EXPECT_EQ (out (dim), 200);
                EXPECT_EQ (out (marker), 0);
                if (edit)
                    engine.updateCuelist (1, list (1010));
                layer->pause();
                frames (2);
                EXPECT_EQ (out (dim), 200) << "paused inside the first cue";
                engine.updateCuelist (1, list (longerHoldMs));
                layer->go();
                int count = 0;
                for (; count < 600 && out (marker) != 200; ++count)
                    engine.mergeLayers();
                unloadAndRestore();
                return count;
            };
            const int pausedOnly = framesToNextCue (false);
            ASSERT_LT (pausedOnly, 600);
            EXPECT_EQ (framesToNextCue (true), pausedOnly);
        }
}

// "While it waits, the cue before it stays lit": a list paused while it waits and sent on with a go
// leaves the stage lit on the cue it waited at or brings the next cue in, never a dark frame.
TEST_F (EngineEdgesAttack, aWaitPausedThenGoneOnNeverGoesDark)
{
    for (const int holdMs : { 400, 0 })
    {
        SCOPED_TRACE (holdMs == 0 ? "a cue without time" : "a cue with hold");
        auto list = listOf ({ cueOf ({ { dim, 200 } }, 0, holdMs, 0), cueOf ({ { marker, 200 } }, 0, 1000, 0) });
        list.cues[1].triggers.push_back (keyTrigger());
        auto* layer = engine.loadCuelist (1, list);
        engine.playCuelist (1, false, false, 65535);
        frames (30);
        ASSERT_EQ (layer->getState(), layerWaitingForTrigger);
        layer->pause();
        frames (3);
        EXPECT_EQ (out (dim), 200) << "paused in the wait";
        layer->go();
        for (int i = 0; i < 20; ++i)
        {
            engine.mergeLayers();
            EXPECT_TRUE (out (dim) == 200 || out (marker) == 200) << "frame " << i << " after the go is dark";
        }
        unloadAndRestore();
    }
}

// An override that stood still, over a pan 8-bit and 16-bit: its first cue holds the pan over the
// list below without fade-out; a step that plays on cuts its fades, the list is paused, the list
// below lets go, and a step and a go play on. The pan never shows what lay below before it let go
// (it goes from the default that lies below now to the cue's level): "A cue that fades a channel
// back takes it to what lies below it as it fades, not to what lay there when the cue list took
// the channel".
TEST_F (EngineEdgesAttack, aPanOfAnOverrideThatStoodStillGoesOnFromWhatLiesBelowNow)
{
    for (const bool withFine : { false, true })
    {
        SCOPED_TRACE (withFine ? "16-bit pan" : "8-bit pan");
        const auto levels = [withFine] (int coarse, int fine) {
            std::vector<std::pair<int, int>> l { { pan, coarse } };
            if (withFine)
                l.push_back ({ panFine, fine });
            return l;
        };
        const auto level = [this, withFine] { return out (pan) * 256 + (withFine ? out (panFine) : 0); };
        auto* below = engine.loadCuelist (2, listOf ({ cueOf (levels (200, 77), 0, 60000, 0) }));
        engine.playCuelist (2, false, false, 65535);
        frames (2);
        ASSERT_EQ (level(), 200 * 256 + (withFine ? 77 : 0));

        const auto held = [&] (int inMs, int holdMs) { return cueOf (levels (100, 0), inMs, holdMs, 0); };
        auto* over = engine.loadCuelist (1, listOf ({ held (0, 1000), held (0, 1000), held (1000, 0) }));
        engine.playCuelist (1, false, true, 65535);
        frames (10);
        ASSERT_EQ (level(), 100 * 256);

        over->nextCue (true); // the remote's step, playing on
        over->pause();
        engine.releaseCuelist (2, false, false);
        over->nextCue (false); // a step that waits
        over->go();
        // Between what lies below now (the pan's default) and the cue's 100, never back at 200.
        for (int i = 0; i < 60; ++i)
        {
            engine.mergeLayers();
            ASSERT_LE (level(), panDefault * 256) << "frame " << i << ": pan " << out (pan) << "/" << out (panFine);
        }
        EXPECT_EQ (level(), 100 * 256);
        EXPECT_EQ (below->getState(), layerIdle);
        unloadAndRestore();
    }
}

// A released override "fades all its channels back to what lies below it", and "a fade moves one
// way only". Over a look (an intensity and a pan), an override let go and raised again plain with
// cues that no longer drive them: the levels its release held go on back to the look's, one way,
// and end there.
TEST_F (EngineEdgesAttack, anOverrideLetGoOverALookAndRaisedPlainGoesBackToTheLook)
{
    LookContent look;
    look.levels.push_back ({ (uint16_t) pan, (uint8_t) 60 });
    look.levels.push_back ({ (uint16_t) marker, (uint8_t) 100 });
    engine.loadLook (3, look, 0, 0);
    engine.playLook (3, false, false, 65535);
    frames (2);
    ASSERT_EQ (out (marker), 100);
    ASSERT_EQ (out (pan), 60);

    engine.loadCuelist (1, listOf ({ cueOf ({ { marker, 200 }, { pan, 200 } }, 0, 4000, 1000) }));
    engine.playCuelist (1, false, true, 65535);
    frames (10);
    ASSERT_EQ (out (marker), 200);
    ASSERT_EQ (out (pan), 200);
    engine.releaseCuelist (1, false, true);
    frames (8); // part of the way back
    ASSERT_LT (out (marker), 200);
    ASSERT_GT (out (marker), 100);
    engine.updateCuelist (1, listOf ({ cueOf ({ { dim, 100 } }, 0, 400, 0) }));
    engine.playCuelist (1, false, false, 65535);
    for (int i = 0; i < 60; ++i)
    {
        const int markerBefore = out (marker), panBefore = out (pan);
        engine.mergeLayers();
        ASSERT_LE (out (marker), markerBefore) << "frame " << i;
        ASSERT_GE (out (marker), 100) << "frame " << i;
        ASSERT_LE (out (pan), panBefore) << "frame " << i;
        ASSERT_GE (out (pan), 60) << "frame " << i;
    }
    frames (100); // the list plays on, its cues never touching the pan
    EXPECT_EQ (out (marker), 100);
    EXPECT_EQ (out (pan), 60);
}

// A list of one cue comes round to that cue: "The cue that plays keeps its place in time". Its
// dimmer lights for the first 500 ms of the cue's 1010; an edit that changes nothing a few frames
// into the second round leaves the dimmer to go dark and light again in the frames it would have.
TEST_F (EngineEdgesAttack, anEditOfAListOfOneCueAfterItCameRoundKeepsItsPlaceInTime)
{
    const auto oneCue = [] {
        auto cue = cueOf ({ { dim, 200 }, { other, 50 } }, 0, 1010, 0);
        cue.timings[(size_t) AttributeCategory::dimmer] = { (int) AttributeCategory::dimmer, 0, 500, 0, 1 };
        return listOf ({ cue });
    };
    for (const double fps : { 40.0, 30.0 })
    {
        SCOPED_TRACE (fps == 40.0 ? "40 fps" : "30 fps");
        DmxEngine::setFrameRate (fps);
        const auto framesToNextRound = [&] (bool edit) {
            engine.loadCuelist (1, oneCue());
            engine.playCuelist (1, false, false, 65535);
            // Into the second round: lit, dark, lit again.
            for (const int level : { 200, 0, 200 })
                for (int i = 0; i < 200 && out (dim) != level; ++i)
                    engine.mergeLayers();
            EXPECT_EQ (out (dim), 200);
            frames (5);
            if (edit)
                engine.updateCuelist (1, oneCue());
            int count = 0;
            for (const int level : { 0, 200 })
                for (; count < 400 && out (dim) != level; ++count)
                    engine.mergeLayers();
            unloadAndRestore();
            return count;
        };
        const int unedited = framesToNextRound (false);
        ASSERT_LT (unedited, 400);
        EXPECT_EQ (framesToNextRound (true), unedited);
    }
}
