// An override that stood still (paused) while what lies below it moved goes on from where its
// stage stands: a cue fading a channel back takes it from there to what lies below now.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

// The override's first cue is half way back to the 60 below it when the list is paused; below jumps to
// 250 meanwhile, and the stage holds. On go the pan goes on one way from where it stood to 250,
// over the fade-out the cue had left, not at once to a level between.
TEST_F (CueListEdges, anOverridePausedWhileBelowMovesGoesOnFromWhereItStands)
{
    for (const int belowLater : { 250, 0 })
    {
        SCOPED_TRACE ("below moves to " + std::to_string (belowLater));
        auto& below = addLayer();
        below.setChannelValue (pan, 60);
        auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { pan, 200 } }, 0, 200, 2000), cueOf ({ { other, 100 } }, 0, 60000, 0) }));
        engine.playCuelist (1, false, true, 65535);
        frames (8 + 40); // the hold, then half the fade-out
        layer->pause();
        frames (1);
        const int stood = out (pan);
        ASSERT_NEAR (stood, 130, 4);

        below.setChannelValue (pan, belowLater);
        frames (10);
        ASSERT_EQ (out (pan), stood);

        layer->go();
        expectOneWay (pan, 45, 6, "going on");
        EXPECT_EQ (out (pan), belowLater);

        engine.unloadAll();
        engine.removeLayer (&below);
        engine.restoreDefaultLevels();
        frames (1);
    }
}

// Paused with only a little of its fade-out left, while below moves far: on go the pan takes the
// way to what lies below no faster than the fade-out would take the whole range, not in the few
// frames that were left.
TEST_F (CueListEdges, anOverridePausedNearItsEndGoesOnNoFasterThanItsFadeOut)
{
    auto& below = addLayer();
    below.setChannelValue (pan, 60);
    auto* layer = engine.loadCuelist (1, listOf ({ cueOf ({ { pan, 200 } }, 0, 200, 2000), cueOf ({ { other, 100 } }, 0, 60000, 0) }));
    engine.playCuelist (1, false, true, 65535);
    frames (8 + 76); // the hold, then all but 100 ms of the fade-out
    layer->pause();
    frames (1);
    const int stood = out (pan);
    ASSERT_NEAR (stood, 67, 4);

    below.setChannelValue (pan, 250);
    frames (10);
    ASSERT_EQ (out (pan), stood);

    layer->go();
    expectOneWay (pan, 70, 4, "going on"); // 255 over 2000 ms is 3.2 a frame
    EXPECT_EQ (out (pan), 250);
    engine.unloadAll();
    engine.removeLayer (&below);
}
