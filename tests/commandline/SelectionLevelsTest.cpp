// Dimmer levels on selections of one and of several kinds of fixture, typed on
// the command line and set with the programmer's "Dimmer" editor: the level
// reaches the dimmer of every selected device and no other channel, live and
// again when the recorded cue plays in the programmer. A device re-patched to
// another kind after the recording takes only a level stored as "dimmer".
#include "../editors/ProgrammerFixture.h"
#include "commandline/CliPanel.h"
#include "commandline/CmdText.h"
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "editors/AttributeEditors.h"
#include "mainwindow/MainWindow.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace
{
struct SelectionLevels : ProgrammerFixture
{
    static constexpr int parRgb3 = 900002; // red, green, blue: no dimmer
    static constexpr int channels = 80;

    SelectionLevels()
    {
        // Besides the fixture's devices: a second generic dimmer and a par without a dimmer.
        PatchedFixtureModel().create (genericDimmer, 0, 41, 7, "Dev 7");
        PatchedFixtureModel().create (parRgb3, 0, 70, 8, "Dev 8");
        FixtureProxyFactory::getInstance()->reload();
        openProgrammer();
        openDevicesWindow();
        idle = outputs();
    }

    static std::vector<int> outputs()
    {
        engine().mergeLayers();
        const auto out = engine().getOutput();
        return { out.begin(), out.begin() + channels };
    }

    void enter (const juce::String& line)
    {
        auto& entry = window().getConsolePanel().getEntryField();
        entry.setText (line, false);
        entry.returnPressed();
    }

    juce::String console()
    {
        window().getConsolePanel().timerCallback();
        return consoleText();
    }

    // Gives the device another fixture mode at the same address, as a replacement unit does;
    // returns the mode it had.
    static int repatch (int device, int mode)
    {
        PatchedFixtureModel row;
        row.findByDeviceNumber (device);
        const int old = row.getFixtureModeId();
        row.setIntColumn ("FixtureModeID", mode, 1);
        return old;
    }

    void resetProgrammer()
    {
        resetProgrammerLayer();
        panel().loadLook (-1);
        panel().rebuildAttributeEditors();
    }

    SimpleEditor* dimmerEditor()
    {
        for (auto* editor : panel().getAttributePanel().getEditors())
            if (editor->getTitleButton().getButtonText() == "Dimmer")
                return dynamic_cast<SimpleEditor*> (editor);
        return nullptr;
    }

    // A colour picked in the selection's colour editor.
    void setColour (juce::Colour colour)
    {
        for (auto* editor : panel().getAttributePanel().getEditors())
            if (auto* colourEditor = dynamic_cast<ColourEditor*> (editor))
            {
                colourEditor->getSelector().setColourValues (colour.getRed(), colour.getGreen(), colour.getBlue(), 0,
                                                             0, 0, 0, 0, juce::dontSendNotification);
                colourEditor->getSelector().sendSynchronousChangeMessage();
            }
    }

    int workingTweaks() { return (int) LookModel (panel().getWorkingLookId()).getTweaks().size(); }

    // Records the working look as a cue and plays it again, in the programmer and from a
    // cue list: both give the live output.
    void expectTheRecordedCueReplays (int cueNumber, const std::vector<int>& live)
    {
        enter ("record cue " + juce::String (cueNumber));
        LookModel cue;
        ASSERT_TRUE (cue.findByNumber (cueNumber, false));
        resetProgrammer();
        ASSERT_EQ (outputs(), idle);
        panel().loadLook (cue.getId());
        EXPECT_EQ (outputs(), live) << "replayed in the programmer";

        resetProgrammer();
        auto* db = HalvixDatabase::getInstance();
        db->execDML ("INSERT INTO Cuelists (Name, Number) VALUES ('Replay', " + juce::String (cueNumber) + ")");
        CuelistModel list;
        ASSERT_TRUE (list.findByNumber (cueNumber));
        db->execDML ("INSERT INTO Cues (CuelistID, LookID, NumberMajor, FadeInTime, HoldTime, FadeOutTime) VALUES ("
                     + juce::String (list.getId()) + ", " + juce::String (cue.getId()) + ", 1, 0, 3600, 0)");
        DmxEngineLayer layer (&engine());
        list.loadIntoLayer (layer);
        layer.setStopped (false);
        engine().addLayer (&layer);
        layer.go();
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return outputs() == live; })) << "replayed from a cue list";
        engine().removeLayer (&layer);
        engine().restoreDefaultLevels(); // channels no layer drives hold their last level
    }

    std::vector<int> idle;
};
} // namespace

