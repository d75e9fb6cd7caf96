#include "EngineFixture.h"

#include "engine/EngineLocks.h"
#include "engine/LiveOutputLayer.h"
#include "engine/PatchTables.h"
#include "core/SteadyClock.h"
#include "support/LogCapture.h"

#include <functional>
#include <map>
#include <set>

#include <thread>

namespace
{
constexpr auto dimmer = AttributeCategory::dimmer, colour = AttributeCategory::colour,
               pan = AttributeCategory::position, tilt = AttributeCategory::position;

struct TwoLayerCase
{
    const char* name;
    AttributeCategory category;
    bool bottomAdditive, topAdditive;
    int bottom, top;
    int expected;
};

void PrintTo (const TwoLayerCase& c, std::ostream* os) { *os << c.name; }

class TwoLayerMerge : public EngineFixture, public ::testing::WithParamInterface<TwoLayerCase> {};
} // namespace

TEST_P (TwoLayerMerge, givesTheExpectedLevel)
{
    const auto& p = GetParam();
    engine.setCategory (5, p.category);
    auto& bottom = addLayer();
    auto& top = addLayer();
    bottom.setAdditive (p.bottomAdditive);
    top.setAdditive (p.topAdditive);
    bottom.setChannelValue (5, p.bottom);
    top.setChannelValue (5, p.top);

    engine.mergeLayers();
    EXPECT_EQ (out (5), p.expected);
}

