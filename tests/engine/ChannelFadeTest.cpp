#include "EngineFixture.h"

#include "engine/ChannelFade.h"

#include <functional>

namespace
{
int coarseAt (ChannelFade fade, int ms)
{
    fade.clockUs = (int64_t) ms * 1000;
    return fade.value() >> 8;
}

std::vector<CueTiming> allCategories (int fadeInMs, int holdMs, int fadeOutMs)
{
    std::vector<CueTiming> timings;
    for (int i = 0; i < 9; ++i)
        timings.push_back ({ i, fadeInMs, holdMs, fadeOutMs, 1 });
    return timings;
}
} // namespace

TEST (ChannelFade, curveRisesHoldsAndFallsBack)
{
    const ChannelFade fade (0, -1, 0, 200 * 256, 1000, 1000, 1000, 0, false);
    for (auto [ms, level] : { std::pair { 0, 0 }, { 500, 100 }, { 1000, 200 }, { 2000, 200 }, { 2500, 100 },
                              { 3000, 0 }, { 9000, 0 } })
        EXPECT_EQ (coarseAt (fade, ms), level) << ms;

    const ChannelFade held (0, -1, 0, 200 * 256, 1000, 1000, -1000, 0, false);
    EXPECT_TRUE (held.noFadeOut);
    EXPECT_EQ (held.fadeOutMs, 0);
    EXPECT_EQ (coarseAt (held, 5000), 200);

    const ChannelFade instant (0, -1, 30 * 256, 90 * 256, 0, 100, 0, 0, false);
    EXPECT_EQ (coarseAt (instant, 0), 90); // fade-in 0 starts at the target
}