TEST_F (SelectionLevels, aLevelReachesTheDimmerOfEverySelectedDeviceAndNothingElseLiveAndReplayed)
{
    // Dimmer channels by device: the pars 1 and 2, the spot 3 (pan on 20), the generic
    // dimmers 4 and 7, the wash 5, the dimmer pack 6; device 8 has none.
    const std::map<int, std::vector<int>> dimmers { { 1, { 0 } },  { 2, { 10 } }, { 3, { 25 } }, { 4, { 40 } },
                                                    { 5, { 50 } }, { 6, { 60 } }, { 7, { 41 } } };
    struct Case
    {
        const char* line;
        std::vector<int> devices;
        std::vector<int> alsoLevelled {}; // channels beyond the devices' dimmers
        bool dimmerEditor = true;         // the selection shows an editor titled "Dimmer"
        struct
        {
            int device = 0, mode = 0;
            std::vector<int> dimmers; // the device's channels levelled on replay
            std::vector<int> unlit {}; // other devices whose dimmers stay dark on replay
        } repatched {};               // after recording, the group becomes mixed
    };
    const Case cases[] = {
        { "4 + 7", { 4, 7 } },
        { "1 + 2", { 1, 2 } },
        { "3", { 3 } },
        { "6", { 6 }, { 61, 62, 63 }, false }, // one kind: every dimmer of the pack, as always
        { "8", { 8 }, {}, false },
        { "3 + 4", { 3, 4 } },
        { "4 + 3", { 4, 3 } },
        { "1 + 3 + 7", { 1, 3, 7 } },
        { "1/8", { 1, 2, 3, 4, 5, 6, 7, 8 } },
        // Recorded on one kind: "dimmer" reaches the spot's own. The generic dimmers store
        // channel 0; with one device of each kind nothing tells which kind it was set on, so
        // neither takes it.
        { "1 + 2", { 1, 2 }, {}, true, { 2, spot, { 15 } } },
        { "4 + 7", { 4, 7 }, {}, true, { 7, parRgb5, {}, { 4 } } },
    };
    const int level = 102; // 40 %
    const juce::String noDimmerNote ("Devices without a dimmer were left as they are: 8");

    int cueNumber = 50;
    for (bool editor : { false, true })
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (editor ? "editor: " : "command line: ") + c.line);
            resetProgrammer();
            ASSERT_EQ (outputs(), idle);

            // The output with the level on the case's channels, the devices' dimmers as given.
            auto levelled = [&] (std::vector<int> out, const std::map<int, std::vector<int>>& dimmersOf) {
                for (int channel : c.alsoLevelled)
                    out[(size_t) channel] = level;
                for (int device : c.devices)
                    if (dimmersOf.count (device) != 0)
                        for (int channel : dimmersOf.at (device))
                            out[(size_t) channel] = level;
                return out;
            };
            auto expected = levelled (idle, dimmers);

            if (editor)
            {
                select (c.devices);
                auto* dimmer = dimmerEditor();
                if (! c.dimmerEditor)
                {
                    EXPECT_EQ (dimmer, nullptr);
                    continue;
                }
                ASSERT_NE (dimmer, nullptr);
                dimmer->getSlider().setValue (level, juce::sendNotificationSync);
            }
            else
            {
                const auto before = console();
                enter (juce::String (c.line) + " @ 40");
                const auto logged = juce::StringArray::fromLines (console().substring (before.length()));
                const bool withoutDimmer = std::count (c.devices.begin(), c.devices.end(), 8) != 0;
                EXPECT_EQ (std::count (logged.begin(), logged.end(), noDimmerNote), withoutDimmer ? 1 : 0)
                    << logged.joinIntoString ("\n");
            }
            EXPECT_EQ (outputs(), expected) << "live";

            enter ("record cue " + juce::String (++cueNumber));
            LookModel cue;
            ASSERT_TRUE (cue.findByNumber (cueNumber, false));
            const auto& repatched = c.repatched;
            int patchedMode = 0;
            if (repatched.device != 0)
                patchedMode = repatch (repatched.device, repatched.mode);
            resetProgrammer();
            if (repatched.device != 0)
            {
                // The new mode's channels rest at their own defaults.
                auto dimmersNow = dimmers;
                dimmersNow[repatched.device] = repatched.dimmers;
                for (int device : repatched.unlit)
                    dimmersNow[device] = {};
                expected = levelled (outputs(), dimmersNow);
            }
            else
            {
                ASSERT_EQ (outputs(), idle);
            }
            panel().loadLook (cue.getId());
            EXPECT_EQ (outputs(), expected) << "replayed";

            if (repatched.device != 0)
                repatch (repatched.device, patchedMode);
        }
}

