// The executor on a real show with the device browser and the programmer
// open: levels reach the engine's output through the programmer's working
// look, groups and selections end in the browser, records become show rows.
#include "CommandLineFixture.h"
#include "commandline/CommandWindows.h"
#include "editors/AttributePanel.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicesWindow.h"
#include "editors/ProgrammerPanel.h"
#include "editors/ProgrammerWindow.h"
#include "editors/CuelistComponent.h"
#include "editors/CuelistWindow.h"
#include "editors/PatchWindow.h"
#include "fixtures/FixtureProxy.h"
#include "showcontrol/ShowControlWindow.h"
#include "support/MacrosFolder.h"

#include <set>

namespace
{
struct CommandExecutor : CommandLineFixture
{
    CommandExecutor()
    {
        registerProgrammerWindow();
        devicesWindow = new DevicesWindow();
        highlightMode = false;
    }

    ~CommandExecutor() override
    {
        delete devicesWindow;
        devicesWindow = nullptr;
        highlightMode = false;
    }

    static std::vector<int> browserSelection() { return getDevicesWindow()->getSelectedDeviceNumbers(); }

    // Dimmer levels of devices 1 to 10 (channels 1 to 10 of universe 1) after one more merge.
    static std::vector<int> levels()
    {
        auto& engine = *DmxEngine::getInstance();
        engine.mergeLayers();
        const auto out = engine.getOutput();
        return std::vector<int> (out.begin(), out.begin() + 10);
    }

    int rows (const juce::String& sql) { return HalvixDatabase::getInstance()->execQuery (sql).getIntField (0); }
};
} // namespace

TEST_F (CommandExecutor, levelsSetTheSelectedDimmersThroughTheProgrammer)
{
    struct LevelCase { const char* line; std::vector<int> levels; };
    const LevelCase cases[] = {
        { "1/5 @ 50", { 127, 127, 127, 127, 127, 0, 0, 0, 0, 0 } },
        { "3 @ +10", { 127, 127, 152, 127, 127, 0, 0, 0, 0, 0 } },
        // A relative level moves each device from its own level, device 3 too.
        { "1/5 @ -20", { 76, 76, 101, 76, 76, 0, 0, 0, 0, 0 } },
        { "6 @ 128d", { 76, 76, 101, 76, 76, 128, 0, 0, 0, 0 } },
        { "7 @ 0.5", { 76, 76, 101, 76, 76, 128, 127, 0, 0, 0 } },
        { "8 + 10 on", { 76, 76, 101, 76, 76, 128, 127, 255, 0, 255 } },
        { "10 off", { 76, 76, 101, 76, 76, 128, 127, 255, 0, 0 } },
        { "g 1 @ full", { 76, 255, 101, 255, 76, 128, 127, 255, 0, 0 } },
        { "g \"Front\" @ 1", { 76, 2, 101, 2, 76, 128, 127, 255, 0, 0 } },
        { "1/5 @ +10", { 101, 27, 126, 27, 101, 128, 127, 255, 0, 0 } },
        // Typed devices after a group: the level goes to them, not to the group.
        { "1/10 - 2 - 4 @ 0", { 0, 27, 0, 27, 0, 0, 0, 0, 0, 0 } },
    };
    for (auto& c : cases)
    {
        EXPECT_TRUE (enter (c.line)) << c.line;
        EXPECT_EQ (levels(), c.levels) << c.line;
    }
    ASSERT_NE (getProgrammerWindow(), nullptr); // the first level opened it
}

TEST_F (CommandExecutor, afterTheCommandTheBrowserShowsTheSelectionTheLineMade)
{
    EXPECT_TRUE (enter ("1/5 - 3 @ 50"));
    EXPECT_EQ (browserSelection(), std::vector<int> ({ 1, 2, 4, 5 }));
    EXPECT_TRUE (enter ("g 1 @ 50"));
    EXPECT_EQ (browserSelection(), std::vector<int> ({ 2, 4 }));
    EXPECT_EQ (getCurrentDeviceGroup(), 1);
    EXPECT_FALSE (enter ("2/4"));
    EXPECT_EQ (browserSelection(), std::vector<int> ({ 2, 3, 4 }));
    EXPECT_FALSE (enter (""));
    EXPECT_TRUE (browserSelection().empty());
}