TEST (ChannelFade, finishNowFreezesTheLevelAndFadesOutFromThere)
{
    ChannelFade fade (0, -1, 0, 200 * 256, 1000, 1000, 1000, 400'000, false);
    EXPECT_EQ (fade.finishNow(), 1600);
    EXPECT_EQ (fade.value() >> 8, 80);
    fade.clockUs += 500'000;
    EXPECT_EQ (fade.value() >> 8, 40);
    EXPECT_EQ (fade.finishNow(), 0); // already fading out: unchanged
}

// A fade cut by a later one with no fade-in (an edit or a jump before the next frame) has gone
// back to its start: what the list does next before a frame drops it (a jump's stop and
// hand-over, an override's release) leaves it there.
TEST (ChannelFade, aFadeCutByAHandOverStaysGone)
{
    const std::vector<std::pair<const char*, std::function<void (ChannelFade&)>>> nextSteps {
        { "stopped and handed over", [] (ChannelFade& f) { f.finishNow(); f.handOver (1000, 0); } },
        { "held where it is", [] (ChannelFade& f) { f.holdWhereItIs(); } },
    };
    for (const auto& [name, step] : nextSteps)
    {
        ChannelFade fade (0, -1, 0, 200 * 256, 1000, 500, 0, 0, true);
        fade.clockUs = 541'666; // paused half-way in, a frame after it was shown
        fade.shownClockUs = 500'000;
        fade.finishNow();
        fade.handOver (0, 0);
        ASSERT_TRUE (fade.isFinished());
        EXPECT_EQ (fade.value(), 0);

        step (fade);
        EXPECT_TRUE (fade.isFinished()) << name;
        EXPECT_EQ (fade.value(), 0) << name;
    }
}

// Stopped where it stands more than once before the next frame (two edits of the playing cue,
// or an edit and a release), a fade keeps the level the stage shows rather than drifting back
// towards its start with each stop.
TEST (ChannelFade, aFadeStoppedTwiceBeforeTheNextFrameKeepsTheLevelShown)
{
    const std::vector<std::pair<const char*, std::function<void (ChannelFade&)>>> secondStops {
        { "stopped again", [] (ChannelFade& f) { f.finishNow(); } },
        { "held where it is", [] (ChannelFade& f) { f.holdWhereItIs(); } },
    };
    for (const auto& [name, stop] : secondStops)
    {
        ChannelFade fade (0, -1, 0, 200 * 256, 1000, 500, 1000, 500'000, false);
        fade.shownClockUs = 500'000; // the stage shows 100, and the clock has run a frame on
        fade.advance (50'000);
        fade.finishNow();
        ASSERT_EQ (fade.value() >> 8, 100);
        stop (fade);
        EXPECT_EQ (fade.value() >> 8, 100) << name;
        EXPECT_EQ (fade.shownValue() >> 8, 100) << name;
    }
}

TEST_F (EngineFixture, layerFadeSetsLevelsFrameByFrameAndIsRemovedWhenDone)
{
    DmxEngine::setFrameRate (40.0); // 25 ms a frame
    auto& layer = addLayer();
    layer.addFade (3, 200, 1000, 1000, 1000, 0);
    layer.addFade (4, 200, 1000, 1000, -1000, 0);

    std::map<int, std::pair<int, int>> seen; // frame → levels of 3 and 4
    for (int frame = 0; frame <= 121; ++frame)
    {
        engine.mergeLayers(); // the tick writes the level at the fade's clock, then advances it
        seen[frame] = { out (3), out (4) };
    }
    EXPECT_EQ (seen[20], std::pair (100, 100));  // 500 ms
    EXPECT_EQ (seen[40], std::pair (200, 200));  // 1000 ms
    EXPECT_EQ (seen[100], std::pair (100, 200)); // 2500 ms
    EXPECT_EQ (seen[120], std::pair (0, 200));   // 3000 ms
    EXPECT_EQ (layer.getFadeCount(), 0);
    EXPECT_EQ (out (4), 200); // a fade without fade-out leaves its target
}

TEST_F (EngineFixture, fadesOfOneChannelCrossfadeAndNeverWrapPast255)
{
    DmxEngine::setFrameRate (40.0);
    auto& layer = addLayer();
    // An older fade fading out from 200 while a newer one fades in to 100.
    layer.addFade (1, 200, 0, 0, 1000, 0);
    layer.addFade (1, 100, 1000, 5000, 0, 0);
    // The same hand-over from a fade without fade-out.
    layer.addFade (2, 200, 0, 0, -1, 0);
    layer.addFade (2, 100, 1000, 5000, 0, 0);

    int highest = 0;
    for (int frame = 0; frame <= 40; ++frame)
    {
        engine.mergeLayers();
        if (frame == 20)
        {
            EXPECT_EQ (out (1), 150);
            EXPECT_EQ (out (2), 150);
        }
        highest = std::max ({ highest, out (1), out (2) });
    }
    EXPECT_EQ (out (1), 100);
    EXPECT_EQ (out (2), 100);
    EXPECT_EQ (highest, 200);
}

TEST_F (EngineFixture, pausingLeavesFadesThatEndedLongAgoRunning)
{
    auto& layer = addLayer();
    layer.addFade (0, 100, 0, 1000, 10000, 1'300'000); // hold ended 300 ms ago
    layer.addFade (1, 100, 0, 1000, 10000, 1'200'000); // hold ended 200 ms ago
    layer.setFadesPaused (true, false);
    engine.mergeLayers();
    const int first = out (0), second = out (1);
    for (int i = 0; i < 10; ++i)
        engine.mergeLayers();
    EXPECT_LT (out (0), first);
    EXPECT_EQ (out (1), second);
}

TEST_F (EngineFixture, speedMasterScalesFades)
{
    DmxEngine::setFrameRate (40.0);
    engine.setSpeed (20000);
    auto& layer = addLayer();
    layer.addFade (0, 200, 1000, 1000, 0, 0);
    for (int frame = 0; frame <= 10; ++frame)
        engine.mergeLayers();
    EXPECT_EQ (out (0), 100); // 500 ms of fade after 10 frames of 25 ms
}

TEST_F (EngineFixture, panPairsFadeAsOne16BitValueWithThePositionTiming)
{
    DmxEngine::setFrameRate (40.0);
    const int panCoarse = 10, panFine = 11, tilt = 12, dimmerChannel = 13;
    engine.setCategory (panCoarse, AttributeCategory::position);
    engine.setSubcategory (panCoarse, PositionSubcategory::pan);
    engine.setCategory (panFine, AttributeCategory::position);
    engine.setSubcategory (panFine, PositionSubcategory::panFine);
    engine.setCategory (tilt, AttributeCategory::position);
    engine.setSubcategory (tilt, PositionSubcategory::tilt); // no fine partner: 8 bits
    engine.setCategory (dimmerChannel, AttributeCategory::dimmer);

    auto timings = allCategories (0, 10000, 0);
    timings[(size_t) storedNumber (AttributeCategory::position)] = { 1, 1000, 10000, 0, 1 };
    LookContent look;
    look.levels = { { panCoarse, 200 }, { panFine, 100 }, { tilt, 201 }, { dimmerChannel, 77 } };

    auto& layer = addLayer();
    layer.applyLook (look, false, timings, 0, 0);
    EXPECT_EQ (layer.getFadeCount(), 3);

    for (int frame = 0; frame <= 20; ++frame)
        engine.mergeLayers();
    // Half of 200 × 256 + 100 = 25650: coarse 100, fine 50; the 8-bit tilt steps in whole levels.
    EXPECT_EQ (out (panCoarse), 100);
    EXPECT_EQ (out (panFine), 50);
    EXPECT_EQ (out (tilt), 100);
    EXPECT_EQ (out (dimmerChannel), 77);
}

TEST_F (EngineFixture, oscillatorOffsetsAndFineBytesFollowTheSineTable)
{
    DmxEngine::setFrameRate (40.0);
    auto& layer = addLayer();
    layer.setChannelValue (20, 100);
    // 200 ms at 40 fps: 250,000 units a frame, a quarter of a table half.
    layer.setOscillator16 (0, 20, 21, waveformSine, 200, 0, 1000, 5000);

    engine.mergeLayers(); // index 250: 23178 = 90 × 256 + 138
    EXPECT_EQ (out (20), 190);
    EXPECT_EQ (out (21), 138);
    engine.mergeLayers(); // index 500: 32766 = 127 × 256 + 254
    EXPECT_EQ (out (20), 227);
    EXPECT_EQ (out (21), 254);
    engine.mergeLayers();
    engine.mergeLayers(); // index 1000: -51 → -1 coarse, 205 fine
    EXPECT_EQ (out (20), 99);
    EXPECT_EQ (out (21), 205);

    LookContent captured;
    layer.captureContent (captured);
    ASSERT_EQ (captured.oscillators.size(), 1u);
    EXPECT_EQ (captured.oscillators[0].fineChannel, 21);
    EXPECT_EQ (captured.oscillators[0].periodMs, 200);
}

TEST_F (EngineFixture, lookWithMasterFadeSetsLevelsAtOnceAndFadesTheMaster)
{
    engine.setCategory (0, AttributeCategory::dimmer);
    LookContent look;
    look.levels = { { 0, 255 } };
    auto& layer = addLayer();
    layer.applyLook (look, false, {}, 2000, 0);
    EXPECT_EQ (layer.getMaster(), 0);

    for (int frame = 1; frame <= 24; ++frame) // 41 ms a frame at 24 fps
        engine.mergeLayers();
    EXPECT_EQ (layer.getMaster(), 65535 * 984 / 2000);
    EXPECT_EQ (out (0), 65535 * 984 / 2000 * 255 / 65535);
    for (int frame = 0; frame < 30; ++frame)
        engine.mergeLayers();
    EXPECT_EQ (layer.getMaster(), 65535);
    EXPECT_FALSE (layer.hasMasterFade());
    EXPECT_EQ (out (0), 255);
}