// What the operator sets last is what the stage shows, whichever earlier tweak it edits,
// and the recorded cue replays those bytes in the programmer and from a cue list.
TEST_F (SelectionLevels, theValueSetLastIsWhatTheStageShowsAndTheCueReplays)
{
    // A step is a command line, or a colour set on a selection with the colour editor,
    // or (level >= 0) the dimmer editor dragged on a selection.
    struct Step
    {
        const char* line = nullptr;
        std::vector<int> devices {};
        juce::Colour colour {};
        int level = -1;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        std::map<int, int> expected; // channel -> level, after the last step
    };
    const Case cases[] = {
        { "a level on a selection whose tweak a later one overrode",
          { { "4 + 7 @ FULL" }, { "1/8 @ 0" }, { "4 + 7 @ FULL" } },
          { { 40, 255 }, { 41, 255 }, { 0, 0 }, { 10, 0 } } },
        { "history runs the first line again",
          { { "1/7 @ 50" }, { "4 @ +10" }, { "1/7 @ 50" } },
          { { 40, 127 }, { 41, 127 }, { 0, 127 } } },
        { "the dimmer editor on a selection whose tweak a later one overrode",
          { { "1 + 2 @ FULL" }, { "1/8 @ 0" }, { nullptr, { 1, 2 }, {}, 255 } },
          { { 0, 255 }, { 10, 255 }, { 40, 0 } } },
        { "a later colour of one device stays when the pair's level is set again",
          { { nullptr, { 1, 2 }, juce::Colour (255, 0, 0) },
            { "1 + 2 @ FULL" },
            { nullptr, { 1 }, juce::Colour (0, 0, 255) },
            { "1/8 @ 0" },
            { "1 + 2 @ FULL" } },
          { { 0, 255 }, { 1, 0 }, { 3, 255 }, { 10, 255 }, { 11, 255 }, { 13, 0 }, { 40, 0 } } },
        { "a level after a colour of the same devices keeps the colour",
          { { "1 + 2 @ 40" }, { nullptr, { 1, 2 }, juce::Colour (0, 255, 0) }, { "1/8 @ 0" }, { "1 + 2 @ 60" } },
          { { 0, 153 }, { 2, 255 }, { 10, 153 }, { 12, 255 } } },
    };

    int cueNumber = 70;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetProgrammer();
        ASSERT_EQ (outputs(), idle);
        for (auto& step : c.steps)
        {
            if (step.line != nullptr)
            {
                enter (step.line);
                continue;
            }
            select (step.devices);
            if (step.level >= 0)
            {
                auto* dimmer = dimmerEditor();
                ASSERT_NE (dimmer, nullptr);
                dimmer->getSlider().setValue (step.level, juce::sendNotificationSync);
                continue;
            }
            setColour (step.colour);
        }
        const auto live = outputs();
        for (auto [channel, level] : c.expected)
            EXPECT_EQ (live[(size_t) channel], level) << "live, channel " << channel;

        expectTheRecordedCueReplays (++cueNumber, live);
    }
}

