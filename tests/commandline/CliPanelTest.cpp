// The command-line panel: the entry field and its history, the console, the
// command record that the parse actions fill, and the executor's park and
// patch on a real show and engine.
#include "CommandLineFixture.h"
#include "core/AttributeCategory.h"
#include "database/PatchedFixtureModel.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicesWindow.h"
#include "editors/ProgrammerWindow.h"
#include "fixtures/FixtureProxyFactory.h"

#include <random>

namespace
{
// Both ends are included, so range (1, 10) gives ten numbers, and a first above last gives an
// empty vector.
std::vector<int> range (int first, int last)
{
    std::vector<int> v;
    for (int n = first; n <= last; ++n)
        v.push_back (n);
    return v;
}
} // namespace

TEST_F (CommandLineFixture, keysReachTheFieldThroughTheEventHandlerWhileItHasTheFocus)
{
    ASSERT_TRUE (focusEntry());
    EXPECT_EQ (panel().getHintLabel().getText(), "Waiting for input...");

    // Calls the field directly so the state between queueing and delivery can be seen: the text
    // stays empty until dispatchKeys() hands the key over. The selection then follows from the
    // text at once, with no Return.
    entry().keyPressed (juce::KeyPress ('1', {}, '1'));
    EXPECT_EQ (entry().getText(), ""); // queued, not typed yet
    dispatchKeys();
    EXPECT_EQ (entry().getText(), "1");
    EXPECT_EQ (command().selectedDevices, std::vector<int> ({ 1 }));

    // Added to the "1" already there, this makes "1/5 @ ", and the open "@" brings up the level
    // hint. The two backspaces then take the space and the "@", which leaves "1/5 ".
    type ("/5 @ ");
    EXPECT_EQ (panel().getHintLabel().getText(), "Enter a level e.g. 50 / 0.5 / 128d / +10% / -20 / FULL");
    press (juce::KeyPress::backspaceKey);
    press (juce::KeyPress::backspaceKey);
    EXPECT_EQ (entry().getText(), "1/5 ");
}

TEST_F (CommandLineFixture, returnKeepsEveryLineInTheHistoryAndEchoesOnlyWhatRan)
{
    ASSERT_TRUE (focusEntry());
    press (juce::KeyPress::upKey); // empty history: the editor's own caret move
    EXPECT_EQ (entry().getText(), "");

    // Four kinds of line: one that is carried out, one that just selects, an empty one and an
    // unknown one. All four go into the history, but the first alone is echoed.
    type ("park 1:3\r");
    type ("1/5\r");
    type ("\r");
    type ("bogus\r");
    EXPECT_EQ (entry().getHistory(), std::vector<juce::String> ({ "park 1:3", "1/5", "", "bogus" }));
    // The index stands one past the newest entry (entries 0 to 3), so the first Up shows entry 3,
    // "bogus".
    EXPECT_EQ (entry().getHistoryIndex(), 4);
    EXPECT_TRUE (console().contains ("park 1:3\n"));
    EXPECT_FALSE (console().contains ("1/5\n"));
    EXPECT_TRUE (console().contains ("Error: command 'bogus' not recognised\n"));
    // The error line does hold the word, but a quote follows it there, so "bogus" directly before
    // a newline could come just from an echo.
    EXPECT_FALSE (console().contains ("bogus\n"));

    // Four steps up reach the oldest entry and a fifth stays on it. Going down stops at the newest
    // entry in the same way and does not go on to a blank line. The steps build on each other, so
    // their order matters.
    const std::pair<int, const char*> walk[] = {
        { juce::KeyPress::upKey, "bogus" }, { juce::KeyPress::upKey, "" }, { juce::KeyPress::upKey, "1/5" },
        { juce::KeyPress::upKey, "park 1:3" }, { juce::KeyPress::upKey, "park 1:3" },
        { juce::KeyPress::downKey, "1/5" }, { juce::KeyPress::downKey, "" }, { juce::KeyPress::downKey, "bogus" },
        { juce::KeyPress::downKey, "bogus" },
    };
    for (auto& [key, shown] : walk)
    {
        press (key);
        EXPECT_EQ (entry().getText(), shown);
    }
}

