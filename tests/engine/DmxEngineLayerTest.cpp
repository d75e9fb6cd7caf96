#include "EngineFixture.h"

#include "support/MessageLoopEnvironment.h"
#include "events/HalvixEvent.h"
#include "triggers/HalvixEventHandler.h"

#include <array>
#include <functional>

namespace
{
struct Announcement
{
    int event, arg, timeMs;
    bool operator== (const Announcement&) const = default;
};

void PrintTo (const Announcement& a, std::ostream* os)
{
    *os << "{" << a.event << "," << a.arg << "," << a.timeMs << "}";
}

struct RecordingObserver final : EngineObserver
{
    void engineLayerChanged (DmxEngineLayer*, int event, int arg, int timeMs) override
    {
        seen.push_back ({ event, arg, timeMs });
    }
    int count (int event) const
    {
        return (int) std::count_if (seen.begin(), seen.end(), [&] (auto& a) { return a.event == event; });
    }
    std::vector<Announcement> seen;
};

CueData makeCue (int channel, int level, int fadeInMs, int holdMs, int fadeOutMs)
{
    CueData cue;
    cue.levels = { { (uint16_t) channel, (uint8_t) level } };
    for (int i = 0; i < 9; ++i)
        cue.timings.push_back ({ i, fadeInMs, holdMs, fadeOutMs, 1 });
    return cue;
}

// Three cues of fade-in 1000 ms and hold 1000 ms on channels 0, 1 and 2.
CuelistData threeCues()
{
    CuelistData list;
    list.name = "Three";
    for (int i = 0; i < 3; ++i)
        list.cues.push_back (makeCue (i, 100 + i, 1000, 1000, 1000));
    return list;
}

struct LayerFixture : EngineFixture
{
    LayerFixture()
    {
        DmxEngine::setFrameRate (40.0); // 25,000 µs a frame
        layer.addObserver (&observer);
    }
    ~LayerFixture() override { layer.removeObserver (&observer); }

    void frames (int n)
    {
        for (int i = 0; i < n; ++i)
            engine.mergeLayers();
    }

    // Channels 0 to 3 as the last frame sent them.
    std::array<int, 4> stage() const { return { out (0), out (1), out (2), out (3) }; }

    DmxEngineLayer& layer = addLayer();
    RecordingObserver observer;
};
} // namespace

TEST_F (LayerFixture, cueStartsFollowTheLongestTiming)
{
    layer.loadCuelist (threeCues());
    EXPECT_EQ (layer.getCueStarts(), (std::vector<int64_t> { 0, 2'000'000, 4'000'000 }));
    EXPECT_EQ (layer.getTotalLengthMs(), 6000);
    EXPECT_EQ (layer.getState(), layerIdle);
    EXPECT_TRUE (observer.seen.empty()); // loading announces nothing
}

TEST_F (LayerFixture, goStartsTheFirstCueAndEachNextCueOnItsStartFrame)
{
    layer.loadCuelist (threeCues());
    layer.go();
    frames (1);
    EXPECT_EQ (observer.seen, (std::vector<Announcement> { { 1, 0, 0 }, { 8, 1, 0 }, { 1, 0, 0 } }));
    EXPECT_EQ (layer.getCurrentCue(), 0);

    frames (79); // the cue clock reaches 2,000,000 µs at the start of frame 81
    EXPECT_EQ (layer.getCurrentCue(), 0);
    EXPECT_EQ (out (0), 100);
    frames (1);
    EXPECT_EQ (layer.getCurrentCue(), 1);
    EXPECT_EQ (observer.count (8), 1); // cue 1 follows cue 0: no position event
    frames (20);
    EXPECT_EQ (out (1), 50);  // half-way in
    EXPECT_EQ (out (0), 50);  // cue 0 fades out meanwhile
}

