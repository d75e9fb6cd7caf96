// The engine's registry of cue lists and looks, its layer list and observers.
#include "EngineFixture.h"

#include <array>
#include <functional>
#include <string>

namespace
{
struct EventLog : EngineObserver
{
    void engineLayerChanged (DmxEngineLayer* layer, int event, int, int) override { events.push_back ({ layer, event }); }
    std::vector<std::pair<DmxEngineLayer*, int>> events;
};

class EngineRegistryTest : public EngineFixture
{
protected:
    ~EngineRegistryTest() override { engine.unloadAll(); }

    void frames (int count)
    {
        for (int i = 0; i < count; ++i)
            engine.mergeLayers();
    }

    // A cue list of cues that each set one channel, 1 s fades, cue i lasting 2 s.
    static CuelistData listOf (std::vector<std::pair<int, int>> channelLevels)
    {
        CuelistData list;
        list.name = "List";
        for (auto [channel, level] : channelLevels)
        {
            CueData cue;
            cue.levels.push_back ({ (uint16_t) channel, (uint8_t) level });
            for (int i = 0; i < 9; ++i)
                cue.timings.push_back ({ i, 1000, 1000, 1000, 1 });
            list.cues.push_back (cue);
        }
        return list;
    }

    static LookContent lookOf (int channel, int level)
    {
        LookContent look;
        look.levels.push_back ({ (uint16_t) channel, (uint8_t) level });
        return look;
    }

    // A look of one channel playing under key 2, with the fade-out its release takes.
    void playLookBelow (int channel, int level, int fadeOutMs = 0)
    {
        engine.loadLook (2, lookOf (channel, level), 0, fadeOutMs);
        engine.playLook (2, false, false, 65535);
    }

    // The list under key 1, started as an override.
    DmxEngineLayer* playOverride (const CuelistData& list)
    {
        auto* layer = engine.loadCuelist (1, list);
        engine.playCuelist (1, false, true, 65535);
        return layer;
    }
};
} // namespace

TEST_F (EngineRegistryTest, unknownKeysAreRefused)
{
    EXPECT_FALSE (engine.playCuelist (3, false, false, 65535));
    EXPECT_FALSE (engine.releaseCuelist (3, false, false));
    EXPECT_FALSE (engine.playLook (3, false, false, 65535));
    EXPECT_FALSE (engine.releaseLook (3, false, false, true));
    EXPECT_FALSE (engine.hasLayers());

    // An update of an unknown key registers the data without a layer.
    engine.updateCuelist (3, listOf ({ { 1, 10 } }));
    EXPECT_EQ (engine.getCuelistLayer (3), nullptr);
    EXPECT_FALSE (engine.playCuelist (3, false, false, 65535));
}

TEST_F (EngineRegistryTest, loadingAKeyAgainReplacesItsLayer)
{
    auto* first = engine.loadCuelist (5, listOf ({ { 1, 10 } }));
    EventLog log;
    first->addObserver (&log);
    auto* other = engine.loadLook (6, lookOf (2, 20), 0, 0);

    auto* second = engine.loadCuelist (5, listOf ({ { 1, 30 } }));
    EXPECT_EQ (engine.getTopLayer(), second);
    // Listed once (the new layer may reuse the old one's address).
    engine.removeLayer (second);
    EXPECT_FALSE (engine.containsLayer (second));
    engine.addLayer (second);
    ASSERT_FALSE (log.events.empty());
    EXPECT_EQ (log.events.back(), std::make_pair (first, (int) layerDeleted));

    // The new layer is idle and stopped with a full master; a listed layer moves to the top, an unlisted one is not added.
    EXPECT_EQ (second->getState(), layerIdle);
    EXPECT_TRUE (second->isStopped());
    EXPECT_EQ (second->getMaster(), 65535);
    engine.moveLayerToTop (other);
    EXPECT_EQ (engine.getTopLayer(), other);
    DmxEngineLayer unlisted (&engine);
    engine.moveLayerToTop (&unlisted);
    EXPECT_FALSE (engine.containsLayer (&unlisted));
}

TEST_F (EngineRegistryTest, playingARunningListOnlyChangesItsMaster)
{
    engine.setCategory (1, AttributeCategory::dimmer);
    auto* layer = engine.loadCuelist (1, listOf ({ { 1, 200 }, { 1, 100 } }));
    ASSERT_TRUE (engine.playCuelist (1, false, false, 65535));
    frames (30);
    EXPECT_EQ (layer->getState(), layerRunning);
    EXPECT_EQ (out (1), 200);
    const auto clock = layer->getCueClock();

    ASSERT_TRUE (engine.playCuelist (1, false, false, 32768));
    EXPECT_EQ (layer->getCueClock(), clock);
    EXPECT_EQ (layer->getMaster(), 32768);
    frames (1);
    EXPECT_EQ (out (1), 100);

    // Released, it fades back to the default and goes idle.
    ASSERT_TRUE (engine.releaseCuelist (1, false, false));
    frames (40);
    EXPECT_EQ (layer->getState(), layerIdle);
    EXPECT_EQ (out (1), 0);
}

TEST_F (EngineRegistryTest, looksFadeTheirMasterInAndOut)
{
    engine.setCategory (4, AttributeCategory::dimmer);
    auto* layer = engine.loadLook (2, lookOf (4, 200), 2000, 1000);
    EXPECT_TRUE (layer->isStopped());
    EXPECT_TRUE (layer->hasChannel (4));
    frames (1);
    EXPECT_EQ (out (4), 0);

    ASSERT_TRUE (engine.playLook (2, false, false, 32768));
    frames (24); // about 1 s of 2 s
    EXPECT_NEAR (layer->getMaster(), 16384, 600);
    frames (26);
    EXPECT_EQ (layer->getMaster(), 32768);
    EXPECT_NEAR (out (4), 100, 1);

    ASSERT_TRUE (engine.releaseLook (2, false, false, true));
    frames (1);
    EXPECT_EQ (layer->getMaster(), 0);
    EXPECT_TRUE (layer->isStopped());
    EXPECT_EQ (out (4), 0);

    // An update applies the new content at once and restarts the master fade from 0.
    engine.updateLook (2, lookOf (5, 50));
    LookContent now;
    layer->captureContent (now);
    ASSERT_EQ (now.levels.size(), 2u);
    EXPECT_EQ (now.levels[1].channel, 5);
    EXPECT_EQ (now.levels[1].level, 50);
    EXPECT_EQ (layer->getMaster(), 0);
}

