// A cue list at rest at the edges of its time: a list that waits for a trigger shows its lit cue
// as the cue ends, whatever part of a frame the cue's time ended in.
#include "CueListEdgesFixture.h"

#include <string>

using namespace cuelistedges;

class ListRestEdges : public CueListEdges
{
};

// A cue whose time ends within a frame waits for the next cue's trigger with its look fully in,
// and holds it there: in the frame the wait begins and after, nothing of it moves. Its time ends
// inside a frame (a fade-in of 490 ms in frames of 25 ms) or on a frame's edge without fade-out;
// played once, or again over itself (a Previous), where its own fade going out meets the one
// coming in. The next cue comes in over it from there.
TEST_F (ListRestEdges, aListWaitingForATriggerHoldsItsCueFullyIn)
{
    struct Case
    {
        int inMs, holdMs, outMs;
        bool playedAgain;
    };
    for (const auto& c : { Case { 490, 0, 750, false }, Case { 490, 0, 750, true }, Case { 0, 500, 0, false },
                           Case { 0, 500, 0, true } })
    {
        SCOPED_TRACE (std::to_string (c.inMs) + "/" + std::to_string (c.holdMs) + "/" + std::to_string (c.outMs)
                      + (c.playedAgain ? ", played again over itself" : ", played once"));
        auto& layer = addLayer();
        auto list = listOf ({ cueOf ({ { marker, 200 }, { pan, 40 } }, c.inMs, c.holdMs, c.outMs),
                              cueOf ({ { other, 100 }, { marker, 100 } }, 0, 500, 0) });
        list.cues[1].triggers.push_back (keyTrigger());
        layer.loadCuelist (list);
        layer.go();
        if (c.playedAgain)
        {
            frames (10);
            layer.previousCue (true);
        }
        for (int i = 0; i < 60 && layer.getState() != layerWaitingForTrigger; ++i)
            frames (1);
        ASSERT_EQ (layer.getState(), layerWaitingForTrigger);
        for (int waited = 0; waited < 12; ++waited)
        {
            EXPECT_EQ (out (marker), 200) << "frame " << waited << " of the wait";
            EXPECT_EQ (out (pan), 40) << "frame " << waited << " of the wait";
            frames (1);
        }
        EXPECT_EQ (layer.getState(), layerWaitingForTrigger);
        // Go brings the next cue over it, as the trigger would: the two never add up.
        layer.go();
        for (int started = 0; started < 3; ++started)
        {
            frames (1);
            EXPECT_EQ (out (marker), 100) << "frame " << started << " of the next cue";
        }
        engine.removeLayer (&layer);
        layers.clear();
        engine.restoreDefaultLevels();
        frames (1);
    }
}

// A list that waited and then goes on by itself (an edit took the next cue's trigger away) plays
// the next cue as it comes: paused in its fade-in and sent on with go, it goes on coming in. The
// cue it waited at ended within a frame, or had no length.
TEST_F (ListRestEdges, aListThatWaitedAndWentOnByItselfResumesAPauseWhereItStood)
{
    for (const int inMs : { 490, 0 })
    {
        SCOPED_TRACE ("the cue waited at comes in over " + std::to_string (inMs) + " ms");
        auto& layer = addLayer();
        auto list = listOf ({ cueOf ({ { marker, 200 } }, inMs, 0, 750), cueOf ({ { other, 200 } }, 500, 500, 0) });
        list.cues[1].triggers.push_back (keyTrigger());
        layer.loadCuelist (list);
        layer.go();
        for (int i = 0; i < 60 && layer.getState() != layerWaitingForTrigger; ++i)
            frames (1);
        ASSERT_EQ (layer.getState(), layerWaitingForTrigger);
        list.cues[1].triggers.clear();
        layer.updateCuelist (list);
        frames (6);
        ASSERT_EQ (layer.getCurrentCue(), 1);
        layer.pause();
        frames (2);
        const int atPause = out (other);
        ASSERT_GT (atPause, 0);
        ASSERT_LT (atPause, 200);
        layer.go();
        expectOneWay (other, 30, 20, "the next cue coming in after the pause");
        EXPECT_EQ (out (other), 200);
        engine.removeLayer (&layer);
        layers.clear();
        engine.restoreDefaultLevels();
        frames (1);
    }
}