TEST_F (LayerFixture, afterTheLastCueTheListLoopsToTheFirst)
{
    layer.loadCuelist (threeCues());
    layer.go();
    frames (241); // 6,000,000 µs: the fourth cue start
    EXPECT_EQ (layer.getCurrentCue(), 0);
    EXPECT_EQ (layer.getCueClock(), 25'000); // restarted at 0 and advanced once
    EXPECT_EQ (observer.count (8), 2);
}

TEST_F (LayerFixture, finishActionFadesOutTheLastCueAnnouncedOnceThenIdle)
{
    auto list = threeCues();
    list.cues.resize (1);
    list.cues[0].finishAction = 1;
    layer.loadCuelist (list);
    layer.go();
    frames (81); // cue over at 2,000,000 µs
    EXPECT_EQ (layer.getState(), layerFadingOutLastCue);
    frames (39);
    EXPECT_EQ (layer.getState(), layerFadingOutLastCue);
    EXPECT_EQ (observer.count (layerFadingOutLastCue), 1);
    frames (2);
    EXPECT_EQ (layer.getState(), layerIdle);
    EXPECT_EQ (out (0), 0);
}

TEST_F (LayerFixture, exportedListDoesNotLoop)
{
    auto list = threeCues();
    list.cues.resize (1);
    layer.loadCuelist (list);
    layer.go();
    for (int i = 0; i < 81; ++i)
        layer.tick (true);
    EXPECT_EQ (layer.getState(), layerFadingOutLastCue);
}

TEST_F (LayerFixture, keyTriggerHoldsTheCueUntilTheKeyAndOtherwisePassesOn)
{
    auto list = threeCues();
    SnapshotCueTrigger trigger;
    trigger.source = EventSource::keyboard;
    trigger.key = KeyStroke ('g', KeyStroke::shiftModifier, 0);
    list.cues[1].triggers.push_back (trigger);
    layer.loadCuelist (list);
    layer.go();

    const HalvixEventKbd key (KeyStroke ('G', KeyStroke::shiftModifier, 'G'), false);
    EXPECT_TRUE (layer.eventReceived (key)); // running: passes on

    frames (80);
    EXPECT_EQ (layer.getState(), layerWaitingForTrigger);
    EXPECT_EQ (observer.count (layerWaitingForTrigger), 1);
    const auto clock = layer.getCueClock();
    frames (10);
    EXPECT_EQ (layer.getCueClock(), clock); // frozen
    EXPECT_EQ (out (0), 100);

    const HalvixEventKbd otherKey (KeyStroke ('h', KeyStroke::shiftModifier, 0), true);
    const HalvixEventKbd noShift (KeyStroke ('g'), true);
    EXPECT_TRUE (layer.eventReceived (otherKey));
    EXPECT_TRUE (layer.eventReceived (noShift));
    EXPECT_FALSE (layer.eventReceived (key)); // a release matches too
    EXPECT_EQ (layer.getState(), layerRunning);
    // The cue's time ran out where it waits: the next cue starts in the first frame after the key.
    frames (1);
    EXPECT_EQ (layer.getCurrentCue(), 1);
    frames (1);
    EXPECT_EQ (layer.getCurrentCue(), 1);
}

TEST_F (LayerFixture, plainKeyTriggerFiresWhateverModifiersAreHeld)
{
    for (const int modifiers : { KeyStroke::shiftModifier, KeyStroke::ctrlModifier, KeyStroke::shiftModifier | KeyStroke::altModifier })
    {
        SCOPED_TRACE (modifiers);
        auto list = threeCues();
        SnapshotCueTrigger trigger;
        trigger.source = EventSource::keyboard;
        trigger.key = KeyStroke ('G');
        list.cues[1].triggers.push_back (trigger);
        layer.loadCuelist (list);
        layer.go();
        frames (80);
        ASSERT_EQ (layer.getState(), layerWaitingForTrigger);

        EXPECT_TRUE (layer.eventReceived (HalvixEventKbd (KeyStroke ('H', modifiers, 0), true)));
        EXPECT_FALSE (layer.eventReceived (HalvixEventKbd (KeyStroke ('G', modifiers, 0), true)));
        EXPECT_EQ (layer.getState(), layerRunning);
        layer.stop();
    }
}

TEST_F (LayerFixture, midiTriggerMatchesNoteOnAndOffOfItsChannelAndNote)
{
    auto list = threeCues();
    SnapshotCueTrigger trigger;
    trigger.source = EventSource::midi;
    trigger.midi = MyMidiMessage (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100));
    list.cues[1].triggers.push_back (trigger);
    layer.loadCuelist (list);
    layer.go();
    frames (80);
    ASSERT_EQ (layer.getState(), layerWaitingForTrigger);

    EXPECT_TRUE (layer.eventReceived (HalvixEventMidi (juce::MidiMessage::noteOn (4, 60, (juce::uint8) 100))));
    EXPECT_TRUE (layer.eventReceived (HalvixEventMidi (juce::MidiMessage::noteOn (3, 61, (juce::uint8) 100))));
    EXPECT_TRUE (layer.eventReceived (HalvixEventMidi (juce::MidiMessage::controllerEvent (3, 60, 1))));
    EXPECT_FALSE (layer.eventReceived (HalvixEventMidi (juce::MidiMessage::noteOff (3, 60))));
    EXPECT_EQ (layer.getState(), layerRunning);
}

TEST_F (LayerFixture, pendraTriggerMatchesByTheSurfaceEventRule)
{
    auto list = threeCues();
    PendraEvent wanted (8, PendraElementType::pageChange);
    wanted.page = 2;
    SnapshotCueTrigger trigger;
    trigger.source = EventSource::pendra;
    trigger.pendra = std::make_shared<HalvixEventPendra> (wanted);
    list.cues[1].triggers.push_back (trigger);
    layer.loadCuelist (list);
    layer.go();
    frames (80);
    ASSERT_EQ (layer.getState(), layerWaitingForTrigger);

    PendraEvent other = wanted;
    other.page = 3;
    EXPECT_EQ (layer.eventReceived (HalvixEventPendra (other)), ! (other == wanted));
    EXPECT_TRUE (layer.eventReceived (HalvixEventMidi (juce::MidiMessage::noteOn (1, 1, (juce::uint8) 1))));
    EXPECT_FALSE (layer.eventReceived (HalvixEventPendra (wanted)));
    EXPECT_EQ (layer.getState(), layerRunning);
}

TEST_F (LayerFixture, releaseFadesBackToDefaultsThenASecondReleaseStops)
{
    engine.setDefaultLevel (0, 10);
    layer.loadCuelist (threeCues());
    layer.go();
    frames (41); // cue 0 at its level
    EXPECT_EQ (out (0), 100);

    EXPECT_EQ (layer.release(), 0);
    EXPECT_EQ (layer.getState(), layerFadingOut);
    frames (21);
    EXPECT_EQ (out (0), 55); // half-way back to the default over the fade-out
    frames (21);
    EXPECT_EQ (layer.getState(), layerIdle);
    EXPECT_EQ (out (0), 10);

    layer.go();
    frames (10);
    layer.release();
    layer.release(); // while fading out: stops at once, defaults restored
    EXPECT_EQ (layer.getState(), layerIdle);
    EXPECT_EQ (out (0), 10);
}