// The programmer opened by a level, or open already, shows the editors of the group the line selected.
TEST_F (CommandExecutor, aLevelForAGroupShowsTheGroupsEditorsInTheProgrammer)
{
    ASSERT_EQ (getProgrammerWindow(), nullptr);
    const std::pair<const char*, std::vector<int>> cases[] = {
        { "g 1 @ FULL", { 2, 4 } }, { "5 @ 10", { 5 } }, { "g \"Front\" @ 50", { 2, 4 } },
    };
    for (auto& [line, devices] : cases)
    {
        EXPECT_TRUE (enter (line)) << line;
        ASSERT_NE (getProgrammerWindow(), nullptr) << line;
        const auto& attributes = getProgrammerWindow()->getPanel().getAttributePanel();
        std::vector<int> shown;
        for (auto* fixture : attributes.getFixtures())
            shown.push_back (fixture->getDeviceNumber());
        EXPECT_EQ (shown, devices) << line;
        EXPECT_FALSE (attributes.getEditors().empty()) << line;
        EXPECT_EQ (browserSelection(), devices) << line;
    }
}

TEST_F (CommandExecutor, badLevelsAndEmptySelectionsAreRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        { "1/5 @ 150", "Error: percentage level must be between 0% and 100%\n" },
        { "1/5 @ 300d", "Error: absolute level must be between 0 and 255\n" },
        { "1/5 @ nan", "Error: percentage level must be between 0% and 100%\n" },
        { "1/5 @ infd", "Error: absolute level must be between 0 and 255\n" },
        { "20 @ 50", "Error: no devices selected\n" },
        { "g 9 @ 50", "Error: group number 9 not recognised.\nError: no devices selected\n" },
    };
    for (auto& [line, message] : cases)
    {
        const auto before = console();
        EXPECT_FALSE (enter (line)) << line;
        EXPECT_EQ (linesSince (before), message) << line;
    }
    EXPECT_EQ (levels(), std::vector<int> (10, 0));
}

TEST_F (CommandExecutor, recordsBecomeGroupsLooksAndPalettes)
{
    EXPECT_FALSE (enter ("record cue 6")); // the programmer is closed: nothing
    EXPECT_EQ (rows ("SELECT count(*) FROM Looks WHERE Number=6 AND IsTemp=0"), 0);

    EXPECT_TRUE (enter ("3/5 @ 50"));
    const std::pair<const char*, const char*> cases[] = {
        { "record group 8", "SELECT count(*) FROM Groups WHERE Number=8 AND Name='Group 8' AND IsLibraryGroup=1" },
        { "rec g \"Side\"", "SELECT count(*) FROM Groups WHERE Name='Side' AND IsLibraryGroup=1" },
        { "record cue 6", "SELECT count(*) FROM Looks WHERE Number=6 AND Name='Cue 6' AND IsPalette=0 AND IsTemp=0" },
        { "r cue \"Warm\"", "SELECT count(*) FROM Looks WHERE Name='Warm' AND IsPalette=0 AND IsTemp=0" },
        { "record palette 4", "SELECT count(*) FROM Looks WHERE Number=4 AND Name='Palette 4' AND IsPalette=1" },
        { "record p \"Amber\"", "SELECT count(*) FROM Looks WHERE Name='Amber' AND IsPalette=1" },
    };
    for (auto& [line, query] : cases)
    {
        EXPECT_TRUE (enter (line)) << line;
        EXPECT_EQ (rows (query), 1) << line;
    }
    EXPECT_EQ (rows ("SELECT count(*) FROM GroupDevices d JOIN Groups g ON g.GroupID=d.GroupID WHERE g.Number=8"), 3);

    const auto before = console();
    EXPECT_FALSE (enter ("record group 8"));
    EXPECT_EQ (linesSince (before), "Error: group number 8 already exists.\n");
}

