// A cue list at the edges of its life: emptied while it holds, cues of no length before a
// triggered cue, steps back and forth while paused, go on a wait, a held level met cues later,
// an edit under a speed master, and a list raised again in the other mode while it lets go.
// Each case looks at the stage frame by frame.
#include "CueListEdgesFixture.h"

#include <array>
#include <cstdlib>
#include <string>

using namespace cuelistedges;

// A list that loses all its cues lets go of what it shows, whatever it was doing, and then drives
// nothing: a second release (Stop all) leaves the defaults.
TEST_F (CueListEdges, aListEmptiedWhileItHoldsLetsGoOfTheStage)
{
    enum Hold { paused, waiting, steppedAt };
    for (const Hold hold : { paused, waiting, steppedAt })
    {
        SCOPED_TRACE ("hold " + std::to_string ((int) hold));
        auto list = listOf ({ cueOf ({ { dim, 200 }, { pan, 40 } }, 0, 500, 200),
                              cueOf ({ { other, 100 } }, 0, 500, 200) });
        list.cues[1].triggers.push_back (keyTrigger());
        auto* layer = engine.loadCuelist (1, list);
        engine.playCuelist (1, false, false, 65535);
        frames (hold == waiting ? 40 : 4);
        if (hold == paused)
            layer->pause();
        if (hold == steppedAt)
            layer->nextCue (false);
        ASSERT_EQ (layer->getState(), hold == waiting ? layerWaitingForTrigger : layerPaused);
        frames (2);
        ASSERT_EQ (out (dim), 200);
        ASSERT_EQ (out (pan), 40);

        engine.updateCuelist (1, listOf ({}));
        frames (12); // the cue's 200 ms fade-out and a frame
        EXPECT_EQ (layer->getState(), layerIdle);
        EXPECT_EQ (out (dim), 0);
        EXPECT_EQ (out (pan), panDefault);
        EXPECT_TRUE (layer->getDrivenChannels().isEmpty());

        // Stop all: two releases and the defaults.
        engine.releaseCuelist (1, false, false);
        engine.releaseCuelist (1, false, false);
        frames (1);
        EXPECT_EQ (out (dim), 0);
        EXPECT_EQ (out (pan), panDefault);
        engine.unloadAll();
        engine.restoreDefaultLevels();
        frames (1);
    }
}

// Go on an empty list that still shows something lets go of it as a release does.
TEST_F (CueListEdges, goOnAListWithoutCuesLetsGoOfWhatItShows)
{
    auto& layer = addLayer();
    layer.loadCuelist (listOf ({ cueOf ({ { dim, 200 } }, 0, 500, 0) }));
    layer.go();
    frames (3);
    layer.pause();
    layer.loadCuelist (listOf ({}));
    layer.go();
    frames (2);
    EXPECT_EQ (out (dim), 0);
    EXPECT_EQ (layer.getState(), layerIdle);
}

// A cue of no length still waits for the trigger of the cue after it, and go on a waiting list
// starts the cue it waits for as the trigger would.
TEST_F (CueListEdges, aSnapCueWaitsForTheNextCuesTriggerAndGoStartsIt)
{
    auto& layer = addLayer();
    auto list = listOf ({ cueOf ({ { dim, 200 } }, 0, 0, 0), cueOf ({ { other, 100 } }, 0, 500, 0) });
    list.cues[1].triggers.push_back (keyTrigger());
    layer.loadCuelist (list);
    layer.go();
    frames (20);
    EXPECT_EQ (layer.getState(), layerWaitingForTrigger);
    EXPECT_EQ (layer.getCurrentCue(), 0);
    EXPECT_EQ (out (other), 0);

    layer.go();
    frames (2);
    EXPECT_EQ (layer.getState(), layerRunning);
    EXPECT_EQ (layer.getCurrentCue(), 1);
    EXPECT_EQ (out (other), 100);
}