TEST_F (LayerFixture, nextCueWhilePausedWaitsForGoAndAnnouncesThePosition)
{
    layer.loadCuelist (threeCues());
    layer.go();
    frames (10);
    layer.nextCue (false);
    EXPECT_EQ (layer.getState(), layerPaused);
    EXPECT_EQ (observer.seen.back(), (Announcement { 8, 1, 2000 }));
    frames (5);
    EXPECT_EQ (layer.getCurrentCue(), 0);

    layer.go();
    frames (1);
    EXPECT_EQ (layer.getCurrentCue(), 1);
    EXPECT_EQ (out (1), 0);

    layer.jumpToCue (2, true);
    EXPECT_EQ (layer.getCurrentCue(), 2);
    layer.jumpToCue (7, true); // beyond the list: nothing
    EXPECT_EQ (layer.getCurrentCue(), 2);
    layer.previousCue (true);
    EXPECT_EQ (layer.getNextCue(), 1);
    EXPECT_EQ (layer.getCueClock(), 2'000'000);
}

TEST_F (LayerFixture, speedMasterDoublesTheCueClock)
{
    engine.setSpeed (20000);
    layer.loadCuelist (threeCues());
    layer.go();
    frames (41);
    EXPECT_EQ (layer.getCurrentCue(), 1);
}