TEST_F (CommandLineFixture, escapeGivesTheFocusBackToWhereItCameFrom)
{
    juce::TextEditor other;
    other.setBounds (0, 0, 100, 20);
    window().getContentComponent()->addAndMakeVisible (other);
    window().toFront (true);
    other.grabKeyboardFocus();
    // Focus may arrive after the call returns, so it is waited for. The other editor must really
    // hold it before the command line takes it, or there would be nothing to give it back to.
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return other.hasKeyboardFocus (false); }));

    panel().focusCommandLine();
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return entry().hasKeyboardFocus (false); }));
    // Unlike a typed character, Escape takes effect inside keyPressed(): the focus is checked
    // right after it with no dispatchKeys() between.
    entry().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (other.hasKeyboardFocus (false));
    EXPECT_EQ (panel().getHintLabel().getText(), "Press ESC to start command");
}

// Remote text is appended to what the field holds, so the three actions build one line: "GROUP ",
// then "1 @ 50", then Return. The text shows at once, while the focus is waited for.
TEST_F (CommandLineFixture, remoteTypingAppendsTextAndShowsItsHint)
{
    HalvixEventHandler::performAction ("GROUP ", RemoteAction::typeOnCommandLine, 1.0f);
    EXPECT_EQ (entry().getText(), "GROUP ");
    EXPECT_EQ (panel().getHintLabel().getText(), "[GROUP] Enter group number, or name in quotes");
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return entry().hasKeyboardFocus (false); }));

    HalvixEventHandler::performAction ("1 @ 50", RemoteAction::typeOnCommandLine, 1.0f);
    // This text stands for the Return key and is not typed: the history holds "GROUP 1 @ 50"
    // without it. The keys are dispatched before the history is read.
    HalvixEventHandler::performAction ("<ENTER>", RemoteAction::typeOnCommandLine, 1.0f);
    dispatchKeys();
    EXPECT_EQ (entry().getHistory(), std::vector<juce::String> ({ "GROUP 1 @ 50" }));
}

TEST_F (CommandLineFixture, theRecordHoldsTheTypedSelection)
{
    // The terms apply from left to right. "+" appends even a device that is already selected, so
    // "1/5 + 3" holds 3 twice; "-" on a device that is not selected changes nothing, as in "1-3";
    // a range written backwards is empty.
    const std::pair<const char*, std::vector<int>> cases[] = {
        { "1/5 - 3", { 1, 2, 4, 5 } },
        { "1/5 + 3", { 1, 2, 3, 4, 5, 3 } },
        { "5/1", {} },
        { "1 + 2/4 - 9", { 1, 2, 3, 4 } },
        { "1-3", { 1 } },
        { "3 - 3 + 3", { 3 } },
        // Ranges walk only what can be patched: this answers at once.
        { "1/2000000000", range (1, 10) },
        { "-2000000000/2", { 1, 2 } },
    };
    for (auto& [line, devices] : cases)
    {
        panel().parse (line);
        // The vectors are compared in order and with duplicates, so this also fixes the sequence
        // of the selection. The kind stays Select even where nothing is selected, as for "5/1".
        EXPECT_EQ (command().selectedDevices, devices) << line;
        EXPECT_EQ (command().kind, CommandKind::Select) << line;
    }
}

