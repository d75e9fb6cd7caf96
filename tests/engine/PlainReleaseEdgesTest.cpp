// An override's release made plain over a list below: a position it takes back goes to what lies
// below and the list's end leaves it there, never by way of the plain default.
#include "CueListEdgesFixture.h"

using namespace cuelistedges;

namespace
{
class PlainReleaseEdges : public CueListEdges
{
protected:
    static constexpr int lower = 1, upper = 2;

    PlainReleaseEdges()
    {
        engine.setCategory (panFine, AttributeCategory::position);
        engine.setSubcategory (panFine, PositionSubcategory::panFine);
        engine.restoreDefaultLevels();
        engine.mergeLayers();
    }

    void expectMadePlainUnderAnotherOverrideGoesOnOut (int framesBeforeMadePlain, bool sixteenBit = false);
};
} // namespace

// An override at 12 % holds the pan at 150 over a list below at 200: the stage shows 194. Let go,
// Override unticked and its fader thrown to 0 (at once, or some frames into the release): the pan
// goes back to the 200 below one way, and the frame the list stops (its release run out, or
// stopped part of the way) shows 200 too, not the default 128 once before the list below shows.
// A 16-bit pan does the same with its fine byte.
TEST_F (PlainReleaseEdges, aPositionAReleaseMadePlainTakesBackEndsOnWhatLiesBelow)
{
    struct Case
    {
        const char* what;
        int fadeOutMs;
        int framesBeforeMadePlain;
        int framesBeforeStop; // -1: the release runs out
        bool sixteenBit = false;
    };
    const Case cases[] = {
        { "made plain as it is let go", 1000, 0, -1 },
        { "made plain as it is let go, no fade-out", 0, 0, -1 },
        { "made plain part of the way out", 1000, 5, -1 },
        { "made plain part of the way out, then stopped", 1000, 5, 10 },
        { "16-bit, made plain as it is let go", 1000, 0, -1, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto withFine = [&] (std::vector<std::pair<int, int>> levels, int fine) {
            if (c.sixteenBit)
                levels.push_back ({ panFine, fine });
            return levels;
        };
        const auto level = [&] { return out (pan) * 256 + (c.sixteenBit ? out (panFine) : 0); };
        const int below = 200 * 256 + (c.sixteenBit ? 100 : 0);
        engine.loadCuelist (lower, listOf ({ cueOf (withFine ({ { pan, 200 } }, 100), 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf (withFine ({ { pan, 150 } }, 0), 0, 60000, c.fadeOutMs) }));
        engine.playCuelist (upper, false, true, 7864);
        frames (4);
        ASSERT_EQ (out (pan), 194);

        engine.releaseCuelist (upper, false, true);
        frames (c.framesBeforeMadePlain);
        faderToZero (upper, false); // Override unticked meanwhile
        ASSERT_FALSE (layer->isCrossfade());
        std::string path = std::to_string (level());
        bool oneWayToBelow = true;
        for (int i = 0, last = level(); i < 60 && layer->getState() != layerIdle; ++i)
        {
            frames (1);
            path += " " + std::to_string (level());
            oneWayToBelow = oneWayToBelow && level() >= last && level() <= below;
            last = level();
            if (i + 1 == c.framesBeforeStop)
            {
                layer->stop();
                path += " stop " + std::to_string (level());
                oneWayToBelow = oneWayToBelow && level() == below;
            }
        }
        EXPECT_TRUE (oneWayToBelow) << "the pan: " << path;
        EXPECT_EQ (layer->getState(), layerIdle);
        EXPECT_EQ (level(), below) << "the pan: " << path;
        frames (1);
        EXPECT_EQ (level(), below);
        unloadAndRestore();
    }
}

// An override at 12 % late in its 2 s fade-out holds the pan near the 200 of a list below. It is
// let go with 100 ms left and, before the next frame, what lies below moves: the list below let go
// (its release of no time shows the pan's default from the next frame) or stopped at once. Made
// plain then (Override unticked, its fader thrown to 0), it goes on from where the stage stood to
// what lies below now, one way, no faster than its fade-out would take the whole range (4 a frame),
// and its end leaves the pan there. Still an override, what lies below shows through it as it goes.
TEST_F (PlainReleaseEdges, aReleaseMadePlainGoesToWhatLiesBelowNowThoughThatMovedBeforeAFrame)
{
    enum class Below { stays, letGo, stoppedAtOnce };
    struct Case
    {
        const char* what;
        Below below;
        bool madePlain;
        int end;
    };
    const Case cases[] = {
        { "list below let go, made plain", Below::letGo, true, panDefault },
        { "list below stopped at once, made plain", Below::stoppedAtOnce, true, panDefault },
        { "list below still there, made plain", Below::stays, true, 200 },
        { "list below let go, still an override", Below::letGo, false, panDefault },
        { "list below stopped at once, still an override", Below::stoppedAtOnce, false, panDefault },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* lowerList = engine.loadCuelist (lower, listOf ({ cueOf ({ { pan, 200 } }, 0, 60000, 0) }));
        engine.playCuelist (lower, false, false, 65535);
        frames (2);
        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { pan, 150 } }, 0, 0, 2000) }));
        engine.playCuelist (upper, false, true, 7864);
        frames (76);
        const int stood = out (pan);
        ASSERT_GE (stood, 198);

        engine.releaseCuelist (upper, false, true);
        if (c.below == Below::letGo)
            engine.releaseCuelist (lower, false, false);
        else if (c.below == Below::stoppedAtOnce)
            lowerList->stop();
        if (c.madePlain)
        {
            faderToZero (upper, false);
            ASSERT_FALSE (layer->isCrossfade());
        }
        // Still an override, the list below's own step shows through it at once.
        const int maxStep = c.madePlain ? 4 : 255;
        std::string path = std::to_string (stood);
        bool oneWay = true, withinStep = true;
        for (int i = 0, last = stood; i < 60 && layer->getState() != layerIdle; ++i)
        {
            frames (1);
            path += " " + std::to_string (out (pan));
            oneWay = oneWay && (out (pan) - last) * (c.end - stood) >= 0 && std::abs (c.end - out (pan)) <= std::abs (c.end - last);
            withinStep = withinStep && std::abs (out (pan) - last) <= maxStep;
            last = out (pan);
        }
        EXPECT_TRUE (oneWay) << "the pan: " << path;
        EXPECT_TRUE (withinStep) << "the pan: " << path;
        EXPECT_EQ (layer->getState(), layerIdle);
        EXPECT_EQ (out (pan), c.end) << "the pan: " << path;
        frames (1);
        EXPECT_EQ (out (pan), c.end);
        unloadAndRestore();
    }
}