// Editing two overlapping selections round after round: a channel set again leaves the
// selection's earlier tweaks, so the look stays as small as after the second round, and
// the stage and the recorded cue show the values set last.
TEST_F (SelectionLevels, repeatedEditsOfOverlappingSelectionsLeaveNoOverriddenCopies)
{
    const juce::Colour colours[] = { juce::Colour (255, 0, 0), juce::Colour (0, 255, 0), juce::Colour (0, 0, 255) };
    int afterSecondRound = 0;
    std::vector<int> live;
    for (int round = 1; round <= 10; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        const int pairLevel = 20 * round, singleLevel = 20 * round + 5;
        const auto pairColour = colours[round % 3], singleColour = colours[(round + 1) % 3];
        select ({ 1, 2 });
        ASSERT_NE (dimmerEditor(), nullptr);
        dimmerEditor()->getSlider().setValue (pairLevel, juce::sendNotificationSync);
        setColour (pairColour);
        select ({ 2 });
        ASSERT_NE (dimmerEditor(), nullptr);
        dimmerEditor()->getSlider().setValue (singleLevel, juce::sendNotificationSync);
        setColour (singleColour);

        live = outputs();
        const std::map<int, int> expected { { 0, pairLevel },         { 1, pairColour.getRed() },
                                            { 2, pairColour.getGreen() }, { 3, pairColour.getBlue() },
                                            { 10, singleLevel },       { 11, singleColour.getRed() },
                                            { 12, singleColour.getGreen() }, { 13, singleColour.getBlue() } };
        for (auto [channel, level] : expected)
            EXPECT_EQ (live[(size_t) channel], level) << "channel " << channel;
        if (round == 2)
        {
            afterSecondRound = workingTweaks();
        }
        else if (round > 2)
        {
            EXPECT_EQ (workingTweaks(), afterSecondRound);
        }
    }
    expectTheRecordedCueReplays (90, live);
}

// A relative level leaves private tweaks for the devices whose level differs; releasing
// the selection's dimmer takes them back too, so each device shows its own level again,
// also after the look was recorded and opened again, and the editor shows the released level.
TEST_F (SelectionLevels, releasingTheDimmerTakesBackTheLevelsARelativeChangeLeftOnEachDevice)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> lines;
        int level4, level7; // before the release
        bool reopened;
    };
    const Case cases[] = {
        { "the levels end equal", { "4 @ 0", "7 @ 40", "4 + 7 @ +60", "4 + 7 @ +60", "4 + 7 @ -30" }, 178, 178, false },
        { "recorded and opened again while they differ", { "4 @ 0", "7 @ 40", "4 + 7 @ +60" }, 153, 255, true },
    };
    int cueNumber = 100;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        resetProgrammer();
        ASSERT_EQ (outputs(), idle);
        for (auto* line : c.lines)
            enter (line);
        ASSERT_EQ (outputs()[40], c.level4);
        ASSERT_EQ (outputs()[41], c.level7);
        if (c.reopened)
        {
            enter ("record cue " + juce::String (++cueNumber));
            LookModel cue;
            ASSERT_TRUE (cue.findByNumber (cueNumber, false));
            resetProgrammer();
            panel().loadLook (cue.getId());
            panel().rebuildAttributeEditors();
        }

        select ({ 4, 7 });
        auto* dimmer = dimmerEditor();
        ASSERT_NE (dimmer, nullptr);
        ASSERT_TRUE (dimmer->getTitleButton().getToggleState());
        dimmer->getTitleButton().triggerClick();
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] {
            dimmer = dimmerEditor();
            return dimmer != nullptr && ! dimmer->getTitleButton().getToggleState() && outputs()[40] == 0;
        }));
        // The editor shows what the selection's tweaks hold now, as after selecting the devices anew.
        EXPECT_EQ (dimmer->getSlider().getValue(), 0.0) << "not the level before the release";
        select ({});
        select ({ 4, 7 });
        ASSERT_NE (dimmerEditor(), nullptr);
        EXPECT_EQ (dimmerEditor()->getSlider().getValue(), 0.0) << "as a new selection shows it";

        const auto live = outputs();
        EXPECT_EQ (live[41], 102); // "7 @ 40"
        auto expected = idle;
        expected[41] = 102;
        EXPECT_EQ (live, expected);
        expectTheRecordedCueReplays (++cueNumber, live);
    }
}

namespace
{
// Merges frames on a thread of its own while it lives, as the engine thread makes them, and
// counts those in which one of the groups of channels is not all at one level.
class FramesWatched
{
public:
    explicit FramesWatched (std::vector<std::vector<int>> groupsOfChannels)
        : groups (std::move (groupsOfChannels)), thread ([this] { run(); })
    {
    }

    // Stops the frames; the count of frames merged.
    int stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
        return frames;
    }

    ~FramesWatched() { stop(); }