TEST_F (CommandExecutor, highlightLightsTheSelectionAndANewCommandEndsIt)
{
    EXPECT_TRUE (enter ("2 hl"));
    EXPECT_TRUE (highlightMode);
    EXPECT_EQ (levels()[1], 255);

    ASSERT_TRUE (focusEntry());
    type ("5");
    EXPECT_FALSE (highlightMode);
    EXPECT_EQ (levels()[1], 0);
}

TEST_F (CommandExecutor, levelsMarkTheProgrammersWorkingCopyChanged)
{
    EXPECT_TRUE (enter ("1 @ 50"));
    EXPECT_TRUE (getProgrammerWindow()->getPanel().hasChanges());
    EXPECT_EQ (levels()[0], 127); // the working copy renders the level it recorded
}

// A level the full disk refused says in words what was not stored, in its box and
// the console, and is not echoed as done; the stage keeps what is stored, as after a
// failed record in an attribute editor. With the programmer closed, the level opens
// it, and its working copy is what the full disk refuses first.
TEST_F (CommandExecutor, aLevelThatCannotBeStoredSaysSoAndTheStageKeepsWhatIsStored)
{
    auto refuse = [this] (const String& line, const String& notStored)
    {
        dialogs->clear();
        dialogs->holdNotices = true; // the statements after the failure join its box, as they do on screen
        const auto before = console();
        EXPECT_FALSE (enter (line));
        dialogs->closeNotices();
        ASSERT_EQ (dialogs->count(), 1u);
        EXPECT_EQ (dialogs->boxes()[0].title, "Not stored");
        EXPECT_EQ (dialogs->boxes()[0].text, notStored + ": the disk is full");
        EXPECT_TRUE (console().substring (before.length()).contains (
            "[Show database] " + notStored + ": the disk is full (SQLITE_FULL[13]: database or disk is full)"));
        dialogs->clear();
    };

    fillUpDisk ({ "INSERT INTO Looks (IsTemp) VALUES (1)" });
    const int looks = rows ("SELECT count(*) FROM Looks");
    refuse ("1/3 @ 50", "The programmer's working copy was not stored");
    EXPECT_EQ (levels(), std::vector<int> (10, 0));
    EXPECT_EQ (rows ("SELECT count(*) FROM Looks"), looks);

    // Room again, and a programmer with a stored level.
    HalvixDatabase::getInstance()->execQuery ("PRAGMA max_page_count = 1000000");
    getProgrammerWindow()->getPanel().loadLook (-1);
    EXPECT_TRUE (enter ("1/2 @ 20"));
    fillUpDisk ({ "INSERT INTO Tweaks (GroupID) VALUES (0)" }); // devices 1 to 3 need a tweak of their own
    refuse ("1/3 @ 50", "The programmer change was not recorded");
    EXPECT_EQ (levels(), std::vector<int> ({ 51, 51, 0, 0, 0, 0, 0, 0, 0, 0 }));
}

TEST_F (CommandExecutor, anEffectThatIsNotThereIsReported)
{
    EXPECT_TRUE (enter ("1 @ 50"));
    EXPECT_FALSE (enter ("fx \"NoSuchEffect\" 1"));
    EXPECT_TRUE (hasBox ("Error"));
    EXPECT_FALSE (enter ("fx \"../System/Startup\""));
}

// An effect with nothing selected is refused once: one console line, one alert sound, no
// box of the programmer's own, and no effect row.
TEST_F (CommandExecutor, anEffectWithNothingSelectedIsRefusedOnce)
{
    static int beeps = 0;
    setConsoleAlertSound ([] { ++beeps; });
    const juce::ScopeGuard noSound { [] { setConsoleAlertSound (nullptr); } };
    for (const bool browser : { true, false })
    {
        SCOPED_TRACE (browser ? "browser open, nothing selected" : "no device browser");
        if (! browser)
        {
            delete devicesWindow;
            devicesWindow = nullptr;
        }
        beeps = 0;
        dialogs->clear();
        const auto before = console();
        EXPECT_FALSE (enter ("fx \"Wash\" 40"));
        EXPECT_EQ (linesSince (before), juce::String ("Error: no devices selected\n"));
        EXPECT_EQ (beeps, 1);
        EXPECT_EQ (dialogs->count(), 0u);
        EXPECT_EQ (rows ("SELECT count(*) FROM Effects"), 0);
    }
}