// An override holds the pan at 200 (Out 2 s); a second override over it at half holds 50, so the
// stage shows their mix, 124. The first is let go and made plain (Override unticked, its fader
// thrown to 0): its pan goes back to the default that lies below it over what is left of its
// release, and the mix over it follows one way down to the half between 50 and the default, where
// the first list's end leaves it. A 16-bit pan (fine bytes 100 and 0) does the same as one level.
void PlainReleaseEdges::expectMadePlainUnderAnotherOverrideGoesOnOut (int framesBeforeMadePlain, bool sixteenBit)
{
    const int over = 3;
    const auto withFine = [&] (std::vector<std::pair<int, int>> levels, int fine) {
        if (sixteenBit)
            levels.push_back ({ panFine, fine });
        return levels;
    };
    const auto level = [&] { return sixteenBit ? out (pan) * 256 + out (panFine) : out (pan); };
    const int unit = sixteenBit ? 256 : 1;
    const int mixOverDefault = panDefault * unit + (50 - panDefault) * unit * 32768 / 65535;
    auto* layer = engine.loadCuelist (upper, listOf ({ cueOf (withFine ({ { pan, 200 } }, 100), 0, 60000, 2000) }));
    engine.playCuelist (upper, false, true, 65535);
    frames (2);
    engine.loadCuelist (over, listOf ({ cueOf (withFine ({ { pan, 50 } }, 0), 0, 60000, 0) }));
    engine.playCuelist (over, false, true, 32768);
    frames (2);
    ASSERT_EQ (out (pan), sixteenBit ? 125 : 124); // 200.4 and 50 mixed: 125.2

    engine.releaseCuelist (upper, false, true);
    frames (framesBeforeMadePlain);
    faderToZero (upper, false);
    ASSERT_FALSE (layer->isCrossfade());
    expectOneWayOf (level, 100, 3 * unit, "the pan");
    EXPECT_EQ (layer->getState(), layerIdle);
    EXPECT_NEAR (level(), mixOverDefault, unit);
    unloadAndRestore();
}

