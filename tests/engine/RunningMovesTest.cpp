// A running list's moves between frames: a cue that starts past its end, after cues without
// time, and waits there for the trigger of the cue after it.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class RunningMoves : public CueListEdges
{
protected:
    RunningMoves() { useDimmers ({ dim }); }
};
} // namespace

// Manual: "While it waits, the cue before it stays lit, also one without *In* and *Hold* time". The
// list's time runs past the second cue's end in the frame it starts: the cue waits lit from that
// frame on, not one frame dark first and then lit at once.
TEST_F (RunningMoves, aCueStartedPastItsEndWaitsLitFromTheFrameItStarts)
{
    struct Case
    {
        const char* what;
        int inMs, holdMs, outMs;
    };
    for (const auto& c : { Case { "without time", 0, 0, 0 }, Case { "faded in within a frame", 10, 0, 0 },
                           Case { "going out after it", 0, 0, 500 } })
    {
        SCOPED_TRACE (c.what);
        auto list = listOf ({ cueOf ({ { dim, 100 } }, 0, 0, 0), cueOf ({ { marker, 200 } }, c.inMs, c.holdMs, c.outMs),
                              cueOf ({ { dim, 50 } }, 500, 1000, 0) });
        list.cues[2].triggers.push_back (keyTrigger());
        auto* layer = engine.loadCuelist (1, list);
        engine.playCuelist (1, false, false, 65535);
        bool waited = false;
        for (int frame = 0; frame < 20; ++frame)
        {
            engine.mergeLayers();
            if (layer->getCurrentCue() == 1)
            {
                EXPECT_EQ (out (marker), 200) << "frame " << frame << ", " << DmxEngineLayer::getStateText (layer->getState());
            }
            waited = waited || layer->getState() == layerWaitingForTrigger;
        }
        EXPECT_TRUE (waited);
        EXPECT_EQ (layer->getCurrentCue(), 1);
        unloadAndRestore();
    }
}

// Manual: a cue given *No fade out* "keeps its levels after its time; a later cue that sets one of
// them takes it from there over its own fade in". A plain list let go by its fader holds such a
// level while its positions go out; raised again as an override (its first cue edited meanwhile
// so that it no longer sets the dimmer), the later cue that sets the dimmer fades it from the
// level it holds, not from what lies below.
TEST_F (RunningMoves, aLevelHeldWithoutFadeOutRaisedAsAnOverrideFadesOnFromWhereItStands)
{
    auto held = cueOf ({ { dim, 156 }, { pan, 200 } }, 0, 500, 2000);
    held.timings[(size_t) storedNumber (AttributeCategory::dimmer)].fadeOutMs = -1;
    engine.loadCuelist (1, listOf ({ held }));
    engine.playCuelist (1, false, false, 65535);
    frames (30); // past its hold: the dimmer is held without a fade
    ASSERT_EQ (out (dim), 156);
    faderToZero (1, false);
    frames (2);
    ASSERT_EQ (engine.getCuelistLayer (1)->getState(), layerFadingOut);

    engine.updateCuelist (1, listOf ({ cueOf ({ { other, 100 } }, 0, 200, 0), cueOf ({ { dim, 240 } }, 1000, 2000, 0) }));
    engine.playCuelist (1, false, true, 65535); // raised with Override ticked meanwhile
    frames (1);
    ASSERT_EQ (out (dim), 156);
    // Up to the later cue's level, a frame's step of its fade-in at a time.
    expectOneWay (dim, 60, 4, "the held dimmer");
    EXPECT_EQ (out (dim), 240);
}