    std::atomic<int> torn { 0 };

private:
    void run()
    {
        auto& engine = *DmxEngine::getInstance();
        while (! stopping)
        {
            engine.mergeLayersWithoutTicking();
            const auto out = engine.getOutput();
            for (auto& group : groups)
                if (! std::all_of (group.begin(), group.end(), [&] (int c) { return out[(size_t) c] == out[(size_t) group[0]]; }))
                    ++torn;
            ++frames;
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    }

    const std::vector<std::vector<int>> groups;
    std::atomic<bool> stopping { false };
    std::atomic<int> frames { 0 };
    std::thread thread;
};

// Patches count devices of mode from first on, width channels apart from universe's first
// channel on (0-based); their numbers.
std::vector<int> patchMany (int mode, int first, int count, int universe, int width)
{
    std::vector<int> devices;
    ScopedTransaction patch;
    for (int i = 0; i < count; ++i)
    {
        const int channel = i * width;
        PatchedFixtureModel().create (mode, universe + channel / 512, channel % 512, first + i,
                                      "Dev " + juce::String (first + i));
        devices.push_back (first + i);
    }
    EXPECT_TRUE (patch.commit());
    return devices;
}

// Every width-th channel from universe's first channel on, offset in, for count devices.
std::vector<int> everyDevicesChannel (int universe, int count, int width, int offset)
{
    std::vector<int> channels;
    for (int i = 0; i < count; ++i)
        channels.push_back (universe * 512 + i * width + offset);
    return channels;
}
} // namespace

// A level set on a whole universe of devices reaches the stage in one frame: a merge made
// while the level is written, as the engine thread makes them, finds every dimmer alike.
TEST_F (SelectionLevels, aLevelOnManyDevicesReachesTheStageInOneFrame)
{
    constexpr int first = 101, count = 512;
    const auto devices = patchMany (genericDimmer, first, count, 1, 1);
    FixtureProxyFactory::getInstance()->reload();
    closeDevicesWindow();
    openDevicesWindow();

    FramesWatched frames ({ everyDevicesChannel (1, count, 1, 0) });
    const juce::String line = juce::String (first) + "/" + juce::String (first + count - 1);
    for (int level : { 40, 60, 20, 80 })
    {
        SCOPED_TRACE (level);
        enter (line + " @ " + juce::String (level));
        select (devices);
        auto* dimmer = dimmerEditor();
        ASSERT_NE (dimmer, nullptr);
        dimmer->getSlider().setValue (level + 5, juce::sendNotificationSync);
    }
    const int merged = frames.stop();
    EXPECT_GT (merged, 0);
    EXPECT_EQ (frames.torn.load(), 0) << "frames with some of the dimmers levelled, of " << merged;
    EXPECT_EQ (output (512), 85);
}

// So does a colour or a position set on many devices from the programmer's editors.
TEST_F (SelectionLevels, aColourOrAPositionOnManyDevicesReachesTheStageInOneFrame)
{
    constexpr int pars = 200, spots = 100, parWidth = 5, spotWidth = 20;
    const auto parDevices = patchMany (parRgb5, 101, pars, 1, parWidth);    // red at offset 1
    const auto spotDevices = patchMany (spot, 401, spots, 3, spotWidth);    // pan at 0, tilt at 2
    FixtureProxyFactory::getInstance()->reload();
    closeDevicesWindow();
    openDevicesWindow();

    FramesWatched frames ({ everyDevicesChannel (1, pars, parWidth, 1), everyDevicesChannel (3, spots, spotWidth, 0),
                            everyDevicesChannel (3, spots, spotWidth, 2) });
    auto editorOf = [&] (auto* none) -> decltype (none) {
        for (auto* editor : panel().getAttributePanel().getEditors())
            if (auto* typed = dynamic_cast<decltype (none)> (editor))
                return typed;
        return nullptr;
    };
    for (int step = 1; step <= 12; ++step)
    {
        SCOPED_TRACE (step);
        select (parDevices);
        auto* colour = editorOf ((ColourEditor*) nullptr);
        ASSERT_NE (colour, nullptr);
        colour->getSelector().setColourValues ((uint8_t) (step * 20), 64, 0, 0, 0, 0, 0, 0, juce::dontSendNotification);
        colour->getSelector().sendSynchronousChangeMessage(); // as a move of its sliders reports

        select (spotDevices);
        auto* position = editorOf ((PanTiltEditor*) nullptr);
        ASSERT_NE (position, nullptr);
        position->getCanvas().setPanTilt16 (step * 0x1000, 0x10000 - step * 0x1000, false);
    }
    const int merged = frames.stop();
    EXPECT_GT (merged, 0);
    EXPECT_EQ (frames.torn.load(), 0) << "frames with part of an edit's devices changed, of " << merged;
    EXPECT_EQ (output (512 + 1), 240);
    EXPECT_EQ (output (3 * 512), 0xC0);
}