namespace
{
struct CommandEffects : MacrosFolder, CommandExecutor
{
    CommandEffects() { PythonEngine::getInstance()->setRunTimeoutMs (5000); }

    int effectRows() { return rows ("SELECT count(*) FROM Effects"); }
};
} // namespace

TEST_F (CommandEffects, fxRunsTheEffectScriptWithTheTypedParametersOnTheSelectedDevices)
{
    ASSERT_EQ (getProgrammerWindow(), nullptr);
    enter ("2/3"); // a selection alone
    EXPECT_TRUE (enter ("fx \"Wash\" 40")) << "the programmer opens for it";
    ASSERT_NE (getProgrammerWindow(), nullptr);
    EXPECT_EQ (levels(), (std::vector<int> { 0, 102, 102, 0, 0, 0, 0, 0, 0, 0 })) << "Level 40 % from the line";
    EXPECT_EQ (rows ("SELECT count(*) FROM EffectParameters p JOIN Effects e ON e.EffectID=p.EffectID"
                     " WHERE e.PythonFilename='/Effects/Wash.py' AND p.ParamValue='40'"), 1);

    enter ("5");
    EXPECT_TRUE (enter ("fx \"Wash\"")) << "no parameters: the script's defaults";
    EXPECT_EQ (levels()[4], 127);
    EXPECT_EQ (effectRows(), 2);

    // The shipped dimmer chase swings the selected dimmers from dark towards the typed level.
    macros().getChildFile ("Effects/DimmerChase.py").getParentDirectory().createDirectory();
    ASSERT_TRUE (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Macros/Effects/DimmerChase.py")
                     .copyFileTo (macros().getChildFile ("Effects/DimmerChase.py")));
    enter ("7/8");
    EXPECT_TRUE (enter ("fx \"DimmerChase\" 0.5 100"));
    EXPECT_EQ (effectRows(), 3);
    std::set<int> seen;
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&]
    {
        const auto l = levels();
        seen.insert (l[6]);
        return seen.size() > 3 && *seen.rbegin() > 200;
    })) << "device 7 moves and comes near full";
    EXPECT_EQ (levels()[8], 0) << "unselected devices stay dark";

    // The line before left the browser with no selection.
    const auto before = console();
    EXPECT_FALSE (enter ("fx \"Wash\" 40"));
    EXPECT_TRUE (linesSince (before).contains ("Error: no devices selected"));
    EXPECT_EQ (effectRows(), 3);
}