// Made plain some frames into its release: it follows what lies below it as the first frame after
// showed it, not the level the override over it fades from, its own.
TEST_F (PlainReleaseEdges, aReleaseMadePlainUnderAnotherOverrideGoesOnOutUnderIt)
{
    for (const int framesBeforeMadePlain : { 1, 20 })
    {
        SCOPED_TRACE ("made plain after " + std::to_string (framesBeforeMadePlain) + " frames");
        expectMadePlainUnderAnotherOverrideGoesOnOut (framesBeforeMadePlain);
    }
}

// Made plain as it is let go, before a frame: it goes on from its own mix as the last frame showed
// it, not from the stage's, which the override over it covers.
TEST_F (PlainReleaseEdges, aReleaseMadePlainAsItIsLetGoUnderAnotherOverrideGoesOnOutUnderIt)
{
    for (const bool sixteenBit : { false, true })
    {
        SCOPED_TRACE (sixteenBit ? "16-bit pan" : "8-bit pan");
        expectMadePlainUnderAnotherOverrideGoesOnOut (0, sixteenBit);
    }
}

// A list holds the pan at 200 (Out 2 s) and is let go as a plain list, or as an override made
// plain then; half a second into that release (the pan at about 182) it is raised again as an
// override, another list is stopped (a merge that sends no frame), and before a frame the list is
// let go and made plain again (Override unticked, its fader thrown to 0). The pan goes on from
// where the stage stood to the default, one way, over what is left of the release; it does not
// drop to the default in one frame as the list ends.
TEST_F (PlainReleaseEdges, aListRaisedAsAnOverrideAndMadePlainAgainBeforeAFrameGoesOnFromWhereTheStageStood)
{
    for (const bool firstAnOverride : { false, true })
    {
        SCOPED_TRACE (firstAnOverride ? "an override made plain" : "a plain list");
        auto* layer = engine.loadCuelist (upper, listOf ({ cueOf ({ { pan, 200 } }, 0, 60000, 2000) }));
        engine.playCuelist (upper, false, firstAnOverride, 65535);
        frames (4);
        engine.releaseCuelist (upper, false, firstAnOverride);
        if (firstAnOverride)
            faderToZero (upper, false);
        frames (20);
        const int stood = out (pan);
        ASSERT_GT (stood, 170);
        ASSERT_LT (stood, 190);

        engine.playCuelist (upper, false, true, 65535);
        ASSERT_TRUE (layer->isCrossfade());
        engine.loadCuelist (3, listOf ({ cueOf ({ { other, 100 } }, 0, 60000, 0) }));
        engine.playCuelist (3, false, false, 65535);
        engine.getCuelistLayer (3)->stop();
        engine.releaseCuelist (upper, false, true);
        faderToZero (upper, false);
        ASSERT_FALSE (layer->isCrossfade());

        expectOneWay (pan, 100, 2, "the pan");
        EXPECT_EQ (layer->getState(), layerIdle);
        EXPECT_EQ (out (pan), panDefault);
        unloadAndRestore();
    }
}