// A look let go at once (a long press in edit mode, Stop all), then stopped by its owner as the
// show control does: the stage lets go of it as a release does, a plain look's intensity to dark
// with its position kept, an override's channels back to where the stage held them.
TEST_F (EngineRegistryTest, aLookLetGoAtOnceLeavesTheStageAsItsReleaseDoes)
{
    constexpr int dimmer = 4, pan = 5;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (pan, AttributeCategory::position);
    engine.setDefaultLevel (pan, 128);
    LookContent look = lookOf (dimmer, 255);
    look.levels.push_back ({ (uint16_t) pan, 30 });

    struct Case
    {
        const char* name;
        bool override;
        int dimmerAfter, panAfter;
    };
    const Case cases[] = { { "plain", false, 0, 30 }, { "override", true, 0, 90 } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        holdLevels ({ { pan, 90 } }); // where a look released earlier left the head
        auto* layer = engine.loadLook (7, look, 0, 0);
        ASSERT_TRUE (engine.playLook (7, false, c.override, 65535));
        frames (2);
        ASSERT_EQ (out (dimmer), 255);
        ASSERT_EQ (out (pan), 30);

        ASSERT_TRUE (engine.releaseLook (7, false, c.override, true));
        layer->setStopped (true);
        frames (3);
        EXPECT_TRUE (layer->isStopped());
        EXPECT_EQ (out (dimmer), c.dimmerAfter);
        EXPECT_EQ (out (pan), c.panAfter);
    }
}

TEST_F (EngineRegistryTest, unloadAllStopsAndDeletesEveryRegistryLayer)
{
    auto& own = addLayer();
    own.setChannelValue (9, 9);
    engine.setDefaultLevel (3, 7);
    auto* list = engine.loadCuelist (1, listOf ({ { 3, 200 } }));
    auto* look = engine.loadLook (1, lookOf (4, 90), 0, 0);
    EventLog log;
    list->addObserver (&log);
    look->addObserver (&log);
    engine.playCuelist (1, false, false, 65535);
    engine.playLook (1, false, false, 65535);
    frames (30);
    EXPECT_EQ (out (3), 200);
    EXPECT_EQ (out (4), 90);

    engine.unloadAll();
    EXPECT_EQ (engine.getCuelistLayer (1), nullptr);
    EXPECT_EQ (engine.getLookLayer (1), nullptr);
    EXPECT_EQ (engine.getTopLayer(), &own);
    EXPECT_EQ (std::count_if (log.events.begin(), log.events.end(), [] (auto& e) { return e.second == layerDeleted; }), 2);
    frames (1);
    EXPECT_EQ (out (3), 7);
    EXPECT_EQ (out (9), 9);
    EXPECT_FALSE (engine.playCuelist (1, false, false, 65535));
}

TEST_F (EngineRegistryTest, anUpdateWithoutFadeInSetsTheMasterToFullEvenWhileItFades)
{
    auto* layer = engine.loadLook (3, lookOf (6, 80), 0, 2000);
    ASSERT_TRUE (engine.playLook (3, false, false, 65535));
    frames (2);
    ASSERT_TRUE (engine.releaseLook (3, false, false, false));
    frames (10);
    ASSERT_LT (layer->getMaster(), 65535);

    engine.updateLook (3, lookOf (6, 90));
    frames (5);
    EXPECT_EQ (layer->getMaster(), 65535);
}

// An override cue list gives back what lies below it when it is let go at any level: its release
// fades every channel it drives from where it stands to what the layers below give (a dimmer a
// plain layer holds, a position the stage holds), one way, over its fade-out; then it leaves the
// merge, and the stage stays what the other layers make it.
TEST_F (EngineRegistryTest, anOverrideListsReleaseFadesBackToWhatLiesBelowAndThenLeaves)
{
    constexpr int dimmer = 5, pan = 6;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (pan, AttributeCategory::position);
    engine.setDefaultLevel (pan, 128);
    holdLevels ({ { pan, 77 } });
    auto& plain = addLayer();
    plain.setChannelValue (dimmer, 100);

    auto list = listOf ({ { dimmer, 200 } });
    list.cues[0].levels.push_back ({ (uint16_t) pan, 30 });
    for (auto& t : list.cues[0].timings)
        t.holdMs = 3'600'000;
    auto* layer = engine.loadCuelist (1, list);

    struct Case
    {
        int master;
        std::array<int, 2> shown; // dimmer, pan
    };
    for (auto c : { Case { 65535, { 200, 30 } }, Case { 32768, { 150, 53 } } })
    {
        SCOPED_TRACE (c.master);
        engine.playCuelist (1, false, true, c.master);
        frames (30);
        const auto stage = [&] { return std::array { out (dimmer), out (pan) }; };
        ASSERT_EQ (stage(), c.shown);

        engine.releaseCuelist (1, false, true);
        auto last = stage();
        for (int frame = 0; frame < 60 && layer->getState() != layerIdle; ++frame)
        {
            frames (1);
            const auto now = stage();
            EXPECT_TRUE (now[0] <= last[0] && now[0] >= 100) << "dimmer " << now[0] << " after " << last[0];
            EXPECT_TRUE (now[1] >= last[1] && now[1] <= 77) << "pan " << now[1] << " after " << last[1];
            last = now;
        }
        EXPECT_EQ (layer->getState(), layerIdle);
        frames (5);
        EXPECT_EQ (stage(), (std::array { 100, 77 })) << "what lies below, for good";
        EXPECT_FALSE (layer->hasChannel (dimmer) || layer->hasChannel (pan));
    }
}