namespace
{
// Keys go where the display sends them: to the window's peer, and from there to the
// component that has the keyboard focus.
void typeInto (juce::ComponentPeer& peer, const juce::String& keys, bool thenReturn)
{
    for (auto c : keys)
        peer.handleKeyPress (juce::KeyPress ((int) c, {}, c));
    if (thenReturn)
        peer.handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
}

// The operator's click in the middle of a window.
void clickInto (juce::Component& window)
{
    const auto at = window.getLocalBounds().getCentre().toFloat();
    for (auto buttons : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

bool typeIntoFocusedWindow (const juce::String& keys, bool thenReturn)
{
    juce::ComponentPeer* focused = nullptr;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (juce::ComponentPeer::getPeer (i)->isFocused())
            focused = juce::ComponentPeer::getPeer (i);
    if (focused == nullptr)
        return false;
    typeInto (*focused, keys, thenReturn);
    CommandLineFixture::dispatchKeys();
    return true;
}

// The windows the keyboard came to while it lives; each activation goes on to the command
// line, which takes back the keys from a window its line opened.
struct ActivationWatch
{
    ActivationWatch() : passOn (snapWindowActivated)
    {
        snapWindowActivated = [this] (SnapWindow& window, bool chosen)
        {
            activated.add (&window);
            if (passOn)
                passOn (window, chosen);
        };
    }
    ~ActivationWatch() { snapWindowActivated = passOn; }

    // The window was activated, and the keyboard is back in the command line's entry since.
    bool keysCameBackFrom (juce::Component& window, juce::Component& entry) const
    {
        return activated.contains (&window) && entry.getPeer() != nullptr && entry.getPeer()->isFocused()
               && entry.hasKeyboardFocus (false);
    }

    juce::Array<juce::Component*> activated;
    std::function<void (SnapWindow&, bool)> passOn;
};
} // namespace

TEST_F (CommandExecutor, escapeInAToolWindowSendsWhatIsTypedNextToTheCommandLine)
{
    ASSERT_TRUE (focusEntry());
    const ActivationWatch activations;
    ASSERT_TRUE (typeIntoFocusedWindow ("1 @ 50", true));
    auto* programmer = getProgrammerWindow();
    ASSERT_NE (programmer, nullptr);
    // The keys stayed on the command line; now the operator clicks into the programmer.
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return activations.keysCameBackFrom (*programmer, entry()); }, 30000));
    clickInto (*programmer);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return programmer->getPeer()->isFocused(); }));

    ASSERT_TRUE (typeIntoFocusedWindow ("\x1b", false)) << "escape, mapped to the command line in a new show";
    JuceTestEnvironment::runUntil ([&] { return entry().hasKeyboardFocus (false); }, 2000);
    ASSERT_TRUE (typeIntoFocusedWindow ("6 @ .5", true));
    EXPECT_EQ (levels(), (std::vector<int> { 127, 0, 0, 0, 0, 127, 0, 0, 0, 0 }));
}

// At machine speed the operator types the next line while the window that a line opened
// is being activated: the keys right behind the activation belong to the command line.
TEST_F (CommandExecutor, keysRightBehindTheActivationOfAWindowTheLineOpenedReachTheCommandLine)
{
    ASSERT_TRUE (focusEntry());
    // Without a window manager the line itself activates the programmer it opens.
    ASSERT_TRUE (typeIntoFocusedWindow ("1 @ 50", true));
    ASSERT_NE (getProgrammerWindow(), nullptr);
    ASSERT_TRUE (typeIntoFocusedWindow ("6 @ .5", true)); // at once, the message loop never turned between
    EXPECT_EQ (levels(), (std::vector<int> { 127, 0, 0, 0, 0, 127, 0, 0, 0, 0 }));
    EXPECT_TRUE (entry().hasKeyboardFocus (false));
}

// Keys wait in the event handler's queue for its next dispatch; a window that takes the
// keyboard meanwhile must not take the keys already typed into the command line.
TEST_F (CommandExecutor, keysTypedIntoTheCommandLineArriveAfterAnotherWindowTookTheKeyboard)
{
    ASSERT_TRUE (openProgrammerForCommand()); // the operator's own window: the command line does not watch it
    auto* programmer = getProgrammerWindow();
    ASSERT_TRUE (focusEntry());

    typeInto (*window().getPeer(), "6 @ .5", true);
    programmer->toFront (true);
    ASSERT_TRUE (programmer->getPeer()->isFocused());
    dispatchKeys();
    EXPECT_EQ (levels(), (std::vector<int> { 0, 0, 0, 0, 0, 127, 0, 0, 0, 0 }));

    // What is typed into the programmer now is not the command line's.
    ASSERT_TRUE (typeIntoFocusedWindow ("7", false));
    EXPECT_EQ (entry().getText(), "");
}