TEST_F (CueListEdges, goOnAListWaitingForATriggerStartsTheCue)
{
    auto& layer = addLayer();
    auto list = listOf ({ cueOf ({ { dim, 200 } }, 0, 200, 0), cueOf ({ { other, 100 } }, 0, 500, 0) });
    list.cues[1].triggers.push_back (keyTrigger());
    layer.loadCuelist (list);
    layer.go();
    frames (20);
    ASSERT_EQ (layer.getState(), layerWaitingForTrigger);
    layer.go();
    frames (3);
    EXPECT_EQ (layer.getCurrentCue(), 1);
    EXPECT_EQ (out (other), 100);
    EXPECT_EQ (out (dim), 0);
}

// Next names the cue after the one the list stands at, a cue of no length too; Previous the one
// before it.
TEST_F (CueListEdges, stepsNameTheCuesBesideTheOneTheListStandsAt)
{
    std::vector<CueData> cues;
    for (int i = 0; i < 5; ++i)
        cues.push_back (cueOf ({ { marker + i, 200 } }, 0, i == 1 ? 0 : 500, 0));
    auto& layer = addLayer();
    layer.loadCuelist (listOf (cues));

    struct Case
    {
        const char* name;
        // 'P': pause; 'j': jump to cue 1 without playing on; 'n': Next; 'p': Previous
        std::string steps;
        int cueAfterGo;
    };
    const Case cases[] = {
        { "previous after next, next", "Pnnp", 1 },
        { "next after a row click on a cue of no length", "jn", 2 },
        { "previous after a jump while paused", "Pjp", 0 },
        { "next, previous", "Pnp", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        layer.stop();
        layer.go();
        frames (2); // on cue 0
        for (const char step : c.steps)
        {
            if (step == 'P')
                layer.pause();
            else if (step == 'j')
                layer.jumpToCue (1, false);
            else if (step == 'n')
                layer.nextCue (false);
            else
                layer.previousCue (false);
        }
        layer.go();
        frames (1);
        EXPECT_EQ (layer.getCurrentCue(), c.cueAfterGo);
        // A cue of no time and no fade-out shows nothing of itself.
        if (c.cueAfterGo != 1)
            EXPECT_EQ (out (marker + c.cueAfterGo), 200);
    }
}

// A level a cue without fade-out left, met by a cue several cues later, moves from where it stands
// to the new level over the new cue's fade.
TEST_F (CueListEdges, aHeldLevelMetCuesLaterMovesOneWayToTheNewLevel)
{
    for (const int between : { 0, 1, 3 })
    {
        SCOPED_TRACE ("cues between: " + std::to_string (between));
        auto& layer = addLayer();
        std::vector<CueData> cues { cueOf ({ { dim, 255 } }, 0, 200, -1) };
        for (int i = 0; i < between; ++i)
            cues.push_back (cueOf ({ { marker + i, 100 } }, 0, 200, 0));
        cues.push_back (cueOf ({ { dim, 51 } }, 1000, 500, 0));
        layer.loadCuelist (listOf (cues));
        layer.go();
        frames (2);
        ASSERT_EQ (out (dim), 255);
        // 204 levels over 40 frames: about 5 a frame.
        expectOneWay (dim, 8 * (between + 1) + 40, 6, "dimmer");
        EXPECT_EQ (out (dim), 51);
        layer.stop();
    }
}

// A cue edited while it plays under a speed master ends with the cue clock: a next cue of no
// fade-in never adds to it. At 24 frames a second and 90 % or 150 % a frame lands on the cue's end.
TEST_F (CueListEdges, anEditedCueUnderASpeedMasterEndsWithItsClock)
{
    DmxEngine::setFrameRate (24.0);
    for (const int speed : { 9000, 15000, 10000 })
        for (const int editFrame : { 1, 3, 4 })
        {
            SCOPED_TRACE ("speed " + std::to_string (speed) + ", edit after frame " + std::to_string (editFrame));
            engine.setSpeed ((unsigned) speed);
            auto& layer = addLayer();
            const auto list = listOf ({ cueOf ({ { dim, 200 } }, 0, 1500, 0), cueOf ({ { dim, 100 } }, 0, 1500, 0) });
            layer.loadCuelist (list);
            layer.go();
            frames (editFrame);
            layer.updateCuelist (list);
            for (int i = 0; i < 60; ++i)
            {
                engine.mergeLayers();
                ASSERT_LE (out (dim), 200) << "frame " << i;
            }
            layer.stop();
        }
    engine.setSpeed (10000);
}

// A plain list let go and raised again as an override before its fade-out has run moves one way
// from where the stage stands to the cue's level.
TEST_F (CueListEdges, aPlainListRaisedAgainAsAnOverrideMovesOneWay)
{
    auto list = listOf ({ cueOf ({ { pan, 200 } }, 1000, 5000, 2000), cueOf ({ { other, 50 } }, 0, 500, 0) });
    engine.loadCuelist (1, list);
    engine.playCuelist (1, false, false, 65535);
    frames (60);
    ASSERT_EQ (out (pan), 200);
    engine.releaseCuelist (1, false, false);
    frames (20); // part of the way back
    ASSERT_LT (out (pan), 200);
    ASSERT_GT (out (pan), panDefault);
    engine.playCuelist (1, false, true, 65535);
    expectOneWay (pan, 60, 3, "pan");
    EXPECT_EQ (out (pan), 200);
}

// A cue whose finish action stops the list ends it, though the cue after it waits for a trigger.
TEST_F (CueListEdges, aCueThatStopsTheListDoesNotWaitForTheNextCuesTrigger)
{
    auto& layer = addLayer();
    auto list = listOf ({ cueOf ({ { dim, 200 } }, 0, 200, 100), cueOf ({ { other, 100 } }, 0, 500, 0) });
    list.cues[0].finishAction = 1;
    list.cues[1].triggers.push_back (keyTrigger());
    layer.loadCuelist (list);
    layer.go();
    for (int i = 0; i < 30; ++i)
    {
        frames (1);
        ASSERT_NE (layer.getState(), layerWaitingForTrigger) << "frame " << i;
    }
    EXPECT_EQ (layer.getState(), layerIdle);
    EXPECT_EQ (out (dim), 0);
}

// A list that has ended stands at its first cue, whatever cue ended it: Next names the second,
// Previous the first.
TEST_F (CueListEdges, anEndedListStepsFromItsFirstCue)
{
    auto& layer = addLayer();
    std::vector<CueData> cues;
    for (int i = 0; i < 3; ++i)
        cues.push_back (cueOf ({ { marker + i, 200 } }, 0, 100, 0));
    cues[2].finishAction = 1;
    layer.loadCuelist (listOf (cues));
    for (const bool next : { true, false })
    {
        SCOPED_TRACE (next ? "next" : "previous");
        layer.go();
        frames (20);
        ASSERT_EQ (layer.getState(), layerIdle);
        if (next)
            layer.nextCue (false);
        else
            layer.previousCue (false);
        layer.go();
        frames (1);
        EXPECT_EQ (layer.getCurrentCue(), next ? 1 : 0);
        layer.stop();
    }
}

// A list set going while its layer is at rest (stopped on its fader) and then let go ends: a
// release that a stopped layer could never run out does not hang it in "fading out".
TEST_F (CueListEdges, aListLetGoWhileAtRestEnds)
{
    auto& layer = addLayer();
    layer.loadCuelist (listOf ({ cueOf ({ { dim, 200 } }, 0, 500, 200) }));
    layer.setStopped (true);
    layer.go();
    frames (2);
    layer.release();
    frames (2);
    EXPECT_EQ (layer.getState(), layerIdle);
}

// A list of no cues loaded into a layer that plays (the editor opening an emptied list) lets go of
// what the old one showed, and a cue added later waits for its trigger.
TEST_F (CueListEdges, anEmptyListLoadedIntoAPlayingLayerLetsGo)
{
    auto& layer = addLayer();
    layer.loadCuelist (listOf ({ cueOf ({ { dim, 200 } }, 0, 500, 100) }));
    layer.go();
    frames (4);
    layer.loadCuelist (listOf ({}));
    frames (6);
    EXPECT_EQ (layer.getState(), layerIdle);
    EXPECT_EQ (out (dim), 0);
}

// A list waiting for a cue's trigger, whose lit cue an edit gives the finish action that stops the
// list, no longer waits: it ends after that cue, as it would have without the trigger.
TEST_F (CueListEdges, anEditThatMakesTheLitCueStopTheListEndsTheWait)
{
    auto& layer = addLayer();
    auto list = listOf ({ cueOf ({ { dim, 200 } }, 0, 200, 100), cueOf ({ { other, 100 } }, 0, 500, 0) });
    list.cues[1].triggers.push_back (keyTrigger());
    layer.loadCuelist (list);
    layer.go();
    frames (20);
    ASSERT_EQ (layer.getState(), layerWaitingForTrigger);
    list.cues[0].finishAction = 1;
    layer.updateCuelist (list);
    frames (10);
    EXPECT_EQ (layer.getState(), layerIdle);
    EXPECT_EQ (out (other), 0);
    EXPECT_EQ (out (dim), 0);
}

// A list ending by its last cue's finish action, given a cue after it by an edit: Next names that
// cue, the one after the cue that ends.
TEST_F (CueListEdges, anEndingListsNextIsTheCueAfterTheOneThatEndsAfterAnEdit)
{
    auto& layer = addLayer();
    auto list = listOf ({ cueOf ({ { dim, 200 } }, 0, 200, 2000) });
    list.cues[0].finishAction = 1;
    layer.loadCuelist (list);
    layer.go();
    frames (12);
    ASSERT_EQ (layer.getState(), layerFadingOutLastCue);
    auto added = cueOf ({ { other, 100 } }, 0, 500, 0);
    added.cueId = 7;
    list.cues.push_back (added);
    layer.updateCuelist (list);
    layer.nextCue (false);
    layer.go();
    frames (1);
    EXPECT_EQ (layer.getCurrentCue(), 1);
    EXPECT_EQ (out (other), 100);
}

// A cue of no length lasts no time: the list passes it in the frame it starts, and the frame shows
// the cue after it, never a frame dark between two lit cues. A level it gives without fade-out
// stays until a later cue takes it; a cue after it that waits for its trigger keeps it lit; a finish
// action on it stops the list there; a list of such cues alone goes once round it a frame.
TEST_F (CueListEdges, aCueOfNoLengthShowsTheCueAfterItInTheFrameItStarts)
{
    useDimmers ({ dim, other });
    enum After { third, first, waits, stops, onlySnaps };
    struct Case
    {
        const char* what;
        After after;
        bool noFadeOut;
        std::vector<std::pair<int, int>> looks; // dimmer/other of the frames, each change once
    };
    const Case cases[] = {
        { "between two cues", third, false, { { 200, 0 }, { 100, 0 }, { 200, 0 } } },
        { "last, the list runs on from its first", first, false, { { 200, 0 } } },
        { "with no fade-out", third, true, { { 200, 0 }, { 100, 200 }, { 200, 0 } } },
        { "before a cue that waits for its trigger", waits, false, { { 200, 0 }, { 50, 200 } } },
        { "stopping the list", stops, false, { { 200, 0 }, { 0, 0 } } },
        { "in a list of cues of no length alone", onlySnaps, false, { { 0, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<CueData> cues;
        if (c.after != onlySnaps)
            cues.push_back (cueOf ({ { dim, 200 }, { other, 0 } }, 0, 1000, 5000));
        cues.push_back (cueOf ({ { dim, 50 }, { other, 200 } }, 0, 0, c.noFadeOut ? -1 : 0));
        if (c.after != first)
            cues.push_back (cueOf ({ { dim, 100 } }, 0, c.after == onlySnaps ? 0 : 1000, 0));
        auto list = listOf (cues);
        if (c.after == waits)
            list.cues[2].triggers.push_back (keyTrigger());
        if (c.after == stops)
            list.cues[1].finishAction = 1;
        auto* layer = engine.loadCuelist (1, list);
        engine.playCuelist (1, false, false, 65535);
        std::vector<std::pair<int, int>> looks;
        for (int frame = 0; frame < 100; ++frame)
        {
            engine.mergeLayers();
            const std::pair<int, int> look { out (dim), out (other) };
            if (looks.empty() || looks.back() != look)
                looks.push_back (look);
        }
        EXPECT_EQ (looks, c.looks);
        if (c.after == waits)
            EXPECT_EQ (layer->getState(), layerWaitingForTrigger);
        if (c.after == stops)
            EXPECT_EQ (layer->getState(), layerIdle);
        unloadAndRestore();
    }
}