INSTANTIATE_TEST_SUITE_P (Merge, TwoLayerMerge, ::testing::Values (
    TwoLayerCase { "highestWins", dimmer, false, false, 100, 80, 100 },
    TwoLayerCase { "highestWinsFromTop", colour, false, false, 80, 200, 200 },
    TwoLayerCase { "latestWins", pan, false, false, 10, 200, 200 },
    TwoLayerCase { "latestWinsWhenLower", pan, false, false, 200, 10, 10 },
    TwoLayerCase { "additiveFirst", dimmer, true, false, 200, 100, 200 },
    TwoLayerCase { "additiveOnTop", dimmer, false, true, 100, 200, 200 },
    TwoLayerCase { "twoAdditiveSaturate", dimmer, true, true, 200, 100, 255 },
    TwoLayerCase { "additiveIsLatestForPan", pan, true, false, 200, 100, 100 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (EngineFixture, movingALayerToTheTopMakesItWinLatestTakesPrecedence)
{
    engine.setCategory (3, pan);
    auto& bottom = addLayer();
    auto& top = addLayer();
    bottom.setChannelValue (3, 10);
    top.setChannelValue (3, 200);
    engine.mergeLayers();
    EXPECT_EQ (out (3), 200);

    engine.moveLayerToTop (&bottom);
    engine.mergeLayers();
    EXPECT_EQ (out (3), 10);

    engine.moveLayerToBottom (&bottom);
    engine.mergeLayers();
    EXPECT_EQ (out (3), 200);
    engine.moveLayerToTop (&bottom);

    DmxEngineLayer unlisted (&engine);
    engine.moveLayerToTop (&unlisted); // not listed: not added
    engine.moveLayerToBottom (&unlisted);
    unlisted.setStopped (false);
    unlisted.setChannelValue (3, 99);
    engine.mergeLayers();
    EXPECT_EQ (out (3), 10);
}

// A crossfade layer fades every channel it drives from what the layers below give to its own
// level, whatever the category: at master 0 it leaves them as they are.
TEST_F (EngineFixture, crossfadeLayerMixesWithWhatIsBelow)
{
    engine.setCategory (0, dimmer);
    engine.setCategory (8, pan);
    auto& below = addLayer();
    auto& fader = addLayer();
    fader.setCrossfade (true);
    fader.setChannelValue (0, 200);
    fader.setChannelValue (8, 200);
    struct Case
    {
        int channel, below, master, expected;
    };
    const Case cases[] = {
        // One expression, rounded once: (200 × 32768 + 100 × 32767) / 65535 = 150.0008
        { 8, 100, 32768, 150 },
        { 8, 10, 32768, 105 },  { 0, 50, 32768, 125 }, { 0, 150, 32768, 175 },
        { 8, 10, 65535, 200 },  { 8, 10, 0, 10 }, // last: a layer pulled to 0 stops
    };
    for (auto& c : cases)
    {
        below.setChannelValue (c.channel, c.below);
        fader.setMaster (c.master);
        engine.mergeLayers();
        EXPECT_EQ (out (c.channel), c.expected) << "channel " << c.channel << ", " << c.below << " below, master " << c.master;
    }
}


// A position that no layer below drives stays where the stage holds it: a crossfade layer fades
// it from there and back, never from 0. Intensity still fades from dark.
TEST_F (EngineFixture, crossfadeLayerFadesAHeldPositionFromWhereItIs)
{
    engine.setCategory (0, dimmer);
    engine.setCategory (8, pan);
    engine.setCategory (9, pan);
    engine.setInvert (9);
    holdLevels ({ { 0, 200 }, { 8, 71 }, { 9, 71 } });
    ASSERT_EQ (out (8), 71);
    ASSERT_EQ (out (9), 184);
    ASSERT_EQ (out (0), 200);
    auto& fader = addLayer();
    fader.setCrossfade (true);
    fader.setChannelValue (0, 100);
    fader.setChannelValue (8, 204);
    fader.setChannelValue (9, 204);
    struct Step
    {
        int master, pan, invertedPan, dimmer;
    };
    const Step steps[] = {
        { 655, 72, 183, 0 },      // (204 × 655 + 71 × 64880) / 65535
        { 32768, 137, 118, 50 },  // (204 × 32768 + 71 × 32767) / 65535
        { 65535, 204, 51, 100 },
        { 655, 72, 183, 0 },      // back where it was, whatever the fade passed through
    };
    for (auto& s : steps)
    {
        fader.setMaster (s.master);
        engine.mergeLayers();
        EXPECT_EQ (out (8), s.pan) << "master " << s.master;
        EXPECT_EQ (out (9), s.invertedPan) << "master " << s.master;
        EXPECT_EQ (out (0), s.dimmer) << "master " << s.master;
    }

    // Pulled to 0 it stops and leaves the position where it was before it came.
    fader.setMaster (0);
    engine.mergeLayers();
    engine.mergeLayers();
    EXPECT_TRUE (fader.isStopped());
    EXPECT_EQ (out (8), 71);
    EXPECT_EQ (out (9), 184);

    // A layer below that goes away mid-fade leaves its last level to fade back to.
    auto& below = addLayer();
    engine.moveLayerToBottom (&below);
    below.setChannelValue (8, 30);
    fader.setStopped (false);
    fader.setMaster (32768);
    engine.mergeLayers();
    EXPECT_EQ (out (8), 117); // (204 × 32768 + 30 × 32767) / 65535
    engine.removeLayer (&below);
    fader.setMaster (655);
    engine.mergeLayers();
    EXPECT_EQ (out (8), 31); // 2 + 30 × 64880 / 65535

    // One override cut off at full and the next started before a frame: the next fades from
    // where the first left the head, not from where the head was before the first.
    fader.setMaster (65535);
    engine.mergeLayers();
    ASSERT_EQ (out (8), 204);
    engine.removeLayer (&fader);
    auto& next = addLayer();
    next.setCrossfade (true);
    next.setChannelValue (8, 30);
    next.setMaster (655);
    engine.mergeLayers();
    EXPECT_EQ (out (8), 202); // (30 × 655 + 204 × 64880) / 65535
}
// Two overrides over a held head: the level they fade from belongs to the channel, so whichever
// is released or played again first, the other keeps fading from where the stage held the head,
// a frame in which nothing changes moves nothing, and with both gone the head is back.
TEST_F (EngineFixture, overridesOverAHeldPositionFadeFromOneLevelWhicheverGoesFirst)
{
    engine.setCategory (8, pan);
    engine.setCategory (9, pan);
    engine.setInvert (9);
    holdLevels ({ { 8, 71 }, { 9, 71 } });
    struct Case
    {
        const char* name;
        int upperMaster;
        bool playLowerAgain; // moves it to the top
        int afterFirst;      // what the other one gives once the first is gone
    };
    const Case cases[] = {
        { "upper at full", 65535, false, 30 },
        { "upper at half", 32768, false, 50 }, // (30 × 32768 + 71 × 32767) / 65535
        { "lower played again", 65535, true, 30 },
    };
    for (auto& c : cases)
    {
        auto& first = addLayer();
        auto& second = addLayer();
        for (auto* layer : { &first, &second })
            layer->setCrossfade (true);
        first.setChannelValue (8, 204);
        first.setChannelValue (9, 204);
        second.setChannelValue (8, 30);
        second.setChannelValue (9, 30);
        second.setMaster (c.upperMaster);
        engine.mergeLayers();
        if (c.playLowerAgain)
        {
            engine.moveLayerToTop (&first);
            engine.mergeLayers();
            ASSERT_EQ (out (8), 204) << c.name;
        }

        for (int master : { 32768, 655, 0 })
        {
            first.setMaster (master);
            engine.mergeLayers();
        }
        const int whenFirstReachedZero = out (8);
        engine.mergeLayers();
        ASSERT_TRUE (first.isStopped()) << c.name;
        EXPECT_EQ (whenFirstReachedZero, c.afterFirst) << c.name;
        EXPECT_EQ (out (8), c.afterFirst) << c.name;
        EXPECT_EQ (out (9), 255 - c.afterFirst) << c.name;
        engine.mergeLayers();
        EXPECT_EQ (out (8), c.afterFirst) << c.name;

        second.setMaster (0);
        engine.mergeLayers();
        engine.mergeLayers();
        EXPECT_EQ (out (8), 71) << c.name;
        EXPECT_EQ (out (9), 184) << c.name;
        engine.removeLayer (&first);
        engine.removeLayer (&second);
    }
}

// However the master sweeps, a crossfade moves a channel one way only and never past its ends:
// from a held level, from a layer below, through an inversion, and for intensity from dark.
TEST_F (EngineFixture, aCrossfadeMovesOneWayBetweenItsEnds)
{
    engine.setCategory (1, tilt);
    engine.setCategory (2, tilt);
    engine.setInvert (2);
    engine.setCategory (3, tilt);
    engine.setCategory (4, dimmer);
    holdLevels ({ { 1, 140 }, { 2, 140 } });
    auto& below = addLayer();
    below.setChannelValue (3, 9);
    auto& fader = addLayer();
    fader.setCrossfade (true);
    struct Case
    {
        int channel, target, from, to; // from and to on the wire
    };
    const Case cases[] = { { 1, 128, 140, 128 }, { 2, 128, 115, 127 }, { 3, 250, 9, 250 }, { 4, 201, 0, 201 } };
    for (auto& c : cases)
        fader.setChannelValue (c.channel, c.target);

    std::map<int, int> last;
    for (int master = 0; master <= 65535; master += 97)
    {
        fader.setMaster (std::max (master, 1)); // 0 would stop it
        engine.mergeLayers();
        for (auto& c : cases)
        {
            const int level = out (c.channel);
            EXPECT_GE (level, std::min (c.from, c.to)) << "channel " << c.channel << ", master " << master;
            EXPECT_LE (level, std::max (c.from, c.to)) << "channel " << c.channel << ", master " << master;
            if (last.count (c.channel) != 0)
                EXPECT_TRUE (c.to >= c.from ? level >= last[c.channel] : level <= last[c.channel])
                    << "channel " << c.channel << " turned back at master " << master << ": " << last[c.channel]
                    << " then " << level;
            last[c.channel] = level;
        }
    }
}

TEST_F (EngineFixture, grandMasterScalesDimmerAndColourOnlyAndRestoresExactly)
{
    engine.setCategory (0, dimmer);
    engine.setCategory (1, pan);
    auto& layer = addLayer();
    layer.setChannelValue (0, 255);
    layer.setChannelValue (1, 255);

    DmxEngine::setGrandMaster (128);
    engine.mergeLayers();
    EXPECT_EQ (out (0), 128);
    EXPECT_EQ (out (1), 255);
    EXPECT_EQ (engine.getHeldLevel (0), 255);
    EXPECT_EQ (engine.getLiveOutputLayer()->getValue (0), 128);

    DmxEngine::setGrandMaster (254);
    engine.mergeLayers();
    EXPECT_EQ (out (0), 254);
    DmxEngine::setGrandMaster (255);
    engine.mergeLayers();
    EXPECT_EQ (out (0), 255);
}

// A stepped colour channel (a wheel) picks a slot, as a gobo wheel does: no master scales it (a
// layer's fader or level, its release, the grand master, in the additive pass as in the plain
// one) and the latest layer that drives it sets it. Intensity and the colours that mix follow the
// masters and the highest level wins.
TEST_F (EngineFixture, aWheelKeepsItsSlotUnderEveryMasterAndTheLatestLayerSetsIt)
{
    struct Channel
    {
        const char* what;
        AttributeCategory category;
        int subcategory;
        bool stepped, picksSlot;
    };
    const Channel channels[] = {
        { "dimmer", dimmer, 0, false, false },
        { "red", colour, ColourSubcategory::red, false, false },
        { "colour wheel", colour, 0, true, true },
        { "gobo wheel", AttributeCategory::gobo, 0, true, true },
    };
    PatchTables tables;
    for (int c = 0; c < 4; ++c)
    {
        tables.category[(size_t) c] = channels[c].category;
        tables.subcategory[(size_t) c] = channels[c].subcategory;
        tables.stepped[(size_t) c] = channels[c].stepped ? 1 : 0;
    }
    engine.setPatchTables (tables, false);

    // Each case plays the look (every channel at 80) and reads each channel as the stage shows it
    // and, where one layer drives it, as that layer gives it to the merge.
    struct Case
    {
        const char* situation;
        std::function<DmxEngineLayer&()> play;
        int intensity, slot;
    };
    auto look = [&] (int level, bool additive = false) -> DmxEngineLayer& {
        auto& layer = addLayer();
        layer.setAdditive (additive);
        for (int c = 0; c < 4; ++c)
            layer.setChannelValue (c, level);
        return layer;
    };
    auto lookAt = [&] (int master, bool additive = false) -> DmxEngineLayer& {
        auto& layer = look (80, additive);
        layer.setMaster (master);
        return layer;
    };
    auto underLaterLayer = [&] (bool additive) -> DmxEngineLayer& {
        look (80);
        return look (40, additive);
    };
    const Case cases[] = {
        { "master full", [&]() -> DmxEngineLayer& { return lookAt (65535); }, 80, 80 },
        { "master half", [&]() -> DmxEngineLayer& { return lookAt (32768); }, 40, 80 },
        { "master 0", [&]() -> DmxEngineLayer& { return lookAt (0); }, 0, 80 },
        { "additive, master full", [&]() -> DmxEngineLayer& { return lookAt (65535, true); }, 80, 80 },
        { "additive, master half", [&]() -> DmxEngineLayer& { return lookAt (32768, true); }, 40, 80 },
        { "additive, master 0", [&]() -> DmxEngineLayer& { return lookAt (0, true); }, 0, 80 },
        { "grand master half", [&]() -> DmxEngineLayer& { DmxEngine::setGrandMaster (128); return lookAt (65535); }, 40, 80 },
        { "grand master 0", [&]() -> DmxEngineLayer& { DmxEngine::setGrandMaster (0); return lookAt (65535); }, 0, 80 },
        { "a later layer at 40", [&]() -> DmxEngineLayer& { return underLaterLayer (false); }, 80, 40 },
        { "a later additive layer at 40", [&]() -> DmxEngineLayer& { return underLaterLayer (true); }, 80, 40 },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.situation);
        for (auto& layer : layers)
            engine.removeLayer (layer.get());
        layers.clear();
        DmxEngine::setGrandMaster (255);
        auto& layer = k.play();
        const bool alone = layers.size() == 1;
        engine.mergeLayers();
        for (int c = 0; c < 4; ++c)
        {
            const int expected = channels[c].picksSlot ? k.slot : k.intensity;
            EXPECT_EQ (out (c), expected) << channels[c].what;
            if (alone && DmxEngine::getGrandMaster() == 255)
            {
                EXPECT_EQ ((int) layer.getValue (c), expected) << channels[c].what;
                EXPECT_EQ ((int) layer.getStaticValue (c), expected) << channels[c].what;
            }
        }
    }
    DmxEngine::setGrandMaster (255);

    // A release fades the look's level to 0: the intensity follows it down, the wheels stay on their
    // slots in every frame and after the look has stopped.
    for (auto& layer : layers)
        engine.removeLayer (layer.get());
    layers.clear();
    auto& released = look (80);
    engine.mergeLayers();
    released.fadeMasterTo (0, 100);
    int lastDimmer = 80;
    for (int frame = 1; frame <= 4; ++frame)
    {
        SCOPED_TRACE (frame);
        engine.mergeLayers();
        EXPECT_LE (out (0), lastDimmer);
        lastDimmer = out (0);
        EXPECT_EQ (out (2), 80) << "colour wheel";
        EXPECT_EQ (out (3), 80) << "gobo wheel";
    }
    EXPECT_TRUE (released.isStopped());
    EXPECT_EQ (out (0), 0);
    EXPECT_EQ ((int) engine.getOutputValue (2), 80);
}

TEST_F (EngineFixture, grandMasterOutOfRangeIsClampedNeverFull)
{
    engine.setCategory (0, dimmer);
    addLayer().setChannelValue (0, 200);

    for (auto [level, expectedMaster, expectedOut] : { std::tuple { -5, 0, 0 }, { -1, 0, 0 }, { 300, 255, 200 } })
    {
        DmxEngine::setGrandMaster (level);
        engine.mergeLayers();
        EXPECT_EQ (DmxEngine::getGrandMaster(), expectedMaster) << level;
        EXPECT_EQ (out (0), expectedOut) << level;
    }
}

TEST_F (EngineFixture, untouchedChannelsHoldTheirLastLevelAndInversionIsHeld)
{
    engine.setCategory (2, pan);
    engine.setInvert (2);
    engine.setCategory (4, dimmer);
    auto& layer = addLayer();
    layer.setChannelValue (2, 0);
    layer.setChannelValue (4, 90);
    engine.mergeLayers();
    EXPECT_EQ (out (2), 255);
    EXPECT_EQ (engine.getHeldLevel (2), 255);

    layer.setBlind (true); // restores defaults (0) into the held levels, the pan's through its inversion
    engine.mergeLayers();
    EXPECT_EQ (out (2), 255);
    EXPECT_EQ (out (4), 0);

    layer.setBlind (false);
    engine.mergeLayers();
    engine.removeLayer (&layer);
    engine.mergeLayers();
    EXPECT_EQ (out (2), 255); // held, not inverted again
    EXPECT_EQ (out (4), 90);
}

// Blind gives back only the programmer's own channels: a head a released look left at pan 30
// stays there frame by frame, a dimmer a look below plays goes on with it, and the tilt and dimmer
// only the programmer drove go back to their defaults. An override raised next fades the pan from 30.
TEST_F (EngineFixture, blindGivesBackOnlyTheProgrammersOwnChannels)
{
    constexpr int headDimmer = 5, headPan = 6, headTilt = 7, washDimmer = 8;
    engine.setCategory (headDimmer, dimmer);
    engine.setCategory (headPan, pan);
    engine.setCategory (headTilt, tilt);
    engine.setCategory (washDimmer, dimmer);
    engine.setDefaultLevel (headPan, 128);
    engine.setDefaultLevel (headTilt, 128);
    holdLevels ({ { headPan, 30 } });
    addLayer().setChannelValue (washDimmer, 90);
    auto& programmer = addLayer();
    for (auto [channel, level] : { std::pair { headDimmer, 200 }, { headTilt, 60 }, { washDimmer, 150 } })
        programmer.setChannelValue (channel, level);
    engine.mergeLayers();
    ASSERT_EQ (out (headPan), 30);
    ASSERT_EQ (out (headTilt), 60);
    ASSERT_EQ (out (washDimmer), 150);

    programmer.setBlind (true);
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE (frame);
        engine.mergeLayers();
        EXPECT_EQ (out (headPan), 30);
        EXPECT_EQ (out (headDimmer), 0);
        EXPECT_EQ (out (headTilt), 128);
        EXPECT_EQ (out (washDimmer), 90);
    }

    auto& override = addLayer();
    override.setCrossfade (true);
    override.setChannelValue (headPan, 200);
    override.setMaster (0);
    override.fadeMasterTo (65535, 1000);
    engine.mergeLayers();
    EXPECT_GE (out (headPan), 30);
    EXPECT_LE (out (headPan), 30 + (200 - 30) / 24 + 1) << "the override's first frame starts from where the head stood";
}

// The level a layer must hold to leave the stage as it is: the merge of the layers without the
// highlight, before inversion, grand master and direct control; a channel no layer drives by
// its held level taken back through its inversion, or its default where only the highlight
// drives it (ending the highlight puts that back). Taking them sends and holds nothing.
TEST_F (EngineFixture, stageLevelsAreWhatALayerMustHoldToLeaveTheStageAsItIs)
{
    for (int c : { 1, 2 })
    {
        engine.setCategory (c, pan);
        engine.setInvert (c);
    }
    engine.setCategory (0, dimmer);
    engine.setCategory (3, dimmer);
    engine.setDefaultLevel (3, 40);
    auto& look = addLayer();
    look.setChannelValue (0, 200);
    look.setChannelValue (1, 50);
    auto& gone = addLayer();
    gone.setChannelValue (2, 60);
    engine.mergeLayers();
    engine.removeLayer (&gone);
    auto& highlight = addLayer();
    engine.setHighlightLayer (&highlight);
    highlight.setChannelValue (0, 255);
    highlight.setChannelValue (3, 255);
    DmxEngine::setGrandMaster (128);
    engine.setDirectOverride (1, 7);
    engine.mergeLayers();
    const auto frame = engine.getOutput();
    const std::vector<int> wire { frame[0], frame[1], frame[2], frame[3] };
    EXPECT_EQ (wire, (std::vector<int> { 128, 7, 195, 128 }));

    const auto stage = engine.getStageLevels();
    EXPECT_EQ ((std::vector<int> { stage[0], stage[1], stage[2], stage[3] }), (std::vector<int> { 200, 50, 60, 40 }));
    EXPECT_EQ (engine.getOutput(), frame);
    EXPECT_EQ (engine.getHeldLevel (2), 195);
    engine.mergeLayersWithoutTicking();
    EXPECT_EQ (engine.getOutput(), frame);

    engine.setHighlightLayer (nullptr);
    engine.clearDirectOverride (1);
    DmxEngine::setGrandMaster (255);
}

// At the programmer's place: an override at half mixes over every plain layer, so what a
// plain layer must hold there is what lies below it (a position where the stage held it as the
// override began, intensity dark); the programmer's own channels read its levels without its
// effect's offset, blind or not, unless a plain layer after it covers them. Holding them leaves
// the frame as it is.
TEST_F (EngineFixture, stageLevelsAtALayersPlaceLeaveOverridesAndItsOwnEffectsOut)
{
    for (int c : { 0, 2, 4, 5 })
        engine.setCategory (c, pan);
    for (int c : { 1, 3, 6 })
        engine.setCategory (c, dimmer);
    holdLevels ({ { 2, 100 } });
    auto& look = addLayer();
    look.setChannelValue (0, 100);
    look.setChannelValue (1, 80);
    look.setChannelValue (6, 200);
    auto& programmer = addLayer();
    programmer.setChannelValue (4, 120);
    programmer.setOscillator (0, 4, waveformSquare, 60000, 0, 100, 5000);
    programmer.setChannelValue (5, 30);
    programmer.setChannelValue (6, 90);
    addLayer().setChannelValue (5, 220);
    auto& override = addLayer();
    override.setCrossfade (true);
    override.setMaster (32768);
    for (int c : { 0, 2 })
        override.setChannelValue (c, 200);
    for (int c : { 1, 3 })
        override.setChannelValue (c, 250);
    engine.mergeLayers();
    const auto frame = engine.getOutput();
    ASSERT_EQ (frame[0], 150) << "the override's mix";
    ASSERT_NE (frame[4], 120) << "the effect moves the programmer's position";

    const std::vector<int> expected { 100, 80, 100, 0, 120, 220, 200 };
    const auto stage = engine.getStageLevels (&programmer);
    EXPECT_EQ (std::vector<int> (stage.begin(), stage.begin() + 7), expected);
    EXPECT_EQ (engine.getOutput(), frame);

    for (int c = 0; c < 7; ++c)
        programmer.setChannelValue (c, expected[(size_t) c]);
    engine.mergeLayersWithoutTicking();
    EXPECT_EQ (engine.getOutput(), frame);

    programmer.setBlind (true);
    const auto blind = engine.getStageLevels (&programmer);
    EXPECT_EQ (std::vector<int> (blind.begin() + 4, blind.begin() + 7), (std::vector<int> { 120, 220, 200 }));
}

TEST_F (EngineFixture, defaultLevelIsOutputUntilALayerDrivesTheChannel)
{
    engine.setDefaultLevel (6, 77);
    engine.mergeLayers();
    EXPECT_EQ (out (6), 77);
    engine.setDefaultLevel (9999, 1); // beyond the universes: ignored
    EXPECT_EQ (engine.getDefaultLevel (9999), 0);
}

TEST_F (EngineFixture, withoutALoadedPatchEveryFrameIsZeroAndHeldLevelsAreKept)
{
    engine.setCategory (0, dimmer);
    addLayer().setChannelValue (0, 180);
    engine.setDirectOverride (1, 50);
    engine.mergeLayers();
    EXPECT_EQ (out (0), 180);

    setPatchLoaded (false);
    engine.mergeLayers();
    for (int c = 0; c < usedChannelCount(); ++c)
        ASSERT_EQ (out (c), 0) << c;
    EXPECT_EQ (engine.getHeldLevel (0), 180);
}

TEST_F (EngineFixture, directOverrideReplacesOutputAndRestoresOnClear)
{
    engine.setCategory (0, dimmer);
    addLayer().setChannelValue (0, 180);
    DmxEngine::setGrandMaster (0);
    engine.setDirectOverride (0, 300); // low 8 bits: 44
    engine.mergeLayers();
    EXPECT_EQ (out (0), 44);

    engine.clearDirectOverride (0);
    DmxEngine::setGrandMaster (255);
    engine.mergeLayers();
    EXPECT_EQ (out (0), 180);
}

TEST_F (EngineFixture, directControlParserSetsAndCancelsByList)
{
    struct Step { const char* list; bool cancel; std::vector<int> expected; }; // overrides of channels 0..3
    const Step steps[] = {
        { "1, 3,9999", false, { 127, -1, 127, -1 } },
        { "9999,1", true, { 127, -1, 127, -1 } }, // out of range first ends the walk
        { "2a", false, { 127, -1, 127, -1 } },    // a character outside the set: ignored
        { "-2", false, { 127, -1, 127, -1 } },
        { "", false, { 127, -1, 127, -1 } },
        { "3,1", true, { -1, -1, -1, -1 } },
        { " 4 ,2", false, { -1, 127, -1, 127 } },
        { "0", true, { -1, -1, -1, -1 } },
    };
    for (const auto& step : steps)
    {
        if (step.cancel)
            engine.cancelDirectControl (step.list);
        else
            engine.setDirectControl (step.list, 0.5f);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ (engine.getDirectOverride (c), step.expected[(size_t) c]) << step.list << " channel " << c;
    }

    engine.setDirectControl ("4096,4097", 2.0f);
    EXPECT_EQ (engine.getDirectOverride (4095), 255);
    engine.setDirectControl ("1", -1.0f);
    EXPECT_EQ (engine.getDirectOverride (0), 0);
    engine.cancelDirectControl ("0,4096");
    EXPECT_EQ (engine.getDirectOverride (4095), -1);
}

namespace
{
// The overrides that are set, by channel from 0.
std::map<int, int> directOverrides (const DmxEngine& engine)
{
    std::map<int, int> set;
    for (int c = 0; c < maxOutputChannels; ++c)
        if (engine.getDirectOverride (c) != -1)
            set[c] = engine.getDirectOverride (c);
    return set;
}

// A test that runs the engine with fewer universes; the count goes back after it.
struct UniverseCountForTest
{
    explicit UniverseCountForTest (int count) : saved (universeCount) { universeCount = count; }
    ~UniverseCountForTest() { universeCount = saved; }
    int saved;
};
} // namespace

TEST_F (EngineFixture, directControlParsesChannelListsWithRangeChecks)
{
    LogCapture log;
    struct Case { const char* list; int universes; float value; std::map<int, int> overrides; int logLines; };
    const Case cases[] = {
        { "1, 2,4096", 8, 1.0f, { { 0, 255 }, { 1, 255 }, { 4095, 255 } }, 0 },
        { "1, 2,4096", 1, 1.0f, { { 0, 255 }, { 1, 255 } }, 1 },
        { "1-3", 8, 1.0f, {}, 1 },
        { "1 2", 8, 1.0f, { { 0, 255 } }, 0 },  // a piece reads up to its first blank
        { " 5  6,7 8", 8, 1.0f, { { 4, 255 }, { 6, 255 } }, 0 },
        { "0,5", 8, 1.0f, { { 4, 255 } }, 1 },
        { "7,,8,", 8, 0.5f, { { 6, 127 }, { 7, 127 } }, 0 },
        { "3", 8, 1.7f, { { 2, 255 } }, 0 },
        { "3", 8, -0.2f, { { 2, 0 } }, 0 },
        { "99999999999", 8, 1.0f, {}, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.list);
        engine.cancelAllDirectControl();
        const UniverseCountForTest universes (c.universes);
        const auto before = log.lines().size();
        engine.setDirectControl (c.list, c.value);
        EXPECT_EQ (directOverrides (engine), c.overrides);
        EXPECT_EQ (log.lines().size() - before, c.logLines);
    }
    EXPECT_TRUE (log.lines().contains ("[Event handler] Direct control: channel 4096 is out of range (1 to 512)"));
    EXPECT_TRUE (log.lines().contains ("[Event handler] Direct control: '1-3' is not a list of channels"));
}

TEST_F (EngineFixture, cancelDirectControlClearsListedChannelsAndZeroClearsAll)
{
    LogCapture log;
    const UniverseCountForTest universes (1);

    engine.setDirectControl ("3,5,9", 1.0f);
    engine.cancelDirectControl ("3, 0, 5");
    EXPECT_TRUE (directOverrides (engine).empty());
    EXPECT_EQ (log.lines().size(), 0);

    // A channel out of range ends the list: nothing after it is cancelled.
    engine.setDirectControl ("1,4,5", 1.0f);
    engine.cancelDirectControl ("4, 600, 0, 5");
    engine.cancelDirectControl ("9999,1");
    EXPECT_EQ (directOverrides (engine), (std::map<int, int> { { 0, 255 }, { 4, 255 } }));
    EXPECT_EQ (log.lines().size(), 2);

    engine.setDirectControl ("2,3", 1.0f);
    engine.cancelDirectControl ("3 2");
    EXPECT_EQ (directOverrides (engine), (std::map<int, int> { { 0, 255 }, { 1, 255 }, { 4, 255 } }));

    engine.cancelDirectControl ("1;2");
    EXPECT_EQ (directOverrides (engine).size(), 3u);
}

TEST_F (EngineFixture, layerPulledToZeroByAMasterFadeStopsInTheMergeTheFadeEnds)
{
    engine.setCategory (0, dimmer);
    auto& layer = addLayer();
    layer.setChannelValue (0, 200);
    layer.fadeMasterTo (0, 100); // 41 ms a frame: 3 frames

    for (int frame = 1; frame <= 2; ++frame)
    {
        engine.mergeLayers();
        EXPECT_FALSE (layer.isStopped()) << frame;
    }
    engine.mergeLayers();
    EXPECT_EQ (layer.getMaster(), 0);
    EXPECT_TRUE (layer.isStopped());
}

TEST_F (EngineFixture, speedMasterIsClampedAndScalesTheFrameStep)
{
    for (auto [speed, expected] : { std::pair { 999, 1000 }, { 1000, 1000 }, { 40001, 40000 }, { -3, 1000 } })
    {
        engine.setSpeed (speed);
        EXPECT_EQ (DmxEngine::getSpeed(), expected) << speed;
    }
    engine.setSpeed (10000);
    EXPECT_EQ (DmxEngine::getFrameStepMicros(), 41666u);
    engine.setSpeed (20000);
    EXPECT_EQ (DmxEngine::getFrameStepMicros(), 83333u);
    EXPECT_EQ (DmxEngine::getMasterFadeStepMs(), 83);
}

TEST_F (EngineFixture, frameRateIsClampedToOneToForty)
{
    for (auto [fps, expected] : { std::pair { 0.5, 1.0 }, { 50.0, 40.0 }, { 30.0, 30.0 }, { 24.0, 24.0 } })
    {
        DmxEngine::setFrameRate (fps);
        EXPECT_EQ (DmxEngine::getFrameRate(), expected) << fps;
    }
}

namespace
{
struct Recorder : DmxOutput
{
    void readMidiInput (uint32_t) override { ++inputReads; }
    void sendFrame (const uint8_t* frame, int count) override { frames.emplace_back (frame, frame + count); }
    std::vector<std::vector<uint8_t>> frames;
    int inputReads = 0;
};
} // namespace

TEST_F (EngineFixture, exportModeRecordsFramesInsteadOfSendingThem)
{
    auto output = std::make_unique<Recorder>();
    auto* sent = output.get();
    engine.addOutput (std::move (output));
    Recorder exported;
    addLayer().setChannelValue (0, 9);

    engine.setExportRecorder (&exported);
    EXPECT_TRUE (engine.isExportMode());
    engine.runFrame();
    engine.setExportRecorder (nullptr);
    engine.runFrame();

    ASSERT_EQ (exported.frames.size(), 1u);
    EXPECT_EQ (exported.frames[0][0], 9);
    EXPECT_EQ (sent->frames.size(), 1u); // only the frame after export mode
    EXPECT_EQ (sent->inputReads, 2);     // interface input is read in both
}

// An export starts under the engine layer lock (as a render does) after the
// engine thread began a frame but before it merged: here when the frame reads its time.
TEST_F (EngineFixture, anExportStartingWithinAFrameRecordsThatFrame)
{
    struct StartExportAtTimeRead final : SteadyClock
    {
        int64_t nowMicros() override
        {
            if (armed.exchange (false))
            {
                const ScopedRankedLock sl (getEngineLayerLock());
                engine->setExportRecorder (recorder);
            }
            return 1'000'000;
        }
        void sleepMicros (int64_t) override {}
        std::atomic<bool> armed { false };
        DmxEngine* engine = nullptr;
        DmxOutput* recorder = nullptr;
    };

    auto output = std::make_unique<Recorder>();
    auto* sent = output.get();
    engine.addOutput (std::move (output));
    Recorder exported;
    addLayer().setChannelValue (0, 9);

    StartExportAtTimeRead clock;
    clock.engine = &engine;
    clock.recorder = &exported;
    clock.armed = true;
    setSteadyClock (&clock);
    engine.runFrame();
    setSteadyClock (nullptr);
    engine.setExportRecorder (nullptr);

    ASSERT_EQ (exported.frames.size(), 1u) << "the frame merged in export mode is the export's first";
    EXPECT_EQ (exported.frames[0][0], 9);
    EXPECT_TRUE (sent->frames.empty());
}

TEST_F (EngineFixture, outputsReceiveEveryFrameOfOneMerge)
{
    auto recorder = std::make_unique<Recorder>();
    auto* seen = recorder.get();
    engine.addOutput (std::move (recorder));
    addLayer().setChannelValue (4095, 33);

    engine.runFrame();
    ASSERT_EQ (seen->frames.size(), 1u);
    EXPECT_EQ (seen->frames[0].size(), 4096u);
    EXPECT_EQ (seen->frames[0][4095], 33);

    engine.clearOutputs();
    EXPECT_EQ (engine.getOutputCount(), 0);
}

// The patch rewrites the channel tables on the message thread while the engine
// thread merges: each setter takes the engine layer lock, so a merge sees a
// table either before or after a change (a race here is a ThreadSanitizer report).
TEST_F (EngineFixture, channelTablesChangeWhileAnotherThreadMerges)
{
    auto& layer = addLayer();
    layer.setChannelValue (3, 200);
    layer.setChannelValue (5, 55);

    std::thread merging ([&] {
        for (int frame = 0; frame < 200; ++frame)
            engine.runFrame();
    });
    for (int round = 0; round < 200; ++round)
    {
        engine.resetChannelInfo();
        engine.setCategory (3, dimmer);
        engine.setSubcategory (3, 0);
        engine.setDefaultLevel (4, 17);
        engine.setInvert (5);
    }
    merging.join();

    DmxEngine::setGrandMaster (51);
    engine.runFrame();
    EXPECT_EQ (out (3), 40);  // a dimmer: 200 × 51 / 255
    EXPECT_EQ (out (4), 17);  // the default level, held
    EXPECT_EQ (out (5), 200); // inverted
    EXPECT_EQ (engine.getCategory (3), dimmer);
}

TEST (EngineRate, aNewEngineStartsFromTheDefaultRateNotTheLastEnginesRate)
{
    {
        DmxEngine first { DmxEngine::StartMode::manualFrames };
        DmxEngine::setFrameRate (40.0);
    }
    DmxEngine second { DmxEngine::StartMode::manualFrames };
    EXPECT_EQ (DmxEngine::getFrameRate(), 24.0);
}

namespace
{
// A change after frames in which nothing changed, and the level it gives in
// the very next frame. Channel 7 is a dimmer at 100 from the bottom layer,
// channel 8 a pan at 10 from the bottom and 200 from the top layer, 9 undriven.
using Change = std::function<void (DmxEngine&, DmxEngineLayer& bottom, DmxEngineLayer& top)>;

struct IdleChangeCase
{
    const char* name;
    Change before, change;
    int channel, expected;
};

void PrintTo (const IdleChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangeAfterIdle : public EngineFixture, public ::testing::WithParamInterface<IdleChangeCase> {};

const Change nothing = [] (DmxEngine&, DmxEngineLayer&, DmxEngineLayer&) {};

CuelistData oneCueAt (int level)
{
    CueData cue;
    cue.levels = { { 7, (uint8_t) level } };
    cue.timings = { { 0, 0, 1000, 0, 1 } };
    return { "List", { cue } };
}
} // namespace

TEST_P (ChangeAfterIdle, reachesTheVeryNextFrame)
{
    const auto& p = GetParam();
    engine.setCategory (7, dimmer);
    engine.setCategory (8, pan);
    auto& bottom = addLayer();
    auto& top = addLayer();
    bottom.setChannelValue (7, 100);
    bottom.setChannelValue (8, 10);
    top.setChannelValue (8, 200);
    p.before (engine, bottom, top);
    for (int i = 0; i < 5; ++i)
        engine.mergeLayers();

    p.change (engine, bottom, top);
    engine.mergeLayers();
    EXPECT_EQ (out (p.channel), p.expected);
}

INSTANTIATE_TEST_SUITE_P (Merge, ChangeAfterIdle, ::testing::Values (
    IdleChangeCase { "grandMaster", nothing, [] (auto&, auto&, auto&) { DmxEngine::setGrandMaster (51); }, 7, 20 },
    IdleChangeCase { "directOverride", nothing, [] (auto& e, auto&, auto&) { e.setDirectOverride (7, 33); }, 7, 33 },
    IdleChangeCase { "directOverrideCleared", [] (auto& e, auto&, auto&) { e.setDirectOverride (7, 33); },
                     [] (auto& e, auto&, auto&) { e.clearDirectOverride (7); }, 7, 100 },
    IdleChangeCase { "allDirectControlCancelled", [] (auto& e, auto&, auto&) { e.setDirectOverride (7, 33); },
                     [] (auto& e, auto&, auto&) { e.cancelAllDirectControl(); }, 7, 100 },
    IdleChangeCase { "categoryTable", [] (auto&, auto&, auto&) { DmxEngine::setGrandMaster (51); },
                     [] (auto& e, auto&, auto&) { e.setCategory (7, pan); }, 7, 100 },
    IdleChangeCase { "invertTable", nothing, [] (auto& e, auto&, auto&) { e.setInvert (7); }, 7, 155 },
    IdleChangeCase { "defaultLevelTable", nothing, [] (auto& e, auto&, auto&) { e.setDefaultLevel (9, 60); }, 9, 60 },
    IdleChangeCase { "layerLevel", nothing, [] (auto&, auto& l, auto&) { l.setChannelValue (7, 200); }, 7, 200 },
    IdleChangeCase { "layerMaster", nothing, [] (auto&, auto& l, auto&) { l.setMaster (32768); }, 7, 50 },
    IdleChangeCase { "layerMasterFade", nothing, [] (auto&, auto& l, auto&) { l.fadeMasterTo (0, 0); }, 7, 0 },
    IdleChangeCase { "layerBlind", nothing, [] (auto&, auto& l, auto&) { l.setBlind (true); }, 7, 0 },
    IdleChangeCase { "layerLook", nothing,
                     [] (auto&, auto& l, auto&) { l.applyLook ({ { { 7, 30 } }, {} }, true, {}, 0, 0); }, 7, 30 },
    IdleChangeCase { "layerFade", nothing, [] (auto&, auto& l, auto&) { l.addFade (7, 200, 0, 1000, 0, 0); }, 7, 200 },
    IdleChangeCase { "layerCueListGo", [] (auto&, auto& l, auto&) { l.loadCuelist (oneCueAt (70)); },
                     [] (auto&, auto& l, auto&) { l.go(); }, 7, 70 },
    IdleChangeCase { "layerStoppedAndRestarted", [] (auto&, auto& l, auto&) { l.setStopped (true); },
                     [] (auto&, auto& l, auto&) { l.setChannelValue (7, 140); l.setStopped (false); }, 7, 140 },
    IdleChangeCase { "layerListOrder", nothing, [] (auto& e, auto& l, auto&) { e.moveLayerToTop (&l); }, 8, 10 },
    IdleChangeCase { "layerRemoved", nothing, [] (auto& e, auto&, auto& upper) { e.removeLayer (&upper); }, 8, 10 },
    IdleChangeCase { "layerAdditive", [] (auto&, auto& l, auto& upper) { l.setAdditive (true); upper.setChannelValue (7, 100); },
                     [] (auto&, auto&, auto& upper) { upper.setAdditive (true); }, 7, 200 },
    IdleChangeCase { "layerCrossfade", [] (auto&, auto&, auto& upper) { upper.setMaster (32768); },
                     [] (auto&, auto&, auto& upper) { upper.setCrossfade (true); }, 8, 105 }, // (200 × 32768 + 10 × 32767) / 65535
    IdleChangeCase { "patchTablesSwapped", nothing, [] (auto& e, auto&, auto&) {
                         auto tables = std::make_unique<PatchTables>();
                         tables->category[7] = dimmer;
                         tables->category[8] = pan;
                         tables->invert[7] = 1;
                         e.setPatchTables (*tables, true);
                     }, 7, 155 },
    IdleChangeCase { "patchUnloaded", nothing, [] (auto&, auto&, auto&) { setPatchLoaded (false); }, 7, 0 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (EngineFixture, oscillatorsAndFadesMoveEveryFrameWhileNothingElseChanges)
{
    engine.setCategory (1, pan);
    engine.setCategory (2, pan);
    auto& layer = addLayer();
    layer.setOscillator (0, 1, 0, 1000, 0, 65535, 5000);
    layer.addFade (2, 255, 2000, 1000, 0, 0);
    engine.mergeLayers();
    std::set<int> oscillatorLevels;
    for (int i = 0; i < 6; ++i)
    {
        const auto before = engine.getOutput();
        engine.mergeLayers();
        oscillatorLevels.insert (out (1));
        EXPECT_GT (out (2), before[2]) << i;
    }
    EXPECT_GE (oscillatorLevels.size(), 4u);
}