TEST_F (CommandExecutor, aLineThatOpensTheProgrammerLeavesTheKeysOnTheCommandLine)
{
    ASSERT_TRUE (focusEntry());
    ASSERT_EQ (getProgrammerWindow(), nullptr);
    const ActivationWatch activations;
    ASSERT_TRUE (typeIntoFocusedWindow ("1 @ 50", true));
    auto* programmer = getProgrammerWindow();
    ASSERT_NE (programmer, nullptr);

    // The new window is activated while the line runs or, on a busy machine, after it; the
    // operator types the next line as soon as it was.
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return activations.keysCameBackFrom (*programmer, entry()); }, 30000));
    ASSERT_TRUE (typeIntoFocusedWindow ("6 @ .5", true));
    EXPECT_EQ (levels(), (std::vector<int> { 127, 0, 0, 0, 0, 127, 0, 0, 0, 0 }));
    EXPECT_TRUE (programmer->isShowing());
    EXPECT_EQ (panel().getHintLabel().getText(), "Waiting for input...");
}

// The operator's lines typed one after another into the command line. Each changes a window
// (opens it, shows a tab in it, fills its table, rebuilds its tree); the keys stay on the
// command line, so the next line arrives whole. A window the line opened comes up first.
TEST_F (CommandEffects, everyLineThatChangesAWindowLeavesTheKeysForTheNextLine)
{
    registerCuelistWindow();
    ASSERT_TRUE (focusEntry());
    const ActivationWatch activations;
    auto lookRows = [this] { return rows ("SELECT count(*) FROM Looks WHERE Number=40 AND IsPalette=0 AND IsTemp=0"); };
    struct Step
    {
        const char* line;
        std::function<bool()> done;
    };
    const Step steps[] = {
        { "7/8 @ FULL", [&] { return levels()[6] == 255 && levels()[7] == 255; } }, // opens the programmer
        { "fx \"Wash\" 40", [&] { return effectRows() == 1; } },                  // shows the effect's parameters
        { "record cue 40", [&] { return lookRows() == 1; } },
        { "add cue 40", [&] { return getCuelistWindow() != nullptr; } }, // opens the cue list editor
        { "add cue 40", [&] { return getCuelistWindow()->getComponent().getNumRows() == 1; } },
        { "record cuelist 6", [&] { return rows ("SELECT count(*) FROM Cuelists WHERE Number=6") == 1; } },
        { "g 1", [&] { return browserSelection() == std::vector<int> ({ 2, 4 }); } },
        { "record group 9", [&] { return rows ("SELECT count(*) FROM Groups WHERE Number=9") == 1; } },
        { "1/3 @ 50", [&] { return levels()[0] == 127; } },
    };
    for (auto& step : steps)
    {
        SCOPED_TRACE (step.line);
        const auto windowsBefore = snapWindows;
        ASSERT_TRUE (typeIntoFocusedWindow (step.line, true));
        ASSERT_TRUE (step.done());
        for (auto* w : snapWindows)
            if (! windowsBefore.contains (w))
                ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return activations.keysCameBackFrom (*w, entry()); }, 30000));
        EXPECT_TRUE (entry().hasKeyboardFocus (false));
    }
    EXPECT_EQ (entry().getHistory().size(), std::size (steps));
}

namespace
{
// The windows that may not be open together, as the command line meets them: the
// real patch window, programmer, cue list editor and show control.
struct CommandWindowRules : CommandExecutor
{
    CommandWindowRules()
    {
        registerPatchWindow();
        registerCuelistWindow();
        registerShowControlWindow();
    }

    // A click runs the button's handler from the message loop: waits until it flipped the button or asked.
    void click (ToolWindowKind kind)
    {
        auto& button = window().getButton (kind);
        const bool wasOn = button.getToggleState();
        const auto boxes = dialogs->count();
        button.triggerClick();
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return button.getToggleState() != wasOn || dialogs->count() > boxes; }));
    }
    bool on (ToolWindowKind kind) { return window().getButton (kind).getToggleState(); }

    // What a refused line must leave as it was: the rows it could write and the patch the engine plays.
    std::vector<int> showRows()
    {
        std::vector<int> counts;
        for (auto* table : { "PatchedFixtures", "Looks", "Tweaks", "AttributeValues", "Effects", "Cuelists", "Cues" })
            counts.push_back (rows ("SELECT count(*) FROM " + juce::String (table)));
        return counts;
    }

    int deviceRows (int device) { return rows ("SELECT count(*) FROM PatchedFixtures WHERE DeviceNumber=" + juce::String (device)); }
    static AttributeCategory categoryOf (int channel) { return DmxEngine::getInstance()->getCategory (channel); }

    // Selects the patch window's row of one device and deletes it, answering "Yes".
    void deleteInPatchWindow (int device)
    {
        auto& table = dynamic_cast<PatchWindow*> (patchWindow)->getPatchedFixtures();
        int row = 0;
        while (row < table.getNumRows() && table.getCellText (row, PatchedFixturesTbl::deviceNumberColumn) != juce::String (device))
            ++row;
        ASSERT_LT (row, table.getNumRows());
        table.getTable().selectRow (row);
        const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &table, &table,
                                      juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
        table.cellClicked (row, PatchedFixturesTbl::deviceNumberColumn, click);
        dialogs->answer (1);
        table.getDeleteButton().triggerClick();
    }
};
} // namespace