// Ten devices patched. A range past device 10 takes the devices it holds and the line is
// carried out: it says where the range was cut (or that it selects none), once, on Return,
// as no error and with no alert sound. An error with the sound means the line changed nothing.
TEST_F (CommandLineFixture, aRangePastTheLastDeviceIsCarriedOutAndToldOnceAsNoError)
{
    // Static, so that the lambda can count without a capture. The value outlives the test body,
    // hence the reset on the next line.
    static int beeps = 0;
    beeps = 0;
    setConsoleAlertSound ([] { ++beeps; });
    // The alert sound and highlightMode are global and would leak into later tests; the "hl" line
    // below switches the mode on. Guards run in reverse order, so the browser is deleted before
    // this one runs.
    const juce::ScopeGuard noSound { [] {
        setConsoleAlertSound (nullptr);
        highlightMode = false;
    } };
    registerProgrammerWindow();
    devicesWindow = new DevicesWindow();
    const juce::ScopeGuard closeBrowser { [] {
        delete devicesWindow;
        devicesWindow = nullptr;
    } };
    // The layers must be merged before the output is read, or the levels would be those from
    // before the line. The first ten channels belong to devices 1 to 10.
    auto levels = [] {
        auto& engine = *DmxEngine::getInstance();
        engine.mergeLayers();
        const auto out = engine.getOutput();
        return std::vector<int> (out.begin(), out.begin() + 10);
    };
    ASSERT_TRUE (focusEntry());

    struct Case
    {
        const char* line;
        const char* told;
        int beeps;
        std::vector<int> levels; // devices 1 to 10 after the line
    };
    // Levels are shares of 255: 40% is 102, 20% is 51 and 60% is 153. After the first two cases
    // devices 1 to 3 still hold 102 while 4 to 10 went down to 51; the later "1/3 + 11/20 @ 60"
    // lifts the first three to 153.
    const std::vector<int> at20 { 102, 102, 102, 51, 51, 51, 51, 51, 51, 51 };
    const std::vector<int> at60 { 153, 153, 153, 51, 51, 51, 51, 51, 51, 51 };
    // The cases run on one show and each starts from the levels the last one left, so they can't
    // be reordered or dropped singly. A refused line is recognised by levels equal to those of the
    // case before it.
    const Case cases[] = {
        { "1/12 @ 40", "Device range cut at the last device (10)\n1/12 @ 40\n", 0, std::vector<int> (10, 102) },
        { "4/2000000000 @ 20", "Device range cut at the last device (10)\n4/2000000000 @ 20\n", 0, at20 },
        // Wholly past the rig: nothing selected, so the level is refused and nothing changes;
        // a refused line tells its refusal alone.
        { "11/20 @ 60", "Error: no devices selected\n", 1, at20 },
        { "1/12 @ 150", "Error: percentage level must be between 0% and 100%\n", 1, at20 },
        { "1/3 + 11/20 @ 60", "Device range begins past the last device (10): it selects none\n1/3 + 11/20 @ 60\n", 0, at60 },
        { "11/20 hl", "Device range begins past the last device (10): it selects none\n11/20 hl\n", 0, at60 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        beeps = 0;
        // Taken before typing, so that the same copy serves twice: first to show that no range
        // message appears while the line is typed, then to compare all that the line logged, which
        // proves that the message comes once.
        const auto before = console();
        type (c.line);
        EXPECT_FALSE (console().substring (before.length()).contains ("range")) << "not while typing";
        press (juce::KeyPress::returnKey);
        EXPECT_EQ (linesSince (before), juce::String (c.told));
        EXPECT_EQ (beeps, c.beeps);
        EXPECT_EQ (levels(), c.levels);
    }
}

// A highlight is carried out whatever is selected: the mode is on, and the devices the
// browser selects next light up. So it is echoed as done, with no error and no alert sound.
TEST_F (CommandLineFixture, aHighlightWithNothingSelectedIsCarriedOutAsNoError)
{
    static int beeps = 0;
    setConsoleAlertSound ([] { ++beeps; });
    // Also covers a test that stops before the browser exists, since deleting a null pointer does
    // nothing.
    const juce::ScopeGuard restore { [] {
        setConsoleAlertSound (nullptr);
        highlightMode = false;
        delete devicesWindow;
        devicesWindow = nullptr;
    } };
    struct Case
    {
        bool browser;
        const char* line;
    };
    // The case without a browser must come first: once a later case opens the window, it stays
    // open until the test ends.
    const Case cases[] = {
        { false, "2 hl" },     // no device browser: nothing selected
        { true, "20 hl" },     // device 20 is not patched
        { true, "20 highlight" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        if (c.browser && devicesWindow == nullptr)
            devicesWindow = new DevicesWindow();
        // The case before has left the mode on. Without this reset the check for highlightMode
        // below would pass even if the line did nothing.
        highlightMode = false;
        beeps = 0;
        const auto before = console();
        EXPECT_TRUE (enter (c.line));
        EXPECT_EQ (linesSince (before), juce::String (c.line) + "\n");
        EXPECT_EQ (beeps, 0);
        EXPECT_TRUE (highlightMode);
        auto& engine = *DmxEngine::getInstance();
        engine.mergeLayers();
        const auto out = engine.getOutput();
        EXPECT_EQ (std::vector<int> (out.begin(), out.begin() + 10), std::vector<int> (10, 0)) << "nothing lit";
    }
}

TEST_F (CommandLineFixture, theRecordHoldsLevelsAsTyped)
{
    struct LevelCase { const char* line; double level; bool percent, plus, minus; };
    // A number below 1 with a decimal point is a fraction of full, so 0.5 gives 50, while a plain
    // 1 stays 1 percent. A "d" in either case marks a raw value. The sign goes into its own flag
    // and the level keeps the bare amount: "-20" is 20 with levelMinus set.
    const LevelCase cases[] = {
        { "1 @ 50", 50, true, false, false },
        { "1 @ 0.5", 50, true, false, false },
        { "1 @ 1", 1, true, false, false },
        { "1 @ 0", 0, true, false, false },
        { "1 @ 128d", 128, false, false, false },
        { "1 @ +10", 10, true, true, false },
        { "1 @ -20", 20, true, false, true },
        { "1 @ -5D", 5, false, false, true },
        { "1/5 @ 50", 50, true, false, false }, // the range clears the sign of the line before
        { "2 on", 100, true, false, false },
        { "2 @ full", 100, true, false, false },
        { "g 1 off", 0, true, false, false },
    };
    for (auto& c : cases)
    {
        EXPECT_TRUE (panel().parse (c.line)) << c.line;
        EXPECT_EQ (command().kind, CommandKind::Level) << c.line;
        EXPECT_EQ (command().level, c.level) << c.line;
        EXPECT_EQ (command().levelIsPercent, c.percent) << c.line;
        EXPECT_EQ (command().levelPlus, c.plus) << c.line;
        EXPECT_EQ (command().levelMinus, c.minus) << c.line;
    }
}

TEST_F (CommandLineFixture, lookupsCheckTheShowAndReportWhatIsMissingOrTaken)
{
    // The pointer to member lets one table check a different number of the record in each row;
    // nullptr means that the row checks the message alone.
    struct LookupCase { const char* line; const char* message; int ParsedCommand::* number; int expected; };
    // "record" wants a free number and "add" an existing one, so cue 5 is refused by the first and
    // accepted by the second. A refused number is left at -1 in the record, so that it can't be
    // taken for a valid target.
    const LookupCase cases[] = {
        { "g 9 @ 50", "Error: group number 9 not recognised.", nullptr, 0 },
        { "g \"Private\" @ 50", "Error: group name Private not recognised.", nullptr, 0 },
        { "g \"front\" @ 50", "Error: group name front not recognised.", nullptr, 0 },
        { "record cue 5", "Error: cue number 5 already exists.", &ParsedCommand::cueNumber, -1 },
        { "record cue 6", "", &ParsedCommand::cueNumber, 6 },
        { "record palette 3", "Error: palette number 3 already exists.", &ParsedCommand::paletteNumber, -1 },
        { "record cuelist 2", "Error: cuelist number 2 already exists.", &ParsedCommand::cuelistNumber, -1 },
        { "record group 7", "Error: group number 7 already exists.", &ParsedCommand::groupNumber, -1 },
        { "record group 8", "", &ParsedCommand::groupNumber, 8 },
        { "add cue 5", "", &ParsedCommand::cueNumber, 5 },
        { "add cue 4", "Error: cue number 4 not recognised.", &ParsedCommand::cueNumber, -1 },
    };
    for (auto& c : cases)
    {
        const auto before = console();
        // The parse succeeds even where the lookup fails: the line is well formed, and the missing
        // or taken number is told through the console and the -1.
        EXPECT_TRUE (panel().parse (c.line)) << c.line;
        const auto logged = linesSince (before);
        EXPECT_EQ (logged, c.message[0] == 0 ? juce::String() : juce::String (c.message) + "\n") << c.line;
        if (c.number != nullptr)
        {
            EXPECT_EQ (command().*(c.number), c.expected) << c.line;
        }
    }

    const std::pair<const char*, juce::String ParsedCommand::*> names[] = {
        { "record cue \"blue\"", &ParsedCommand::cueName },  // letter case counts: free
        { "record group \"New\"", &ParsedCommand::groupName },
        { "add cue \"Blue\"", &ParsedCommand::cueName },
    };
    for (auto& [line, field] : names)
    {
        panel().parse (line);
        // The expected name is cut from the line itself, between its first and last quote, so a
        // row needs no separate text: record cue "blue" expects blue.
        EXPECT_EQ (command().*field, juce::String (line).fromFirstOccurrenceOf ("\"", false, false).upToLastOccurrenceOf ("\"", false, false));
    }
}

TEST_F (CommandLineFixture, parkFreezesChannelsAtTheirLevelAndUnparkReleasesThem)
{
    auto* engine = DmxEngine::getInstance();
    EXPECT_TRUE (enter ("park 1:5"));
    // Typed addresses count from 1 and engine channels from 0, so 1:5 is channel 4. The override
    // takes the level that the channel has at that moment.
    EXPECT_EQ (engine->getDirectOverride (4), engine->getOutputValue (4));

    // The range runs across the universe boundary: 1:500 is channel 499 and 2:10 is 512 + 9 = 521,
    // both included. An override of -1 means not parked, and the channels on either side, 498 and
    // 522, must still show it.
    EXPECT_TRUE (enter ("PARK 1:500/2:10"));
    for (int c = 499; c < 512 + 10; ++c)
        EXPECT_NE (engine->getDirectOverride (c), -1) << c;
    EXPECT_EQ (engine->getDirectOverride (498), -1);
    EXPECT_EQ (engine->getDirectOverride (522), -1);

    // A backwards range counts as carried out but parks nothing; channel 6 (1:7) lies between its
    // two ends.
    EXPECT_TRUE (enter ("park 1:10/1:5")); // nothing, and no fault
    EXPECT_EQ (engine->getDirectOverride (6), -1);

    // Releases channels 499 to 512, so 513 is the first that must stay parked.
    EXPECT_TRUE (enter ("unpark 1:500/2:1"));
    EXPECT_EQ (engine->getDirectOverride (499), -1);
    EXPECT_NE (engine->getDirectOverride (513), -1);

    EXPECT_TRUE (enter ("park clear"));
    // One channel from the first park and two that the partial unpark left, so the clear is shown
    // to reach parks from separate lines.
    for (int c : { 4, 513, 521 })
        EXPECT_EQ (engine->getDirectOverride (c), -1);
}

TEST_F (CommandLineFixture, parkAndPatchRefuseAddressesOutsideTheOutputs)
{
    // Each line is refused as a whole. In "patch 9/12" devices 11 and 12 are free, yet they are
    // not patched either; "patch 20/30 @ 8:510" needs eleven channels where three are left. With
    // both faults in "park 1:0/9:1", the universe is the one told.
    const std::pair<const char*, const char*> cases[] = {
        { "park 9:1", "Error: universe number must be between 1 and 8" },
        { "park 0:1", "Error: universe number must be between 1 and 8" },
        { "park 1:0", "Error: channel number must be between 1 and 512" },
        { "unpark 1:513", "Error: channel number must be between 1 and 512" },
        { "park 1:0/9:1", "Error: universe number must be between 1 and 8" },
        { "patch 20 @ 1:600", "Error: channel number must be between 1 and 512" },
        { "patch 5/-1 @ 1:100", "Error: device numbers must not be negative" },
        { "patch -5 @ 1:100", "Error: device numbers must not be negative" },
        { "patch 20/2000000000 @ 1:100", "Error: the devices do not fit before the end of universe 8" },
        { "patch 20/30 @ 8:510", "Error: the devices do not fit before the end of universe 8" },
        { "patch 5 @ 1:100", "Error: device 5 is already patched" },
        { "patch 9/12 @ 1:100", "Error: device 9 is already patched" },
    };
    for (auto& [line, message] : cases)
    {
        const auto before = console();
        EXPECT_FALSE (enter (line)) << line;
        EXPECT_EQ (linesSince (before), juce::String (message) + "\n") << line;
    }
    // Still the ten devices of the fixture after all the refused lines, so none of them patched
    // the part that would have fitted.
    EXPECT_EQ (showScalar ("SELECT count(*) FROM PatchedFixtures"), 10);
    EXPECT_TRUE (dialogs->boxes().empty());
}

TEST_F (CommandLineFixture, patchAddsGenericDimmersAcrossTheUniverseBoundary)
{
    EXPECT_TRUE (enter ("patch 11/14 @ 1:511"));
    EXPECT_TRUE (enter ("patch 20 @ 3:7"));
    EXPECT_TRUE (enter ("patch 16/15 @ 1:1")); // nothing, and no fault

    runSql (show, "PRAGMA user_version"); // the show file is read through a connection of its own
    // Rows hold universe and channel counted from 0. Starting at 1:511, devices 11 and 12 take
    // channels 510 and 511 of universe 0, and 13 goes on at channel 0 of universe 1.
    const std::tuple<int, int, int> rows[] = { { 11, 0, 510 }, { 12, 0, 511 }, { 13, 1, 0 }, { 14, 1, 1 }, { 20, 2, 6 } };
    for (auto& [device, universe, channel] : rows)
    {
        const auto where = " FROM PatchedFixtures WHERE DeviceNumber=" + juce::String (device);
        EXPECT_EQ (showScalar ("SELECT DmxUniverse" + where), universe) << device;
        EXPECT_EQ (showScalar ("SELECT DmxChannel" + where), channel) << device;
        EXPECT_EQ (showScalar ("SELECT FixtureModeID" + where), -1) << device;
    }
    EXPECT_EQ (showScalar ("SELECT count(*) FROM PatchedFixtures WHERE CustomName='Dim13'"), 1);
    // Ten from the fixture, four from the range and one single; the backwards range added none.
    EXPECT_EQ (showScalar ("SELECT count(*) FROM PatchedFixtures"), 15);
}

TEST_F (CommandLineFixture, aPatchTypedWithNoPatchWindowOrBrowserOpenIsLiveAtOnce)
{
    // Both windows must be closed at the start, or an open one could do the refresh that the patch
    // command is meant to bring about itself.
    ASSERT_EQ (patchWindow, nullptr);
    ASSERT_EQ (devicesWindow, nullptr);
    EXPECT_TRUE (enter ("patch 11/12 @ 1:20"));

    // The proxies and the engine's channel tables follow the new rows with no window open.
    auto& engine = *DmxEngine::getInstance();
    for (int device : { 11, 12 })
    {
        // Proxies are looked up by the id of the row, not by device number, so the row has to be
        // found first.
        PatchedFixtureModel row;
        row.findByDeviceNumber (device);
        const auto* fixture = FixtureProxyFactory::getInstance()->getFixtureProxy (row.getId());
        ASSERT_NE (fixture, nullptr) << device;
        EXPECT_TRUE (fixture->valid) << device;
        // 1:20 is channel 19 counted from 0, so device 11 sits on 19 and device 12 on 20, which is
        // the device number plus 8.
        EXPECT_EQ (engine.getCategory (device + 8), AttributeCategory::dimmer) << device;
    }
    EXPECT_TRUE (FixtureProxyFactory::getInstance()->isLoaded());
    EXPECT_TRUE (dialogs->boxes().empty());

    // A level typed on a new device reaches the output.
    registerProgrammerWindow();
    // Opened only now, after the proxies have been checked without it; the level command takes its
    // devices from the browser's selection.
    devicesWindow = new DevicesWindow();
    EXPECT_TRUE (enter ("12 @ full"));
    engine.mergeLayers();
    const auto out = engine.getOutput();
    // Channels 18 to 21: just device 12 on channel 20 is at full, while device 11 on 19 and the
    // unpatched neighbours stay at 0.
    EXPECT_EQ (std::vector<int> (out.begin() + 18, out.begin() + 22), std::vector<int> ({ 0, 0, 255, 0 }));
    delete devicesWindow;
    devicesWindow = nullptr;
}

TEST_F (CommandLineFixture, linesThatDoNothingAreNotEchoed)
{
    // enter() returns false for all of these, whether the line was wrong or merely had nothing to
    // carry out, so false alone does not mean that an error was logged.
    const std::pair<const char*, const char*> cases[] = {
        { "1/5", "" },
        { "", "" },
        { "1 @ 50 x", "Error: command '1 @ 50 x' not recognised\n" },
        { "hello", "Error: command 'hello' not recognised\n" },
        { "record cue 6", "" },        // the programmer is closed: nothing recorded
        { "1 @ nan", "" },
    };
    for (auto& [line, message] : cases)
    {
        const auto before = console();
        EXPECT_FALSE (enter (line)) << line;
        // For this line the return value alone is checked and its console text is left open.
        if (juce::String (line) != "1 @ nan")
        {
            EXPECT_EQ (linesSince (before), message) << line;
        }
    }
}

TEST_F (CommandLineFixture, theConsoleKeepsTheLastLinesAndAppends)
{
    console();
    // Runs 700 lines past the limit so that old lines have to be dropped.
    for (int i = 0; i < CliPanel::consoleLineLimit + 700; ++i)
        logToConsole ("line " + juce::String (i));
    const auto text = console();
    EXPECT_TRUE (text.endsWith ("line " + juce::String (CliPanel::consoleLineLimit + 699) + "\n"));
    // The trailing newline is trimmed first, or it could count as one more, empty line. The lower
    // bound allows the console to drop old lines in blocks, but not more than about a quarter of
    // the limit.
    const auto lines = juce::StringArray::fromLines (text.trimEnd()).size();
    EXPECT_LE (lines, CliPanel::consoleLineLimit);
    EXPECT_GE (lines, CliPanel::consoleLineLimit * 3 / 4);

    logToConsole ("one");
    logToConsole ("two");
    EXPECT_TRUE (console().endsWith ("one\ntwo\n"));
    // The caret stays at the end of the text, so the newest line is the one in view.
    EXPECT_EQ (panel().getConsoleEditor().getCaretPosition(), panel().getConsoleEditor().getTotalNumChars());
}

TEST_F (CommandLineFixture, randomAndOverlongLinesNeitherCrashNorHang)
{
    // A fixed seed gives the same 3000 lines on every run, so a failure can be repeated.
    std::mt19937 random (28);
    const char alphabet[] = "0123456789/+-@:. \"dDgGcpPrRaAfFuUlLnNoOhHxXeEiI\t";
    for (int i = 0; i < 3000; ++i)
    {
        std::string line ((size_t) (random() % 40), ' ');
        // The array's size includes its terminating zero, which the modulo leaves out. Lines are 0
        // to 39 characters long, so empty ones occur too.
        for (auto& c : line)
            c = alphabet[random() % (sizeof (alphabet) - 1)];
        // Results are ignored: the lines may be carried out or refused, and the test asks just
        // that each call returns.
        panel().execute (juce::String (line));
    }

    // Each piece is repeated 2000 times to stress one construct: chained ranges, chained
    // addresses, repeated effect arguments, long sums and quotes that open and close again and
    // again.
    for (auto* piece : { "1/", "park 1:1/", "fx \"x\" 1 ", "1 + 2 ", "g \"" })
    {
        juce::String line;
        for (int k = 0; k < 2000; ++k)
            line << piece;
        panel().execute (line);
    }
    EXPECT_EQ (showScalar ("SELECT count(*) FROM PatchedFixtures WHERE DeviceNumber < 0"), 0);
}