TEST_F (LayerFixture, aLevelBothCuesHoldStaysPutThroughTheirCrossfades)
{
    const int levels[] = { 1, 127, 254, 255 };
    struct Timing { double framesPerSecond; int fadeMs, holdMs; };
    for (auto [framesPerSecond, fadeMs, holdMs] : { Timing { 24.0, 1000, 1000 }, { 24.0, 2500, 500 },
                                                    { 40.0, 300, 700 }, { 24.0, 10, 200 } })
    {
        DmxEngine::setFrameRate (framesPerSecond);
        // Each timing plays on a layer of its own with dimmers of their own.
        auto& player = addLayer();
        const int first = (int) layers.size() * 4;
        auto cue = makeCue (first, levels[0], fadeMs, holdMs, fadeMs);
        for (int i = 1; i < 4; ++i)
            cue.levels.push_back ({ (uint16_t) (first + i), (uint8_t) levels[i] });
        for (int i = 0; i < 4; ++i)
            engine.setCategory (first + i, AttributeCategory::dimmer);
        CuelistData list;
        list.cues = { cue, cue };
        player.loadCuelist (list);
        player.go();

        // From the end of the first fade-in through two rounds of the list,
        // so through cue 1 taking over from cue 0 and cue 0 from cue 1.
        const int64_t stepUs = (int64_t) (1'000'000 / framesPerSecond);
        const int64_t fromUs = fadeMs * 1000LL, toUs = fromUs + 4LL * (fadeMs + holdMs) * 1000;
        int lowest[4] = { 255, 255, 255, 255 }, highest[4] = {};
        for (int64_t clockUs = 0; clockUs <= toUs; clockUs += stepUs)
        {
            frames (1); // shows the levels at clockUs
            for (int i = 0; clockUs >= fromUs && i < 4; ++i)
            {
                lowest[i] = std::min (lowest[i], out (first + i));
                highest[i] = std::max (highest[i], out (first + i));
            }
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (lowest[i] == levels[i] && highest[i] == levels[i])
                << "level " << levels[i] << " at " << framesPerSecond << " frames a second, fades of " << fadeMs
                << " ms: read " << lowest[i] << " to " << highest[i];
    }
}

TEST_F (LayerFixture, aLayerStoppingItselfDoesNotAdvanceOtherLayersTwice)
{
    auto& other = addLayer();
    auto list = threeCues();
    list.cues.resize (1);
    list.cues[0].timings.assign (9, { 0, 0, 25, 0, 1 });
    list.cues[0].finishAction = 1;
    layer.loadCuelist (list);
    other.loadCuelist (threeCues());
    layer.go();
    other.go();

    for (int frame = 1; frame <= 4; ++frame)
    {
        engine.mergeLayers();
        EXPECT_EQ (other.getCueClock(), frame * 25'000) << frame;
    }
    EXPECT_EQ (layer.getState(), layerIdle);
}

TEST_F (LayerFixture, stoppingOtherLayersMovesNoClockAndTheirChannelsGoBackAtOnce)
{
    engine.setDefaultLevel (20, 7);
    layer.loadCuelist (threeCues());
    layer.go();
    int frameCount = 0;
    auto frame = [&] {
        engine.mergeLayers();
        ++frameCount;
    };
    for (int i = 0; i < 10; ++i)
        frame();

    // As closing an editor or redrawing the highlight does: a layer lit with a
    // level and an effect, stopped and taken out of the list, again and again.
    for (int round = 0; round < 20; ++round)
    {
        DmxEngineLayer other (&engine);
        other.setStopped (false);
        engine.addLayer (&other);
        other.setChannelValue (20, 200);
        other.setOscillator (0, 20, waveformSine, 1000, 0, 1000, 0);
        frame();
        other.stop();
        engine.removeLayer (&other);

        EXPECT_EQ (out (20), 7) << round; // the default, without the effect's last offset
        EXPECT_EQ (layer.getCueClock(), frameCount * 25'000) << round;
    }

    // The fade is where the frames alone put it: 0 to 100 over 40 frames.
    EXPECT_EQ (layer.getCurrentCue(), 0);
    EXPECT_EQ (out (0), 100 * (frameCount - 1) / 40);
}

TEST_F (LayerFixture, updateCuelistKeepsThePositionAndAppliesTheCueAtOnce)
{
    auto& other = addLayer();
    auto elsewhere = threeCues();
    for (auto& cue : elsewhere.cues)
        cue.levels[0].channel += 10;
    other.loadCuelist (elsewhere);
    other.go();
    layer.loadCuelist (threeCues());
    layer.go();
    frames (90); // in cue 1, 250 ms after its start
    auto list = threeCues();
    list.cues[1].levels[0].level = 222;

    // Many updates (a drag of a cue's time) advance no clock: only frames do.
    for (int i = 0; i < 20; ++i)
        layer.updateCuelist (list);
    EXPECT_EQ (layer.getCurrentCue(), 1);
    EXPECT_EQ (layer.getCueClock(), 90 * 25'000);
    EXPECT_EQ (other.getCueClock(), 90 * 25'000);

    frames (1);
    EXPECT_EQ (out (1), 222);
    EXPECT_EQ (other.getCueClock(), 91 * 25'000);
}

TEST_F (LayerFixture, anIdleLayerTakesTheUpdateQuietlyAndStartsItFromTheFirstCue)
{
    layer.loadCuelist (threeCues());
    auto list = threeCues();
    list.cues[0].levels[0].level = 180;
    layer.updateCuelist (list);
    frames (5);
    EXPECT_EQ (layer.getState(), layerIdle);
    EXPECT_EQ (out (0), 0);

    layer.go();
    frames (45); // past the first cue's fade-in
    EXPECT_EQ (layer.getCurrentCue(), 0);
    EXPECT_EQ (out (0), 180);
}

// New cue times (the first cue's fade-in 2 s, so the second starts at 3 s) light no cue that has
// not started: not after a jump of a list that does not run, nor after a release. No channel
// rises, and the layer keeps its state; the jumped-to cue plays with its new times on go.
TEST_F (LayerFixture, anUpdateLightsNoCueThatHasNotStarted)
{
    auto longerFirstCue = threeCues();
    for (auto& t : longerFirstCue.cues[0].timings)
        t.fadeInMs = 2000;

    struct Case
    {
        const char* name;
        std::function<void()> place;
        int state;
        int64_t clock;
    };
    const Case cases[] = {
        { "jumped, not running", [&] { layer.jumpToCue (1, false); }, layerPaused, 3'000'000 },
        { "released", [&] { layer.go(); frames (90); layer.release(); }, layerFadingOut, 0 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        layer.stop();
        layer.loadCuelist (threeCues());
        c.place();
        frames (1);
        const std::array before { out (0), out (1), out (2) };
        layer.updateCuelist (longerFirstCue);
        EXPECT_EQ (layer.getState(), c.state);
        EXPECT_EQ (layer.getCueClock(), c.clock);
        frames (1);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_LE (out (channel), before[(size_t) channel]) << channel;
    }

    layer.stop();
    layer.loadCuelist (threeCues());
    layer.jumpToCue (1, false);
    layer.updateCuelist (longerFirstCue);
    layer.go();
    frames (20); // half the cue's fade-in of 1 s
    EXPECT_EQ (layer.getCurrentCue(), 1);
    EXPECT_NEAR (out (1), 101 / 2, 3);
    EXPECT_EQ (out (0), 0);
    frames (25);
    EXPECT_EQ (out (1), 101);
}

// However a list stops (its release runs out, a second release, a stop, its finish action), its
// channels go back to their defaults in that frame, and from then on it drives nothing: a plain
// look played and released after it leaves the position where the look pointed it.
TEST_F (LayerFixture, aListThatStoppedTakesNoPartInWhatLaterLayersLeave)
{
    constexpr int pan = 0;
    engine.setCategory (pan, AttributeCategory::position);
    engine.setDefaultLevel (pan, 128);
    auto list = threeCues();
    list.cues.resize (1);
    list.cues[0].finishAction = 1;

    struct Case
    {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        { "released, its fades run out", [&] { layer.release(); frames (45); } },
        { "released twice", [&] { layer.release(); layer.release(); } },
        { "stopped", [&] { layer.stop(); } },
        { "ended by its finish action", [&] { frames (125); } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        layer.loadCuelist (list);
        layer.go();
        frames (41);
        ASSERT_EQ (out (pan), 100);
        c.end();
        frames (1);
        ASSERT_EQ (layer.getState(), layerIdle);
        EXPECT_EQ (out (pan), 128) << "the list's stop puts its channels back to their defaults";

        auto& look = addLayer();
        look.setChannelValue (pan, 37);
        frames (1);
        ASSERT_EQ (out (pan), 37);
        look.setMaster (0); // released: the merge stops it
        frames (2);
        ASSERT_TRUE (look.isStopped());
        EXPECT_EQ (out (pan), 37) << "the released look leaves the position where it pointed it";
        EXPECT_FALSE (layer.hasChannel (pan));
    }
}

// Times shortened so the playing cue's time has passed: the list goes on to the next cue, and
// the cue's channel, half-way through its old fade-in, only goes out from where it stands.
TEST_F (LayerFixture, aCueWhoseNewTimeHasPassedGoesOutFromWhereItStands)
{
    layer.loadCuelist (threeCues());
    layer.go();
    frames (20); // half-way through the first cue's fade-in of 1 s
    auto shorter = threeCues();
    for (auto& t : shorter.cues[0].timings)
    {
        t.fadeInMs = 200;
        t.holdMs = 100;
    }
    layer.updateCuelist (shorter);
    int before = out (0);
    ASSERT_GT (before, 0);
    for (int frame = 0; frame < 60; ++frame)
    {
        frames (1);
        ASSERT_LE (out (0), before) << "frame " << frame;
        before = out (0);
    }
    EXPECT_EQ (layer.getCurrentCue(), 1);
    EXPECT_EQ (out (0), 0);
    EXPECT_EQ (out (1), 101);
}

// A list that ends goes on ending, whatever comes meanwhile: an update of its cues (new times, a
// new look), a reload, a release. Its channels only fall, no cue lights, and it ends idle, whether
// the ending cue is the last or not. A jump that keeps running still plays on from there.
TEST_F (LayerFixture, anEndingListGoesOnEnding)
{
    auto newTimes = [] (CuelistData list) {
        for (auto& cue : list.cues)
            for (auto& t : cue.timings)
                t.holdMs = 1100;
        return list;
    };
    auto newLevels = [] (CuelistData list) {
        for (auto& cue : list.cues)
            cue.levels[0].level = 250;
        return list;
    };
    struct Case
    {
        const char* name;
        std::function<void (const CuelistData&)> act;
    };
    const Case cases[] = {
        { "new times", [&] (const CuelistData& list) { layer.updateCuelist (newTimes (list)); } },
        { "a new look", [&] (const CuelistData& list) { layer.updateCuelist (newLevels (list)); } },
        { "reloaded", [&] (const CuelistData& list) { layer.loadCuelist (newTimes (list)); } },
        { "released", [&] (const CuelistData&) { layer.release(); } },
        { "released twice", [&] (const CuelistData&) { layer.release(); layer.release(); } },
    };
    auto playUntilItEnds = [&] (int endingCue) {
        auto list = threeCues();
        list.cues[(size_t) endingCue].finishAction = 1;
        layer.stop();
        layer.loadCuelist (list);
        layer.go();
        for (int i = 0; i < 300 && layer.getState() != layerFadingOutLastCue; ++i)
            frames (1);
        frames (10); // the cue clock runs on past the ending cue
        return list;
    };
    for (int endingCue : { 0, 2 })
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (endingCue == 2 ? ", the last cue ends" : ", a cue before the last ends"));
            const auto list = playUntilItEnds (endingCue);
            ASSERT_EQ (layer.getState(), layerFadingOutLastCue);
            std::array before { out (0), out (1), out (2) };
            ASSERT_GT (before[(size_t) endingCue], 0);

            c.act (list);
            for (int frame = 0; frame < 60 && layer.getState() != layerIdle; ++frame)
            {
                frames (1);
                ASSERT_NE (layer.getState(), layerRunning) << "frame " << frame;
                for (int channel = 0; channel < 3; ++channel)
                {
                    ASSERT_LE (out (channel), before[(size_t) channel]) << "channel " << channel << ", frame " << frame;
                    before[(size_t) channel] = out (channel);
                }
            }
            EXPECT_EQ (layer.getState(), layerIdle);
            EXPECT_EQ ((std::array { out (0), out (1), out (2) }), (std::array { 0, 0, 0 }));
        }

    playUntilItEnds (0);
    layer.jumpToCue (1, true);
    EXPECT_EQ (layer.getState(), layerRunning);
    frames (45);
    EXPECT_EQ (layer.getCurrentCue(), 1);
    EXPECT_EQ (out (1), 101);
}

// An ending list whose cues an edit took away keeps its place among the cues left: a step that
// plays on goes to a cue that is there, from its start.
TEST_F (LayerFixture, anEndingListKeepsItsPlaceAmongTheCuesLeft)
{
    auto list = threeCues();
    list.cues[1].finishAction = 1;
    layer.loadCuelist (list);
    layer.go();
    for (int i = 0; i < 300 && layer.getState() != layerFadingOutLastCue; ++i)
        frames (1);
    ASSERT_EQ (layer.getState(), layerFadingOutLastCue);
    ASSERT_EQ (layer.getCurrentCue(), 1);

    list.cues.resize (2);
    layer.updateCuelist (list);
    EXPECT_EQ (layer.getCurrentCue(), 1);
    EXPECT_EQ (layer.getNextCue(), 0);

    layer.nextCue (true);
    EXPECT_EQ (layer.getState(), layerRunning);
    EXPECT_EQ (layer.getCueClock(), 0);
    frames (45);
    EXPECT_EQ (layer.getCurrentCue(), 0);
    EXPECT_EQ (out (0), 100);
}

namespace
{
// The cues with their ids, as the show's rows give them.
CuelistData withIds (CuelistData list)
{
    for (size_t i = 0; i < list.cues.size(); ++i)
        list.cues[i].cueId = (int) i + 1;
    return list;
}
} // namespace

// A save of the playing list (cue B on channel 1 fully in) follows B by its id wherever the edit
// put it: B holds on, no other cue lights before its start, and the cue after B in the new order
// follows once B's time is over. A save without B ends B as a release of it does.
TEST_F (LayerFixture, aSaveOfThePlayingListFollowsThePlayingCueByItsId)
{
    const auto list = withIds (threeCues());
    auto added = list;
    auto first = makeCue (3, 103, 1000, 1000, 1000);
    first.cueId = 4;
    added.cues.insert (added.cues.begin(), first);
    auto firstTakenOut = list;
    firstTakenOut.cues.erase (firstTakenOut.cues.begin());
    auto movedAfterTheNext = list;
    std::swap (movedAfterTheNext.cues[1], movedAfterTheNext.cues[2]);

    struct Case
    {
        const char* name;
        CuelistData edited;
        int place, followingChannel;
    };
    const Case cases[] = {
        { "a cue added before the first", added, 2, 2 },
        { "the first cue taken out", firstTakenOut, 0, 2 },
        { "the playing cue moved after the next", movedAfterTheNext, 2, 0 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        layer.stop();
        layer.loadCuelist (list);
        layer.go();
        frames (130); // in B's hold
        ASSERT_EQ (stage(), (std::array { 0, 101, 0, 0 }));

        layer.updateCuelist (c.edited);
        EXPECT_EQ (layer.getCurrentCue(), c.place);
        for (int frame = 0; frame < 100 && layer.getCurrentCue() == c.place; ++frame)
        {
            frames (1);
            if (layer.getCurrentCue() == c.place)
                ASSERT_EQ (stage(), (std::array { 0, 101, 0, 0 })) << "frame " << frame;
        }
        frames (45);
        auto expected = std::array { 0, 0, 0, 0 };
        expected[(size_t) c.followingChannel] = 100 + c.followingChannel;
        EXPECT_EQ (stage(), expected);
    }

    SCOPED_TRACE ("the playing cue taken out");
    layer.stop();
    layer.loadCuelist (list);
    layer.go();
    frames (130);
    auto withoutIt = list;
    withoutIt.cues.erase (withoutIt.cues.begin() + 1);
    layer.updateCuelist (withoutIt);
    int before = out (1);
    for (int frame = 0; frame < 60 && layer.getState() != layerIdle; ++frame)
    {
        frames (1);
        ASSERT_TRUE (layer.getState() == layerFadingOut || layer.getState() == layerIdle) << "frame " << frame;
        ASSERT_LE (out (1), before) << "frame " << frame;
        ASSERT_EQ (out (0) + out (2), 0) << "frame " << frame;
        before = out (1);
    }
    EXPECT_EQ (layer.getState(), layerIdle);
    EXPECT_EQ (stage(), (std::array { 0, 0, 0, 0 }));
}

// Cue A (channel 0) has played and the list waits for B's key: an edit of A (a new level, a
// longer hold, a save as it was) keeps A lit, at its new level, for as long as the list waits.
// The key then starts B as it would have.
TEST_F (LayerFixture, aListWaitingForATriggerKeepsItsLitCueLitThroughAnEdit)
{
    auto list = withIds (threeCues());
    SnapshotCueTrigger trigger;
    trigger.source = EventSource::keyboard;
    trigger.key = KeyStroke ('G');
    list.cues[1].triggers.push_back (trigger);
    auto newLevel = list;
    newLevel.cues[0].levels[0].level = 150;
    auto longerHold = list;
    for (auto& t : longerHold.cues[0].timings)
        t.holdMs = 5000;

    struct Case
    {
        const char* name;
        CuelistData edited;
        int level;
    };
    const Case cases[] = { { "a new level", newLevel, 150 }, { "a longer hold", longerHold, 100 }, { "saved as it was", list, 100 } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        layer.stop();
        layer.loadCuelist (list);
        layer.go();
        frames (80);
        ASSERT_EQ (layer.getState(), layerWaitingForTrigger);
        ASSERT_EQ (out (0), 100);

        layer.updateCuelist (c.edited);
        frames (160); // 4 s
        EXPECT_EQ (layer.getState(), layerWaitingForTrigger);
        EXPECT_EQ (stage(), (std::array { c.level, 0, 0, 0 }));

        EXPECT_FALSE (layer.eventReceived (HalvixEventKbd (KeyStroke ('G'), true)));
        frames (45);
        EXPECT_EQ (layer.getCurrentCue(), 1);
        EXPECT_EQ (stage(), (std::array { 0, 101, 0, 0 }));
    }
}

// B (channel 1) started half a second ago while A (channel 0) fades out: an edit of B (new
// times, a new look) shows B at once, at full, and A's channel goes on out to 0, never held
// half-way.
TEST_F (LayerFixture, anEditDuringACrossfadeLetsThePreviousCueGoOnOut)
{
    const auto list = withIds (threeCues());
    auto newTimes = list;
    for (auto& t : newTimes.cues[1].timings)
        t.fadeInMs = 2000;
    auto newLook = list;
    newLook.cues[1].levels[0].level = 222;

    struct Case
    {
        const char* name;
        CuelistData edited;
        int level;
    };
    const Case cases[] = { { "new times", newTimes, 101 }, { "a new look", newLook, 222 } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        layer.stop();
        layer.loadCuelist (list);
        layer.go();
        frames (101);
        ASSERT_NEAR (out (0), 50, 5);
        ASSERT_NEAR (out (1), 50, 5);

        layer.updateCuelist (c.edited);
        frames (1);
        EXPECT_EQ (out (1), c.level);
        int before = out (0);
        for (int frame = 0; frame < 25; ++frame)
        {
            frames (1);
            ASSERT_LE (out (0), before) << "frame " << frame;
            before = out (0);
        }
        EXPECT_EQ (stage(), (std::array { 0, c.level, 0, 0 }));
    }
}

// A click on a cue's row (a jump) while the list plays, waits for a trigger or ends puts that
// cue on stage: at once with the list paused on it, or as a cue starts with the list playing
// on; never a mix of the cues before it. A list that does not play waits there, paused, and
// the stage stays as it was until go.
TEST_F (LayerFixture, aJumpWhileTheListPlaysPutsTheCueOnStage)
{
    auto list = withIds (threeCues());
    SnapshotCueTrigger trigger;
    trigger.source = EventSource::keyboard;
    trigger.key = KeyStroke ('G');
    auto waiting = list;
    waiting.cues[1].triggers.push_back (trigger);
    auto ending = list;
    ending.cues[1].finishAction = 1;

    struct Case
    {
        const char* name;
        CuelistData played;
        std::function<void()> place;
    };
    const Case cases[] = {
        { "in a crossfade", list, [&] { frames (101); } },
        { "waiting for a trigger", waiting, [&] { frames (80); } },
        { "ending", ending, [&] { frames (170); } },
    };
    const std::array clicked { 0, 0, 102, 0 };
    for (bool keepRunning : { false, true })
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (keepRunning ? ", playing on" : ", paused"));
            layer.stop();
            layer.loadCuelist (c.played);
            layer.go();
            c.place();
            ASSERT_NE (stage(), (std::array { 0, 0, 0, 0 }));

            layer.jumpToCue (2, keepRunning);
            if (keepRunning)
            {
                frames (45);
                EXPECT_EQ (layer.getState(), layerRunning);
                EXPECT_EQ (layer.getCurrentCue(), 2);
                EXPECT_EQ (stage(), clicked);
                continue;
            }
            frames (1);
            EXPECT_EQ (stage(), clicked);
            frames (80);
            EXPECT_EQ (layer.getState(), layerPaused);
            EXPECT_EQ (stage(), clicked);
            layer.go();
            frames (40);
            EXPECT_EQ (stage(), clicked) << "the cue holds on for its time";
            frames (85);
            EXPECT_EQ (layer.getCurrentCue(), 0) << "then the list goes on";
            EXPECT_EQ (stage(), (std::array { 100, 0, 0, 0 }));
        }

    SCOPED_TRACE ("paused");
    layer.stop();
    layer.loadCuelist (list);
    layer.go();
    frames (101);
    layer.pause();
    frames (1);
    const auto before = stage();
    layer.jumpToCue (2, false);
    frames (40);
    EXPECT_EQ (stage(), before);
    layer.go();
    frames (45);
    EXPECT_EQ (layer.getCurrentCue(), 2);
    EXPECT_EQ (stage(), clicked);
}

// An override list clicked to a cue while it plays: the channels of the cues before it that the
// clicked cue leaves go back to what lies below, as their fades would have, not to the defaults.
TEST_F (LayerFixture, aJumpOfAnOverrideListGivesBackWhatLiesBelow)
{
    auto& below = addLayer();
    below.setChannelValue (0, 60);
    frames (1);
    layer.setCrossfade (true);
    layer.loadCuelist (withIds (threeCues()));
    layer.go();
    frames (101); // the second cue fades in, the first out
    ASSERT_GT (out (1), 0);

    layer.jumpToCue (2, false);
    frames (1);
    EXPECT_EQ (stage(), (std::array { 60, 0, 102, 0 }));
    frames (40);
    EXPECT_EQ (stage(), (std::array { 60, 0, 102, 0 }));
}

TEST (DmxEngineLayerText, stateTexts)
{
    EXPECT_EQ (DmxEngineLayer::getStateText (0), "<idle>");
    EXPECT_EQ (DmxEngineLayer::getStateText (4), "<waiting for trigger>");
    EXPECT_EQ (DmxEngineLayer::getStateText (6), "<fading out>");
    EXPECT_EQ (DmxEngineLayer::getStateText (2), "<unknown state>");
}

TEST_F (EngineFixture, deletingALayerAnnouncesItAndGoIsIdleWithoutCues)
{
    RecordingObserver observer;
    {
        DmxEngineLayer layer (&engine);
        layer.addObserver (&observer);
        layer.go();
    }
    EXPECT_EQ (observer.seen, (std::vector<Announcement> { { 0, 0, 0 }, { 7, 0, 0 } }));
}

TEST (DmxEngineLayerEvents, aWaitingLayerCatchesATriggerDispatchedByTheEventHandler)
{
    MessageLoopEnvironment env;
    auto* handler = HalvixEventHandler::getInstance();
    DmxEngine::setFrameRate (40.0);
    setPatchLoaded (true);
    {
        DmxEngine engine (DmxEngine::StartMode::manualFrames);
        DmxEngineLayer layer (&engine);
        engine.addLayer (&layer);
        layer.setStopped (false);

        auto list = threeCues();
        SnapshotCueTrigger trigger;
        trigger.source = EventSource::midi;
        trigger.midi = MyMidiMessage (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
        list.cues[1].triggers.push_back (trigger);
        layer.loadCuelist (list);
        layer.go();
        for (int i = 0; i < 80; ++i)
            engine.mergeLayers();
        ASSERT_EQ (layer.getState(), layerWaitingForTrigger);

        handler->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 20));
        EXPECT_TRUE (MessageLoop::runUntil ([&] { return layer.getState() == layerRunning; }));
        engine.removeLayer (&layer);
    }
    HalvixEventHandler::deleteInstance();
    setPatchLoaded (false);
}

// A list that stops by itself, as its release runs out or by its cue's finish action, gives its
// channels back at their defaults: the effect that ran on them leaves no offset behind.
TEST_F (LayerFixture, aListThatStopsByItselfLeavesNoEffectOffset)
{
    constexpr int dimmer = 10, pan = 11;
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    engine.setCategory (pan, AttributeCategory::position);
    engine.setDefaultLevel (pan, 128);

    struct Case
    {
        const char* name;
        bool finishAction;
    };
    for (auto c : { Case { "its release runs out", false }, Case { "its finish action", true } })
    {
        SCOPED_TRACE (c.name);
        auto cue = makeCue (dimmer, 100, 0, c.finishAction ? 500 : 3'600'000, 500);
        cue.levels.push_back ({ (uint16_t) pan, 30 });
        // A slow square: the same offset from the cue's start to its end.
        cue.oscillators = { { dimmer, -1, waveformSquare, 20000, 0, 250, 5000 },
                            { pan, -1, waveformSquare, 20000, 0, 250, 5000 } };
        cue.finishAction = c.finishAction ? 1 : 0;
        CuelistData list;
        list.cues.push_back (cue);
        layer.loadCuelist (list);
        layer.go();
        frames (10);
        ASSERT_NE (out (pan), 30) << "the effect moves the pan";
        if (! c.finishAction)
            layer.release();
        for (int frame = 0; frame < 100 && layer.getState() != layerIdle; ++frame)
            frames (1);
        ASSERT_EQ (layer.getState(), layerIdle);
        for (int frame = 0; frame < 3; ++frame)
        {
            EXPECT_EQ (out (dimmer), 0);
            EXPECT_EQ (out (pan), 128);
            frames (1);
        }
        EXPECT_FALSE (layer.hasChannel (dimmer) || layer.hasChannel (pan));
    }
}

// Cue A (channel 0) half-way into its fade-in; a save makes A's whole time shorter than it has
// played: B comes in at once, and A's channel goes out from where it stood, never on up by
// A's old times.
TEST_F (LayerFixture, aTimeEditThatPutsThePlayingCuesTimeBehindItLetsItGoOutFromWhereItStands)
{
    const auto list = withIds (threeCues());
    auto shorter = list;
    for (auto& t : shorter.cues[0].timings)
    {
        t.fadeInMs = 200;
        t.holdMs = 100;
    }
    layer.loadCuelist (list);
    layer.go();
    frames (21);
    const int atEdit = out (0);
    ASSERT_NEAR (atEdit, 50, 5);

    layer.updateCuelist (shorter);
    int before = atEdit;
    for (int frame = 0; frame < 60; ++frame)
    {
        frames (1);
        ASSERT_LE (out (0), before) << "frame " << frame;
        before = out (0);
    }
    EXPECT_EQ (layer.getCurrentCue(), 1);
    EXPECT_EQ (stage(), (std::array { 0, 101, 0, 0 }));
}

// A fade handed over between two frames stays handed over when the layer pauses before the next
// frame (an edit of the playing cue, then a step that holds the list): only the pause's own frame
// goes back, and the two fades never add up.
TEST_F (EngineFixture, aFadeHandedOverBeforeAPauseStaysHandedOver)
{
    constexpr int dimmer = 5;
    DmxEngine::setFrameRate (40.0);
    engine.setCategory (dimmer, AttributeCategory::dimmer);
    auto& layer = addLayer();
    layer.addFade (dimmer, 200, 0, 500, 1000, 0);
    // 20 frames of 25 ms: the last one showed 475 ms, and the clock stands at the end of the hold.
    for (int i = 0; i < 20; ++i)
        engine.mergeLayers();
    ASSERT_EQ (out (dimmer), 200);

    layer.addFade (dimmer, 100, 0, 5000, 1000, 0);
    layer.pause();
    engine.mergeLayers();
    EXPECT_EQ (out (dimmer), 100);
}

// A time edit that ends the playing cue, then a pause before the next frame (a fader's list
// reloaded): the fade already going out stays in step with the cue clock the edit set, so the
// next cue's fade-in and its fade-out cross without adding up past either cue.
TEST_F (LayerFixture, aPauseAfterAnEditThatEndedTheCueKeepsItsFadesInStep)
{
    DmxEngine::setFrameRate (10.0); // 100 ms a frame
    engine.setCategory (0, AttributeCategory::dimmer);
    engine.setCategory (1, AttributeCategory::position);
    auto list = CuelistData {};
    list.cues = { makeCue (0, 200, 0, 990, 1000), makeCue (0, 100, 1000, 60'000, 1000) };
    // The first cue's position holds it on after its dimmer has begun to go out.
    list.cues[0].levels.push_back ({ 1, 50 });
    list.cues[0].timings[(size_t) storedNumber (AttributeCategory::position)].holdMs = 3000;
    layer.loadCuelist (list);
    layer.go();
    frames (10); // the dimmer was shown 90 ms before its hold ended; its clock stands past the end
    ASSERT_EQ (out (0), 200);

    list.cues[0].timings[(size_t) storedNumber (AttributeCategory::position)].holdMs = 990;
    layer.updateCuelist (list);
    layer.pause();
    layer.go();
    int before = out (0);
    for (int frame = 0; frame < 15; ++frame)
    {
        frames (1);
        ASSERT_LE (out (0), before) << "frame " << frame;
        before = out (0);
    }
    EXPECT_EQ (out (0), 100);
}

// A pause between frames after a time edit of an earlier cue (the playing cue's start, and so the
// cue clock, moves) leaves the stage as the last frame showed it: a cue's channel still going out
// takes no further step, even at a slow frame rate, and goes on from there with the list.
TEST_F (LayerFixture, aPauseAfterAnEditThatMovedTheCueClockLeavesTheStageAsShown)
{
    DmxEngine::setFrameRate (1.0); // a second a frame
    engine.setCategory (0, AttributeCategory::dimmer);
    engine.setCategory (1, AttributeCategory::dimmer);
    auto list = CuelistData {};
    list.cues = { makeCue (0, 200, 0, 1000, 4000), makeCue (1, 100, 0, 60'000, 0) };
    layer.loadCuelist (list);
    layer.go();
    frames (4); // cue 1 started at 1 s; cue 0's channel has gone out for 2 of its 4 s
    ASSERT_EQ (stage(), (std::array { 100, 100, 0, 0 }));

    for (auto& timing : list.cues[0].timings)
        timing.holdMs = 500;
    layer.updateCuelist (list);
    ASSERT_EQ (layer.getCueClock(), 3'500'000);
    layer.pause();
    frames (2);
    EXPECT_EQ (stage(), (std::array { 100, 100, 0, 0 }));

    layer.go();
    frames (2);
    EXPECT_EQ (stage(), (std::array { 50, 100, 0, 0 }));
}

// A save of the list while its cue plays keeps the cue's channels where its times have them: one
// whose time within the cue has run out stays out rather than lighting again for the rest of it.
TEST_F (LayerFixture, aSaveWhileACuePlaysLeavesAChannelItsCueLetGoOfOut)
{
    engine.setCategory (0, AttributeCategory::dimmer);
    engine.setCategory (1, AttributeCategory::position);
    auto list = CuelistData {};
    list.cues = { makeCue (0, 200, 0, 60'000, 0) };
    list.cues[0].levels.push_back ({ 1, 50 });
    // The dimmer goes out over 1 s after 0.5 s; the position holds the cue for a minute.
    list.cues[0].timings[(size_t) storedNumber (AttributeCategory::dimmer)] = { 0, 0, 500, 1000, 1 };
    layer.loadCuelist (list);
    layer.go();
    frames (80);
    ASSERT_EQ (stage(), (std::array { 0, 50, 0, 0 }));

    layer.updateCuelist (list);
    frames (2);
    EXPECT_EQ (stage(), (std::array { 0, 50, 0, 0 }));
}