// PATCH opens the patch window only where its button would: beside the programmer, the
// cue list editor or show control it shows the button's box and changes nothing.
TEST_F (CommandWindowRules, patchBesideTheProgrammerCuelistOrShowControlIsRefusedWithTheButtonsBox)
{
    const std::pair<ToolWindowKind, std::function<void()>> opened[] = {
        { ToolWindowKind::programmer, [this] { EXPECT_TRUE (enter ("3 @ 50")); } },
        { ToolWindowKind::cuelist, [this] { click (ToolWindowKind::cuelist); } },
        { ToolWindowKind::showControl, [this] { click (ToolWindowKind::showControl); } },
    };
    for (auto& [kind, open] : opened)
    {
        SCOPED_TRACE ((int) kind);
        open();
        ASSERT_NE (getToolWindow (kind), nullptr);
        const auto rowsBefore = showRows();
        const auto levelsBefore = levels();
        dialogs->clear();
        const auto before = console();

        EXPECT_FALSE (enter ("patch 20 @ 2:1"));
        ASSERT_EQ (titles(), juce::StringArray ({ "Close windows first!" }));
        EXPECT_EQ (dialogs->boxes()[0].text, "Please close programmer, cuelist editor & show control windows before opening the patch window.");
        EXPECT_EQ (linesSince (before), "") << "the box says it; the line is not echoed";
        EXPECT_EQ (patchWindow, nullptr);
        EXPECT_FALSE (on (ToolWindowKind::patch));
        EXPECT_EQ (showRows(), rowsBefore);
        EXPECT_EQ (deviceRows (20), 0);
        EXPECT_EQ (categoryOf (512), AttributeCategory::none) << "2:1 stays unpatched in the engine";
        EXPECT_EQ (levels(), levelsBefore);
        EXPECT_NE (getToolWindow (kind), nullptr);

        // Closed again (the programmer's typed level discarded), for the next window.
        dialogs->clear();
        if (kind == ToolWindowKind::programmer)
            dialogs->answer (3);
        click (kind);
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return getToolWindow (kind) == nullptr && ! isToolWindowClosing (kind); }));
    }
}

// The operator's sequence: a level, then PATCH and a delete in the patch window. The
// refused PATCH leaves the level as it was; closing the programmer first lets the
// patch go ahead, and the deleted device's channel comes back dark for the new dimmer.
TEST_F (CommandWindowRules, closingTheProgrammerFirstLetsThePatchGoAheadAndLeavesNothingLit)
{
    EXPECT_TRUE (enter ("3 @ 50"));
    EXPECT_EQ (levels()[2], 127);
    EXPECT_FALSE (enter ("patch 20 @ 2:1"));
    EXPECT_EQ (patchWindow, nullptr);
    EXPECT_EQ (levels()[2], 127);

    dialogs->clear();
    dialogs->answer (3); // "Discard"
    click (ToolWindowKind::programmer);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([] { return ! isToolWindowClosing (ToolWindowKind::programmer); }));
    ASSERT_EQ (getProgrammerWindow(), nullptr);
    EXPECT_EQ (levels()[2], 0);

    EXPECT_TRUE (enter ("patch 20 @ 2:1"));
    ASSERT_NE (patchWindow, nullptr);
    EXPECT_TRUE (on (ToolWindowKind::patch));
    EXPECT_EQ (deviceRows (20), 1);
    EXPECT_EQ (categoryOf (512), AttributeCategory::dimmer);

    deleteInPatchWindow (3);
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return deviceRows (3) == 0; }));
    EXPECT_TRUE (enter ("patch 21 @ 1:3"));
    EXPECT_EQ (deviceRows (21), 1);
    EXPECT_EQ (levels(), std::vector<int> ({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 })) << "the new dimmer on 1:3 is dark";
    EXPECT_EQ (rows ("SELECT count(*) FROM Tweaks"), 0);
}