// An override cue list that was let go plays again at the level its master had, and plays on:
// whether its release ran out, it was released twice or it is still fading out when a go comes.
TEST_F (EngineRegistryTest, anOverrideListLetGoPlaysAgainAtItsMaster)
{
    constexpr int dimmer = 5;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    auto& plain = addLayer();
    plain.setChannelValue (dimmer, 100);
    auto list = listOf ({ { dimmer, 200 } });
    for (auto& t : list.cues[0].timings)
        t.holdMs = 3'600'000;
    auto* layer = engine.loadCuelist (1, list);

    struct Case
    {
        const char* name;
        std::function<void()> letGo;
    };
    const Case cases[] = {
        { "its release ran out", [&] {
             engine.releaseCuelist (1, false, true);
             for (int frame = 0; frame < 100 && layer->getState() != layerIdle; ++frame)
                 frames (1);
             frames (5);
         } },
        { "released twice", [&] {
             engine.releaseCuelist (1, false, true);
             frames (3);
             engine.releaseCuelist (1, false, true);
             frames (5);
         } },
        { "still fading out", [&] {
             engine.releaseCuelist (1, false, true);
             frames (3);
         } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        engine.playCuelist (1, false, true, 32768);
        frames (30);
        ASSERT_EQ (out (dimmer), 150);
        c.letGo();
        ASSERT_NE (layer->getState(), layerRunning);

        layer->go();
        frames (30);
        EXPECT_EQ (layer->getState(), layerRunning);
        EXPECT_FALSE (layer->isStopped());
        EXPECT_EQ (layer->getMaster(), 32768);
        EXPECT_EQ (out (dimmer), 150);
    }
}

// An override stopped while its release fades it out leaves what lies below as it is, in the
// very frame it stops: no channel dips towards its defaults on the way.
TEST_F (EngineRegistryTest, anOverrideStoppedWhileItFadesOutLeavesWhatLiesBelow)
{
    constexpr int dimmer = 5;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    auto& plain = addLayer();
    plain.setChannelValue (dimmer, 100);
    auto list = listOf ({ { dimmer, 200 } });
    for (auto& t : list.cues[0].timings)
    {
        t.holdMs = 3'600'000;
        t.fadeOutMs = 2000;
    }
    auto* layer = playOverride (list);
    frames (30);
    ASSERT_EQ (out (dimmer), 200);

    engine.releaseCuelist (1, false, true);
    for (int frame = 0; frame < 200 && out (dimmer) > 160; ++frame)
        frames (1);
    ASSERT_GT (out (dimmer), 100);
    ASSERT_LT (out (dimmer), 200);
    engine.releaseCuelist (1, false, true);
    EXPECT_EQ (layer->getState(), layerIdle);
    EXPECT_EQ (out (dimmer), 100);
    frames (1);
    EXPECT_EQ (out (dimmer), 100);
    EXPECT_FALSE (layer->hasChannel (dimmer));
}

// A cue list on a fader lowered to 0 is played at 0 and let go. A plain one runs its release out:
// its intensity is dark at once, its positions fade back to their defaults, and it stops. An
// override drops out at once: the stage follows the fader. Both end the same way when a frame is
// merged between the two steps.
TEST_F (EngineRegistryTest, aListOnAFaderLoweredToZeroEnds)
{
    constexpr int dimmer = 5, pan = 6;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (pan, AttributeCategory::position);
    engine.setDefaultLevel (pan, 128);
    engine.restoreDefaultLevels();
    auto& plain = addLayer();
    plain.setChannelValue (dimmer, 100);
    auto list = listOf ({ { dimmer, 200 } });
    list.cues[0].levels.push_back ({ (uint16_t) pan, 30 });
    for (auto& t : list.cues[0].timings)
        t.holdMs = 3'600'000;
    auto* layer = engine.loadCuelist (1, list);

    struct Case
    {
        const char* name;
        bool override, frameBetween;
    };
    for (auto c : { Case { "plain", false, false }, Case { "plain, a frame between", false, true },
                    Case { "override", true, false }, Case { "override, a frame between", true, true } })
    {
        SCOPED_TRACE (c.name);
        engine.playCuelist (1, false, c.override, 65535);
        frames (30);
        ASSERT_EQ (out (pan), 30);
        ASSERT_EQ (out (dimmer), 200);

        {
            const ScopedRankedLock oneStep (getEngineLayerLock());
            engine.playCuelist (1, false, c.override, 0);
            if (c.frameBetween)
                frames (1);
            engine.releaseCuelist (1, false, c.override);
        }
        frames (1);
        EXPECT_EQ (out (dimmer), 100);
        if (c.override)
        {
            EXPECT_EQ (layer->getState(), layerIdle);
            EXPECT_EQ (out (pan), 128);
        }
        for (int frame = 0; frame < 60 && layer->getState() != layerIdle; ++frame)
            frames (1);
        EXPECT_EQ (layer->getState(), layerIdle);
        frames (3);
        EXPECT_EQ (out (pan), 128);
        EXPECT_EQ (out (dimmer), 100);
        EXPECT_FALSE (layer->hasChannel (dimmer) || layer->hasChannel (pan));
    }
}

// An override cue list raised over the stage crossfades from what lies below, as an override
// look does: intensity below never dips, a held head moves from where it stands, one way only,
// whether the fader jumps up or is raised by hand.
TEST_F (EngineRegistryTest, anOverrideRaisedOverTheStageFadesOneWayFromWhatLiesBelow)
{
    constexpr int dimmer = 5, pan = 6;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (pan, AttributeCategory::position);
    engine.setDefaultLevel (pan, 128);
    engine.setInvert (pan);
    auto& plain = addLayer();
    plain.setChannelValue (dimmer, 255);

    // Its own values: dimmer 200, the pan at 230 on the wire (25 before the inversion).
    auto list = listOf ({ { dimmer, 200 } });
    list.cues[0].levels.push_back ({ (uint16_t) pan, 25 });
    for (auto& t : list.cues[0].timings)
    {
        t.fadeInMs = 2500;
        t.holdMs = 3'600'000;
    }
    auto* listLayer = engine.loadCuelist (1, list);
    LookContent look { list.cues[0].levels, {} };
    auto* lookLayer = engine.loadLook (2, look, 2500, 0);

    struct Case
    {
        const char* name;
        bool isList, atOnce;
    };
    for (auto c : { Case { "list, at once", true, true }, Case { "list, by hand", true, false },
                    Case { "look, at once", false, true }, Case { "look, by hand", false, false } })
    {
        SCOPED_TRACE (c.name);
        holdLevels ({ { pan, 255 - 204 } }); // 204 on the wire
        ASSERT_EQ (out (pan), 204);
        auto raise = [&] (int master) {
            if (c.isList)
                engine.playCuelist (1, false, true, master);
            else
                engine.playLook (2, false, true, master);
        };
        int lastDimmer = 255, lastPan = 204;
        for (int frame = 0; frame < 24 * 4; ++frame)
        {
            if (c.atOnce ? frame == 0 : frame <= 24)
                raise (c.atOnce ? 65535 : 65535 * frame / 24);
            frames (1);
            EXPECT_TRUE (out (dimmer) <= lastDimmer && out (dimmer) >= 200)
                << "dimmer " << out (dimmer) << " after " << lastDimmer << " in frame " << frame;
            EXPECT_TRUE (out (pan) >= lastPan && out (pan) <= 230)
                << "pan " << out (pan) << " after " << lastPan << " in frame " << frame;
            lastDimmer = out (dimmer);
            lastPan = out (pan);
        }
        EXPECT_EQ (out (dimmer), 200);
        EXPECT_EQ (out (pan), 230);

        if (c.isList)
        {
            engine.releaseCuelist (1, false, true);
            engine.releaseCuelist (1, false, true);
            EXPECT_EQ (listLayer->getState(), layerIdle);
        }
        else
        {
            engine.releaseLook (2, false, true, true);
            frames (1);
            EXPECT_TRUE (lookLayer->isStopped());
        }
        frames (2);
        EXPECT_EQ (out (dimmer), 255);
        EXPECT_EQ (out (pan), 204);
    }
}

// A list released and played again while its release fades a channel out: the channel crossfades
// from where it stands into the first cue, one way, without a jump back up.
TEST_F (EngineRegistryTest, aGoDuringAReleaseFadesOnFromWhereTheChannelStands)
{
    constexpr int dimmer = 5;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    auto list = listOf ({ { dimmer, 200 } });
    for (auto& t : list.cues[0].timings)
    {
        t.holdMs = 3'600'000;
        t.fadeOutMs = 500;
    }
    auto* layer = engine.loadCuelist (1, list);
    engine.playCuelist (1, false, false, 65535);
    frames (30);
    ASSERT_EQ (out (dimmer), 200);

    engine.releaseCuelist (1, false, false);
    frames (6); // a quarter of a second of the half-second fade-out
    ASSERT_EQ (layer->getState(), layerFadingOut);
    const int atGo = out (dimmer);
    ASSERT_LT (atGo, 150);
    ASSERT_GT (atGo, 50);

    engine.playCuelist (1, false, false, 65535);
    int last = atGo;
    for (int frame = 0; frame < 30; ++frame)
    {
        frames (1);
        EXPECT_TRUE (out (dimmer) >= last && out (dimmer) <= last + 10)
            << "dimmer " << out (dimmer) << " after " << last << " in frame " << frame;
        last = out (dimmer);
    }
    EXPECT_EQ (out (dimmer), 200);
}

// A click on a cue row of an override cue list that plays puts the clicked cue on stage; a
// channel only an earlier cue drove goes back to what lies below it, as a step to that cue
// would leave it, whether the list then waits on the cue or plays on.
TEST_F (EngineRegistryTest, aJumpInAnOverrideListGivesAnEarlierCuesChannelBackToWhatLiesBelow)
{
    for (int c = 0; c < 3; ++c)
        engine.setCategory (c, AttributeCategory::dimmer);
    auto& below = addLayer();
    below.setChannelValue (0, 255);
    frames (2);
    auto* layer = engine.loadCuelist (1, listOf ({ { 0, 100 }, { 1, 101 }, { 2, 102 } }));

    for (bool keepRunning : { false, true })
    {
        SCOPED_TRACE (keepRunning ? "playing on" : "waiting on the cue");
        engine.playCuelist (1, false, true, 65535);
        frames (36); // the first cue fully in
        ASSERT_EQ (out (0), 100);

        layer->jumpToCue (2, keepRunning);
        frames (36);
        EXPECT_EQ (out (2), 102);
        EXPECT_EQ (out (0), 255) << "what lies below the override";

        engine.releaseCuelist (1, false, true);
        engine.releaseCuelist (1, false, true);
        frames (2);
        ASSERT_EQ (layer->getState(), layerIdle);
        ASSERT_EQ (out (0), 255);
    }
}

// A plain look with an effect on a head's pan, let go by its fade-out or at once (a long press,
// a fader thrown to 0): the head stays where the look put it, as a plain look leaves its
// positions, without the effect's last offset, which no layer drives any more.
TEST_F (EngineRegistryTest, aPlainLookWithAnEffectLeavesItsPositionWithoutTheEffectsOffset)
{
    constexpr int dimmer = 4, pan = 5;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (pan, AttributeCategory::position);
    engine.setDefaultLevel (pan, 128);
    LookContent look = lookOf (dimmer, 255);
    look.levels.push_back ({ (uint16_t) pan, 30 });
    // A slow square: the same offset all the while.
    look.oscillators = { { pan, -1, waveformSquare, 20000, 0, 250, 5000 } };

    struct Case
    {
        const char* name;
        int fadeOutMs;
        bool immediate;
    };
    for (auto c : { Case { "its fade-out", 500, false }, Case { "no fade-out", 0, false }, Case { "at once", 500, true } })
    {
        SCOPED_TRACE (c.name);
        auto* layer = engine.loadLook (7, look, 0, c.fadeOutMs);
        ASSERT_TRUE (engine.playLook (7, false, false, 65535));
        frames (5);
        ASSERT_EQ (out (dimmer), 255);
        ASSERT_NE (out (pan), 30) << "the effect moves the pan";

        ASSERT_TRUE (engine.releaseLook (7, false, false, c.immediate));
        for (int frame = 0; frame < 40 && ! layer->isStopped(); ++frame)
            frames (1);
        ASSERT_TRUE (layer->isStopped());
        frames (2);
        EXPECT_EQ (out (dimmer), 0);
        EXPECT_EQ (out (pan), 30);
    }
}

// A plain look and an override cue list over it switched on in one step (a snapshot's recall,
// one OSC bundle): the override fades from the look below, which is on stage in the same frame,
// one way to its own levels: the dimmer never drops to the dark the stage showed before, and a
// 16-bit tilt the look sets never falls back to the default the stage held before rising.
TEST_F (EngineRegistryTest, anOverrideSwitchedOnWithTheLookBelowItFadesFromThatLook)
{
    constexpr int dimmer = 5, tilt = 6, tiltFine = 7;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (tilt, AttributeCategory::position);
    engine.setSubcategory (tilt, PositionSubcategory::tilt);
    engine.setCategory (tiltFine, AttributeCategory::position);
    engine.setSubcategory (tiltFine, PositionSubcategory::tiltFine);
    engine.setDefaultLevel (tilt, 128);
    frames (2);
    auto look = lookOf (dimmer, 255);
    look.levels.push_back ({ (uint16_t) tilt, 200 });
    look.levels.push_back ({ (uint16_t) tiltFine, 10 });
    engine.loadLook (2, look, 0, 0);
    auto list = listOf ({ { dimmer, 200 } });
    list.cues[0].levels.push_back ({ (uint16_t) tilt, 240 });
    list.cues[0].levels.push_back ({ (uint16_t) tiltFine, 250 });
    for (auto& t : list.cues[0].timings)
    {
        t.fadeInMs = 2500;
        t.holdMs = 3'600'000;
    }
    engine.loadCuelist (1, list);

    ASSERT_TRUE (engine.playLook (2, false, false, 65535));
    ASSERT_TRUE (engine.playCuelist (1, false, true, 65535));
    auto tilt16 = [&] { return out (tilt) * 256 + out (tiltFine); };
    int last = 255, lastTilt = 200 * 256 + 10;
    for (int frame = 0; frame < 24 * 4; ++frame)
    {
        frames (1);
        EXPECT_TRUE (out (dimmer) <= last && out (dimmer) >= 200)
            << "dimmer " << out (dimmer) << " after " << last << " in frame " << frame;
        EXPECT_TRUE (tilt16() >= lastTilt && tilt16() <= 240 * 256 + 250)
            << "tilt " << tilt16() << " after " << lastTilt << " in frame " << frame;
        last = out (dimmer);
        lastTilt = tilt16();
    }
    EXPECT_EQ (out (dimmer), 200);
    EXPECT_EQ (tilt16(), 240 * 256 + 250);
}

// A save of a list whose release runs (its times, its effects, its cues or their looks changed)
// starts and lights nothing: the release, plain or override, goes on frame for frame as it would
// without the save, and the effects of the released cue end with it, whatever the save set.
TEST_F (EngineRegistryTest, aSaveDuringAReleaseLetsTheReleaseRunOnAsItWas)
{
    constexpr int dimmer = 5, pan = 6;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (pan, AttributeCategory::position);
    engine.setDefaultLevel (pan, 128);
    auto list = listOf ({ { dimmer, 200 }, { dimmer, 100 }, { dimmer, 50 } });
    for (size_t i = 0; i < list.cues.size(); ++i)
    {
        auto& cue = list.cues[i];
        cue.cueId = (int) i + 1;
        cue.levels.push_back ({ (uint16_t) pan, 30 });
        cue.oscillators.push_back ({ pan, -1, waveformTriangle, 700, 0, 250, 0 });
    }

    struct Edit
    {
        const char* name;
        std::function<void (CuelistData&)> apply;
    };
    const std::vector<Edit> edits {
        { "nothing saved", {} },
        { "times changed", [] (CuelistData& l) { for (auto& t : l.cues[1].timings) t.fadeOutMs = 3000; } },
        { "effects taken out", [] (CuelistData& l) { for (auto& c : l.cues) c.oscillators.clear(); } },
        { "the released cue removed", [] (CuelistData& l) { l.cues.erase (l.cues.begin() + 1); } },
        { "a cue added before", [] (CuelistData& l) { l.cues.insert (l.cues.begin(), l.cues[2]); l.cues[0].cueId = 9; } },
        { "a cue's look changed", [] (CuelistData& l) { l.cues[1].levels[0].level = 7; } },
    };
    for (bool override : { false, true })
    {
        std::vector<std::array<int, 3>> asReleased;
        for (const auto& edit : edits)
        {
            SCOPED_TRACE (std::string (override ? "override, " : "plain, ") + edit.name);
            auto* layer = engine.loadCuelist (1, list);
            engine.playCuelist (1, false, override, 65535);
            frames (60); // the second cue in, its effect running
            engine.releaseCuelist (1, false, override);
            frames (3);
            if (edit.apply)
            {
                auto changed = list;
                edit.apply (changed);
                engine.updateCuelist (1, changed);
            }
            std::vector<std::array<int, 3>> stage;
            for (int frame = 0; frame < 100 && layer->getState() != layerIdle; ++frame)
            {
                frames (1);
                stage.push_back ({ out (dimmer), out (pan), layer->getOscillatorCount() });
            }
            ASSERT_EQ (layer->getState(), layerIdle);
            if (! edit.apply)
                asReleased = stage;
            EXPECT_EQ (stage, asReleased);
            frames (2);
            EXPECT_EQ (layer->getOscillatorCount(), 0);
            EXPECT_EQ (out (dimmer), 0);
            EXPECT_EQ (out (pan), 128);
        }
    }
}

// An override list's first cue that sets a channel at once (no fade-in, no hold, no fade-out, the
// cue held by another category's time), switched on in the step a plain look below it comes on:
// the override holds its own levels for the cue, also a level the stage held before the step
// (a 16-bit pan's fine part at 0 included); the look below shows only where the override lets it.
TEST_F (EngineRegistryTest, anOverrideSwitchedOnWithTheLookBelowHoldsALevelItSetsAtOnce)
{
    constexpr int dimmer = 5, pan = 6, panFine = 7;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    for (auto [channel, part] : { std::pair { pan, PositionSubcategory::pan }, { panFine, PositionSubcategory::panFine } })
    {
        engine.setCategory (channel, AttributeCategory::position);
        engine.setSubcategory (channel, part);
    }
    engine.setDefaultLevel (pan, 128);
    using Levels = std::vector<std::pair<int, int>>;
    struct Case
    {
        const char* name;
        Levels below, own;
    };
    const std::vector<Case> cases {
        { "dimmer to a level", { { dimmer, 255 } }, { { dimmer, 10 } } },
        { "dimmer to the dark the stage held", { { dimmer, 255 } }, { { dimmer, 0 } } },
        { "pan to a level", { { pan, 30 } }, { { pan, 90 } } },
        { "pan to the default the stage held", { { pan, 30 } }, { { pan, 128 } } },
        { "16-bit pan, its fine part to the 0 the stage held",
          { { pan, 30 }, { panFine, 77 } }, { { pan, 90 }, { panFine, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        frames (2);
        ASSERT_EQ (out (dimmer), 0);
        ASSERT_EQ (out (pan), 128);
        ASSERT_EQ (out (panFine), 0);
        LookContent look;
        for (auto [channel, level] : c.below)
            look.levels.push_back ({ (uint16_t) channel, (uint8_t) level });
        engine.loadLook (2, look, 0, 0);
        auto list = listOf ({ c.own.front() });
        for (size_t i = 1; i < c.own.size(); ++i)
            list.cues[0].levels.push_back ({ (uint16_t) c.own[i].first, (uint8_t) c.own[i].second });
        for (auto& t : list.cues[0].timings)
            t = { t.group, 0, 0, -1, 1 };
        list.cues[0].timings[0].holdMs = 5000; // the cue lasts, its channels are set at once
        engine.loadCuelist (1, list);

        ASSERT_TRUE (engine.playLook (2, false, false, 65535));
        ASSERT_TRUE (engine.playCuelist (1, false, true, 65535));
        std::vector<Levels> stage;
        for (int frame = 0; frame < 48; ++frame)
        {
            frames (1);
            stage.emplace_back();
            for (auto [channel, level] : c.own)
                stage.back().push_back ({ channel, out (channel) });
        }
        EXPECT_EQ (stage, std::vector<Levels> (48, c.own));
        engine.unloadAll();
        frames (2);
    }
}

// A jump that pauses an override list on a cue gives the channels of the cues before it back to
// what lies below, also one that only an effect drove (its start is taken at the jump): the pan
// the look below holds, not the level the effect last left.
TEST_F (EngineRegistryTest, aPausingJumpGivesAChannelOnlyAnEffectDroveBackToWhatLiesBelow)
{
    constexpr int dimmer = 5, pan = 6;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (pan, AttributeCategory::position);
    engine.setSubcategory (pan, PositionSubcategory::pan);
    engine.setDefaultLevel (pan, 128);
    engine.loadLook (2, lookOf (pan, 30), 0, 0);
    auto list = listOf ({ { dimmer, 100 }, { dimmer, 200 } });
    list.cues[0].oscillators.push_back ({ pan, -1, waveformTriangle, 700, 0, 250, 0 });
    auto* layer = engine.loadCuelist (1, list);
    ASSERT_TRUE (engine.playLook (2, false, false, 65535));
    frames (2);
    ASSERT_EQ (out (pan), 30);
    ASSERT_TRUE (engine.playCuelist (1, false, true, 65535));
    frames (10);
    ASSERT_NE (out (pan), 30);

    layer->jumpToCue (1, false);
    frames (1);
    EXPECT_EQ (layer->getState(), layerPaused);
    EXPECT_EQ (out (dimmer), 200);
    EXPECT_EQ (out (pan), 30);
}

namespace
{
// Sets every timing of the cue.
void setTimes (CueData& cue, int fadeInMs, int holdMs, int fadeOutMs)
{
    for (auto& t : cue.timings)
    {
        t.fadeInMs = fadeInMs;
        t.holdMs = holdMs;
        t.fadeOutMs = fadeOutMs;
    }
}

// Merges the layers once, as a frame of the engine thread would, the first time the layer it
// watches announces it runs.
struct FrameWhenRunning : EngineObserver
{
    explicit FrameWhenRunning (DmxEngine& e) : engine (e) {}
    void engineLayerChanged (DmxEngineLayer*, int event, int, int) override
    {
        if (armed && event == layerRunning)
        {
            armed = false;
            engine.mergeLayers();
        }
    }
    DmxEngine& engine;
    bool armed = false;
};
} // namespace

// A fader set to override raised after the remote's Run, Next or Previous reached its list (fresh,
// or after a drop to 0): it plays the list as an override, from where the remote put it; a frame
// merged while the raise is under way changes nothing.
TEST_F (EngineRegistryTest, aFaderRaisedAfterTheRemotePlaysItsListAsTheFaderIsSet)
{
    constexpr int first = 5, second = 6;
    engine.setCategory (first, AttributeCategory::dimmer);
    engine.setCategory (second, AttributeCategory::dimmer);
    auto& below = addLayer();
    below.setChannelValue (first, 200);
    const auto list = listOf ({ { first, 50 }, { second, 120 } });

    struct Case
    {
        const char* name;
        std::function<void (DmxEngineLayer&)> remote;
        int channel, level;
    };
    const Case cases[] = {
        { "Run", [] (DmxEngineLayer& l) { l.go(); }, first, 50 },
        { "Next", [] (DmxEngineLayer& l) { l.nextCue (false); }, second, 120 },
        { "Next, playing at once", [] (DmxEngineLayer& l) { l.nextCue (true); }, second, 120 },
        { "Previous", [] (DmxEngineLayer& l) { l.previousCue (false); }, first, 50 },
    };
    FrameWhenRunning frameBetween (engine);
    for (auto& c : cases)
        for (const bool droppedBefore : { false, true })
            for (const bool frameInTheRaise : { false, true })
            {
                SCOPED_TRACE (std::string (c.name) + (droppedBefore ? ", after a drop to 0" : ", fresh")
                              + (frameInTheRaise ? ", a frame in the raise" : ""));
                // As a fader loads it: the layer holds its cues, so the remote can reach them at once.
                auto* layer = engine.loadCuelist (1, list);
                layer->loadCuelist (list);
                layer->addObserver (&frameBetween);
                if (droppedBefore)
                {
                    engine.playCuelist (1, false, true, 65535);
                    frames (10);
                    const ScopedRankedLock oneStep (getEngineLayerLock());
                    engine.playCuelist (1, false, true, 0);
                    engine.releaseCuelist (1, false, true);
                }
                frames (3);
                ASSERT_EQ (out (first), 200);
                c.remote (*layer);
                frames (3);

                frameBetween.armed = frameInTheRaise;
                engine.playCuelist (1, false, true, 65535);
                frames (36);
                EXPECT_FALSE (layer->isStopped());
                EXPECT_EQ (out (c.channel), c.level);
                layer->removeObserver (&frameBetween);
            }
}

// A list let go goes on fading out whatever step comes: next, previous and the jump neither
// pause it nor hold a level.
TEST_F (EngineRegistryTest, aListLetGoFadesOutWhateverStepComes)
{
    constexpr int dimmer = 5;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    auto* layer = engine.loadCuelist (1, listOf ({ { dimmer, 200 }, { dimmer, 100 } }));
    const std::pair<const char*, std::function<void()>> steps[] = {
        { "next", [&] { layer->nextCue (false); } },
        { "next, playing at once", [&] { layer->nextCue (true); } },
        { "previous", [&] { layer->previousCue (false); } },
        { "jump", [&] { layer->jumpToCue (1, false); } },
    };
    for (auto& [name, step] : steps)
    {
        SCOPED_TRACE (name);
        engine.playCuelist (1, false, false, 65535);
        frames (30);
        ASSERT_EQ (out (dimmer), 200);
        engine.releaseCuelist (1, false, false);
        frames (6);
        ASSERT_EQ (layer->getState(), layerFadingOut);
        step();
        EXPECT_EQ (layer->getState(), layerFadingOut);
        frames (30);
        EXPECT_EQ (layer->getState(), layerIdle);
        EXPECT_EQ (out (dimmer), 0);
    }
}

// A list that does not play, moved to another cue (paused, or running and stepped without
// playing at once), leaves the stage as it was until it goes on, whatever its fades were doing.
TEST_F (EngineRegistryTest, aListMovedWithoutPlayingLeavesTheStageAsItWas)
{
    constexpr int dimmer = 5, other = 6;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (other, AttributeCategory::dimmer);

    // Cue 1 without fade-out lit; or cue 2 without fade-out half-way into its crossfade from cue 1.
    auto lit = listOf ({ { dimmer, 200 }, { other, 100 }, { other, 150 } });
    setTimes (lit.cues[0], 0, 60'000, 0);
    auto crossfading = listOf ({ { dimmer, 200 }, { dimmer, 100 }, { other, 150 } });
    setTimes (crossfading.cues[0], 0, 1000, 1000);
    setTimes (crossfading.cues[1], 2000, 60'000, -1);
    struct Stage
    {
        const char* name;
        const CuelistData* list;
        int frames;
    };
    const Stage stages[] = { { "a cue without fade-out lit", &lit, 10 },
                             { "a crossfade into a cue without fade-out", &crossfading, 48 } };
    struct Step
    {
        const char* name;
        bool pausedFirst;
        std::function<void (DmxEngineLayer&)> step;
    };
    const Step steps[] = {
        { "paused, row clicked", true, [] (DmxEngineLayer& l) { l.jumpToCue (2, false); } },
        { "paused, row clicked, playing at once", true, [] (DmxEngineLayer& l) { l.jumpToCue (2, true); } },
        { "paused, next", true, [] (DmxEngineLayer& l) { l.nextCue (false); } },
        { "paused, previous", true, [] (DmxEngineLayer& l) { l.previousCue (false); } },
        { "running, next", false, [] (DmxEngineLayer& l) { l.nextCue (false); } },
        { "running, previous", false, [] (DmxEngineLayer& l) { l.previousCue (false); } },
    };
    for (auto& stage : stages)
        for (auto& s : steps)
        {
            SCOPED_TRACE (std::string (stage.name) + ", " + s.name);
            auto* layer = engine.loadCuelist (1, *stage.list);
            engine.playCuelist (1, false, false, 65535);
            frames (stage.frames);
            if (s.pausedFirst)
            {
                layer->pause();
                frames (2);
            }
            const int before = out (dimmer);
            ASSERT_GT (before, 0);

            s.step (*layer);
            for (int frame = 0; frame < 10; ++frame)
            {
                frames (1);
                ASSERT_EQ (out (dimmer), before) << "frame " << frame;
            }
            EXPECT_EQ (layer->getState(), layerPaused);

            // Going on, the cue it stands at comes in and what stood goes out.
            layer->go();
            frames (60);
            EXPECT_EQ (layer->getState(), layerRunning);
            if (layer->getCurrentCue() == 2)
                EXPECT_EQ (out (dimmer), 0);
            engine.unloadAll();
        }
}

// A list waiting for its next cue's trigger, saved, keeps its cue lit; when the trigger or Go
// comes, the next cue takes the channel over without a frame of both added up.
TEST_F (EngineRegistryTest, aWaitingListSavedHandsOverWithoutAddingUp)
{
    constexpr int dimmer = 5;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    auto list = listOf ({ { dimmer, 160 }, { dimmer, 120 } });
    setTimes (list.cues[0], 0, 1000, 1000);
    setTimes (list.cues[1], 0, 60'000, 1000);
    SnapshotCueTrigger trigger;
    trigger.source = EventSource::keyboard;
    trigger.key = KeyStroke ('g');
    list.cues[1].triggers.push_back (trigger);
    auto* layer = engine.loadCuelist (1, list);
    engine.playCuelist (1, false, false, 65535);
    frames (30);
    ASSERT_EQ (layer->getState(), layerWaitingForTrigger);
    ASSERT_EQ (out (dimmer), 160);

    setTimes (list.cues[0], 0, 500, 1000);
    engine.updateCuelist (1, list);
    frames (2);
    EXPECT_EQ (layer->getState(), layerWaitingForTrigger);
    EXPECT_EQ (out (dimmer), 160);

    layer->go();
    for (int frame = 0; frame < 30; ++frame)
    {
        frames (1);
        ASSERT_LE (out (dimmer), 160) << "frame " << frame;
    }
    EXPECT_EQ (out (dimmer), 120);
}

// An override list's channel that its cue has let go of follows what lies below it: released
// below, it goes dark with it.
TEST_F (EngineRegistryTest, anOverridesChannelLetGoFollowsWhatLiesBelow)
{
    constexpr int dimmer = 5, other = 6;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (other, AttributeCategory::dimmer);
    playLookBelow (dimmer, 60);
    auto list = listOf ({ { dimmer, 200 }, { other, 100 } });
    setTimes (list.cues[1], 1000, 60'000, 1000);
    auto* layer = playOverride (list);
    frames (48);
    ASSERT_EQ (out (dimmer), 200);
    frames (48);
    ASSERT_EQ (out (other), 100);
    ASSERT_EQ (out (dimmer), 60);

    engine.releaseLook (2, false, false, true);
    frames (3);
    EXPECT_EQ (out (dimmer), 0);

    // Taken again by a later cue, it fades from what lies below then.
    engine.playLook (2, false, false, 65535);
    frames (3);
    EXPECT_EQ (out (dimmer), 60);
}

// An override in a radio group (additive as well) mixes its level over what lies below it, not
// over itself: at half its master over a dark channel it gives half its level, over a look the
// mix of the two.
TEST_F (EngineRegistryTest, anOverrideInARadioGroupMixesOverWhatLiesBelowOnly)
{
    constexpr int dark = 5, lit = 6;
    engine.setCategory (dark, AttributeCategory::dimmer);
    engine.setCategory (lit, AttributeCategory::dimmer);
    auto& below = addLayer();
    below.setChannelValue (lit, 100);
    auto list = listOf ({ { dark, 200 } });
    list.cues[0].levels.push_back ({ (uint16_t) lit, 200 });
    setTimes (list.cues[0], 0, 60'000, 0);
    engine.loadCuelist (1, list);
    engine.playCuelist (1, true, true, 32768);
    frames (5);
    EXPECT_EQ (out (dark), 100);
    EXPECT_EQ (out (lit), 150);
}

// An override's channel that only its effect still held when its fade had run back, or that only
// an effect drove, is let go once the effect ends with its cue: it shows what lies below, and
// follows it when that changes. A 16-bit pan let go follows in both bytes.
TEST_F (EngineRegistryTest, anOverridesChannelFollowsWhatLiesBelowOnceItsEffectEnds)
{
    constexpr int dimmer = 5, pan = 6, panFine = 7, other = 8;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (other, AttributeCategory::dimmer);
    engine.setCategory (pan, AttributeCategory::position);
    engine.setSubcategory (pan, PositionSubcategory::pan);
    engine.setCategory (panFine, AttributeCategory::position);
    engine.setSubcategory (panFine, PositionSubcategory::panFine);
    engine.setDefaultLevel (pan, 128);
    const OscillatorSetting dimmerWave { dimmer, -1, waveformTriangle, 700, 0, 250, 0 };
    const OscillatorSetting panWave { pan, -1, waveformTriangle, 700, 0, 250, 0 };

    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> below; // what lies below: channel, level
        std::function<void (CueData&)> firstCue;
    };
    const Case cases[] = {
        { "a dimmer faded up and back under its effect, within its cue", { { dimmer, 60 } }, [&] (CueData& cue) {
              cue.levels = { { (uint16_t) dimmer, 200 } };
              cue.timings[(size_t) storedNumber (AttributeCategory::dimmer)] = { 7, 250, 250, 250, 1 };
              cue.oscillators.push_back (dimmerWave);
          } },
        { "a pan only an effect drove", { { pan, 30 } }, [&] (CueData& cue) { cue.oscillators.push_back (panWave); } },
        { "a 16-bit pan faded there and back", { { pan, 30 }, { panFine, 40 } }, [&] (CueData& cue) {
              cue.levels = { { (uint16_t) pan, 200 }, { (uint16_t) panFine, 10 } };
          } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LookContent look;
        for (auto [channel, level] : c.below)
            look.levels.push_back ({ (uint16_t) channel, (uint8_t) level });
        engine.loadLook (2, look, 0, 0);
        engine.playLook (2, false, false, 65535);
        frames (2);
        auto list = listOf ({ { other, 90 }, { other, 100 } });
        c.firstCue (list.cues[0]);
        setTimes (list.cues[1], 1000, 60'000, 1000);
        engine.loadCuelist (1, list);
        engine.playCuelist (1, false, true, 65535);
        // Cue 1 lasts 2 s; 1 s into cue 2.
        frames (120);
        for (auto [channel, level] : c.below)
            EXPECT_EQ (out (channel), level) << "channel " << channel << ", under the list";

        for (auto& level : look.levels)
            level.level = (uint8_t) (level.level + 20);
        engine.updateLook (2, look);
        frames (3);
        for (auto [channel, level] : c.below)
            EXPECT_EQ (out (channel), level + 20) << "channel " << channel << ", changed below";
        engine.unloadAll();
    }
}

// An override's fades go back to what lies below now, not to what lay there when it took the
// channel: a cue that darkens a channel while a look lights it below keeps it dark when the look
// has gone, through the end of the cue's dimmer fades.
TEST_F (EngineRegistryTest, anOverridesFadeGoesBackToWhatLiesBelowNow)
{
    constexpr int dimmer = 5, pan = 6;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (pan, AttributeCategory::position);
    playLookBelow (dimmer, 100);
    auto list = listOf ({ { dimmer, 0 } });
    list.cues[0].levels.push_back ({ (uint16_t) pan, 50 });
    setTimes (list.cues[0], 0, 60'000, 0);
    // The dimmer goes back after 1 s; the pan keeps the cue going.
    list.cues[0].timings[(size_t) storedNumber (AttributeCategory::dimmer)] = { storedNumber (AttributeCategory::dimmer), 0, 500, 500, 1 };
    playOverride (list);
    frames (2);
    ASSERT_EQ (out (dimmer), 0);

    engine.releaseLook (2, false, false, true);
    int highest = 0;
    for (int i = 0; i < 48; ++i)
    {
        frames (1);
        highest = std::max (highest, (int) out (dimmer));
    }
    EXPECT_EQ (highest, 0);
    EXPECT_EQ (out (pan), 50);
}

// A fader whose element was made an override while its list played as a plain list: lowering it
// lets the list go as it plays, back to the defaults, rather than holding its levels as an
// override over nothing.
TEST_F (EngineRegistryTest, aPlayingListLetGoAsAnOverrideLetsGoAsItPlays)
{
    constexpr int pan = 6;
    engine.setCategory (pan, AttributeCategory::position);
    engine.setDefaultLevel (pan, 128);
    auto list = listOf ({ { pan, 200 } });
    setTimes (list.cues[0], 0, 60'000, 500);
    auto* layer = engine.loadCuelist (1, list);
    engine.playCuelist (1, false, false, 65535);
    frames (3);
    ASSERT_EQ (out (pan), 200);

    engine.playCuelist (1, false, true, 0);
    engine.releaseCuelist (1, false, true);
    frames (24);
    EXPECT_EQ (layer->getState(), layerIdle);
    EXPECT_EQ (out (pan), 128);
}

// A list waiting for its next cue's trigger lets a cue's channel go on going back as it plays:
// the fade ends at what lies below now, not at what lay there when the cue took the channel.
TEST_F (EngineRegistryTest, anOverrideWaitingForATriggerFadesBackToWhatLiesBelowNow)
{
    constexpr int dimmer = 5, pan = 6;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (pan, AttributeCategory::position);
    playLookBelow (dimmer, 100);
    auto list = listOf ({ { dimmer, 0 }, { pan, 90 } });
    list.cues[0].levels.push_back ({ (uint16_t) pan, 50 });
    setTimes (list.cues[0], 0, 1000, 1000);
    // The dimmer goes back over 2 s after 0.2 s; the pan holds the cue for 1 s.
    list.cues[0].timings[(size_t) storedNumber (AttributeCategory::dimmer)] = { storedNumber (AttributeCategory::dimmer), 0, 200, 2000, 1 };
    SnapshotCueTrigger trigger;
    trigger.source = EventSource::keyboard;
    trigger.key = KeyStroke ('g');
    list.cues[1].triggers.push_back (trigger);
    auto* layer = playOverride (list);
    frames (2);
    ASSERT_EQ (out (dimmer), 0);
    frames (30);
    ASSERT_EQ (layer->getState(), layerWaitingForTrigger);
    const int before = out (dimmer);
    ASSERT_GT (before, 0);
    ASSERT_LT (before, 100);

    engine.releaseLook (2, false, false, true);
    int highest = 0;
    for (int i = 0; i < 60; ++i)
    {
        frames (1);
        highest = std::max (highest, (int) out (dimmer));
    }
    EXPECT_LE (highest, before);
    EXPECT_EQ (out (dimmer), 0);
    EXPECT_EQ (out (pan), 50);
}

// An override paused half-way through a fade, while what lies below it moves, goes on from the
// level it stood at when the list goes on, rather than jumping towards the new level below.
TEST_F (EngineRegistryTest, anOverridePausedWhileTheLevelBelowMovesGoesOnWithoutAJump)
{
    constexpr int pan = 6;
    engine.setCategory (pan, AttributeCategory::position);
    playLookBelow (pan, 0);
    frames (2);
    auto list = listOf ({ { pan, 200 } });
    setTimes (list.cues[0], 2000, 60'000, 1000);
    auto* layer = playOverride (list);
    frames (24);
    layer->pause();
    frames (1);
    const int paused = out (pan);
    ASSERT_GT (paused, 50);
    ASSERT_LT (paused, 150);

    engine.updateLook (2, lookOf (pan, 100));
    frames (3);
    ASSERT_EQ (out (pan), paused);
    layer->go();
    frames (1);
    // A frame of the 2 s fade moves the pan by a few steps at most.
    EXPECT_LE (std::abs (out (pan) - paused), 5);
    frames (48);
    EXPECT_EQ (out (pan), 200);
}

// An override fading in while what lies below it moves the other way (a look fading out below)
// goes one way from where the stage stood to its own level: it never dips past it on the way.
TEST_F (EngineRegistryTest, anOverrideFadingInOverALookFadingOutGoesOneWay)
{
    constexpr int dimmer = 5;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    playLookBelow (dimmer, 200, 1000);
    frames (2);
    auto list = listOf ({ { dimmer, 100 } });
    setTimes (list.cues[0], 1000, 60'000, 1000);
    playOverride (list);
    engine.releaseLook (2, false, false, false);
    int before = out (dimmer);
    for (int i = 0; i < 48; ++i)
    {
        frames (1);
        ASSERT_LE (out (dimmer), before) << "frame " << i;
        before = out (dimmer);
    }
    EXPECT_EQ (out (dimmer), 100);
}

// Radio group: button A on, B on (A let go by the group, adding as it played), then B let go while
// A still fades out. Each lets go in the mode it plays in, additive included, so the dimmer they
// share moves no further in a frame than their two fades allow, cue lists and looks alike.
TEST_F (EngineRegistryTest, aRadioButtonLetGoFadesOutAddingAsItPlayed)
{
    constexpr int dimmer = 5, level = 150;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    // In and out over 1 s at 24 frames a second: each fade moves the dimmer at most level / 24 a frame.
    constexpr int mostInAFrame = 2 * (level / 24 + 1);
    CuelistData holding;
    holding.cues.push_back ({});
    holding.cues[0].levels.push_back ({ (uint16_t) dimmer, (uint8_t) level });
    for (int i = 0; i <= highestAttributeCategory; ++i)
        holding.cues[0].timings.push_back ({ i, 1000, 3'600'000, 1000, 1 });

    struct Case
    {
        const char* name;
        std::function<void (int)> load, play;
        std::function<void (int, bool)> release;
    };
    const Case cases[] = {
        { "cue lists", [&] (int key) { engine.loadCuelist (key, holding); },
          [&] (int key) { engine.playCuelist (key, true, false, 65535); },
          [&] (int key, bool additive) { engine.releaseCuelist (key, additive, false); } },
        { "looks", [&] (int key) { engine.loadLook (key, lookOf (dimmer, level), 1000, 1000); },
          [&] (int key) { engine.playLook (key, true, false, 65535); },
          [&] (int key, bool additive) { engine.releaseLook (key, additive, false, false); } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.load (1);
        c.load (3);
        c.play (1);
        frames (48);
        ASSERT_EQ (out (dimmer), level);
        c.play (3);
        c.release (1, true);
        frames (8);

        c.release (3, false);
        int last = out (dimmer);
        for (int frame = 0; frame < 72; ++frame)
        {
            frames (1);
            EXPECT_LE (std::abs (out (dimmer) - last), mostInAFrame) << "frame " << frame << ": " << last << " -> " << out (dimmer);
            last = out (dimmer);
        }
        EXPECT_EQ (out (dimmer), 0);
        engine.unloadAll();
    }
}
