// A cue list at rest at the edges of its time: a list that waits for a trigger shows its lit cue
// as the cue ends, whatever part of a frame the cue's time ended in.
#include "CueListEdgesFixture.h"

#include <string>

using namespace cuelistedges;

class ListRestEdges : public CueListEdges
{
};

// A cue whose time ends within a frame waits for the next cue's trigger with its look fully in,
// and holds it there: in the frame the wait begins and after, nothing of it moves. Played once and
// again over itself (a Previous), where its own fade going out meets the one coming in.
TEST_F (ListRestEdges, aListWaitingForATriggerHoldsItsCueFullyIn)
{
    for (const bool playedAgain : { false, true })
    {
        SCOPED_TRACE (playedAgain ? "played again over itself" : "played once");
        auto& layer = addLayer();
        // 490 ms: the wait begins 15 ms before the cue's end, in a frame of 25 ms.
        auto list = listOf ({ cueOf ({ { marker, 200 }, { pan, 40 } }, 490, 0, 750), cueOf ({ { other, 100 } }, 0, 500, 0) });
        list.cues[1].triggers.push_back (keyTrigger());
        layer.loadCuelist (list);
        layer.go();
        if (playedAgain)
        {
            frames (10);
            layer.previousCue (true);
        }
        int waitedFor = 0;
        for (int i = 0; i < 60 && layer.getState() != layerWaitingForTrigger; ++i)
            frames (1);
        ASSERT_EQ (layer.getState(), layerWaitingForTrigger);
        for (; waitedFor < 12; ++waitedFor)
        {
            EXPECT_EQ (out (marker), 200) << "frame " << waitedFor << " of the wait";
            EXPECT_EQ (out (pan), 40) << "frame " << waitedFor << " of the wait";
            frames (1);
        }
        EXPECT_EQ (layer.getState(), layerWaitingForTrigger);
        engine.removeLayer (&layer);
        layers.clear();
        engine.restoreDefaultLevels();
        frames (1);
    }
}