// A level, FX or ADD CUE line opens its window only where the window's button would:
// beside the patch window it shows the button's box and changes nothing.
TEST_F (CommandWindowRules, levelFxAndAddCueBesideThePatchWindowAreRefusedWithTheButtonsBox)
{
    click (ToolWindowKind::patch);
    ASSERT_NE (patchWindow, nullptr);

    struct Case { const char* line; ToolWindowKind window; const char* text; };
    const Case cases[] = {
        { "3 @ 50", ToolWindowKind::programmer, "Please close the patch window before opening the programmer." },
        { "2/3 @ +10", ToolWindowKind::programmer, "Please close the patch window before opening the programmer." },
        { "fx \"Wash\" 40", ToolWindowKind::programmer, "Please close the patch window before opening the programmer." },
        { "add cue 5", ToolWindowKind::cuelist, "Please close the patch window before opening the cuelist editor." },
    };
    enter ("2/3"); // the FX line acts on the browser's selection
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        const auto rowsBefore = showRows();
        dialogs->clear();
        const auto before = console();

        EXPECT_FALSE (enter (c.line));
        ASSERT_EQ (titles(), juce::StringArray ({ "Close patch window first!" }));
        EXPECT_EQ (dialogs->boxes()[0].text, c.text);
        EXPECT_EQ (linesSince (before), "");
        EXPECT_EQ (getToolWindow (c.window), nullptr);
        EXPECT_FALSE (on (c.window));
        EXPECT_EQ (showRows(), rowsBefore);
        EXPECT_EQ (levels(), std::vector<int> (10, 0));
        EXPECT_NE (patchWindow, nullptr);
    }
}

namespace
{
// Every window a command can open, registered as the program registers them.
struct CommandsWithoutAShow : CommandLineFixture
{
    CommandsWithoutAShow()
    {
        registerDevicesWindow();
        registerProgrammerWindow();
        registerCuelistWindow();
        registerPatchWindow();
    }
};
} // namespace

// File > Close show, then typed commands that need a show: each says so once, in the words of
// the main window's buttons, and opens no window; nothing is asked of the closed show file.
TEST_F (CommandsWithoutAShow, eachSaysSoOnceAndOpensNoWindow)
{
    ASSERT_TRUE (window().closeShowCommand());
    ASSERT_FALSE (HalvixDatabase::getInstance()->isOpen());
    ASSERT_TRUE (focusEntry());
    const int windows = juce::Desktop::getInstance().getNumComponents();
    // Park, unpark and highlight need no show; every other command does.
    for (const char* line : { "1 @ 50", "patch 40 @ 2:1", "add cue 1", "fx \"Wash\" 40", "record cue 5", "group 1 @ 50" })
    {
        SCOPED_TRACE (line);
        dialogs->clear();
        const auto before = console();
        type (line);
        press (juce::KeyPress::returnKey);
        JuceTestEnvironment::runFor (20);

        EXPECT_EQ (titles(), juce::StringArray { "No show found!" });
        EXPECT_EQ (devicesWindow, nullptr);
        EXPECT_EQ (programmerWindow, nullptr);
        EXPECT_EQ (cuelistWindow, nullptr);
        EXPECT_EQ (patchWindow, nullptr);
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windows);
        EXPECT_EQ (linesSince (before), "") << "said by the box alone";
        EXPECT_FALSE (console().substring (before.length()).contains ("not open"));
    }
}
