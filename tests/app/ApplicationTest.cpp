/*
 * Drives the application object through quits, a second launch, commands and menus, with a
 * recording main window and mostly scripted answers to its dialogs. A quit asks only while a show
 * is open and the engine has layers; once it goes ahead it closes the show, deletes the main
 * window and saves the settings. The main window, the tool windows, the command manager and the
 * shell services live outside the application object, so the tests set them up first and clear
 * what a quit leaves.
 */
#include "app/Application.h"
#include "app/AppSettings.h"
#include "app/HtmlHelpWindow.h"
#include "app/ShellServices.h"
#include "app/ShellWindow.h"
#include "app/ToolWindows.h"
#include "app/WindowedDialogService.h"
#include "core/ModalLoops.h"
#include "support/BoxOperator.h"
#include "support/WindowTestEnvironment.h"
#include "support/ScriptedDialogService.h"

#include <gtest/gtest.h>
#include <utility>

namespace
{
// Logs calls instead of acting on them. The log is held by reference and written even in the
// destructor, so it must outlive the window.
struct RecordingMainWindow final : ShellWindow
{
    explicit RecordingMainWindow (StringArray& log) : ShellWindow (0, "Lumetra"), calls (log) {}
    ~RecordingMainWindow() override { calls.add ("deleted"); }
    bool openShow (const File& f) override { calls.add ("open " + f.getFullPathName()); return true; }
    void closeShow() override { calls.add ("closeShow"); }
    StringArray& calls;
};

// Starts each test with a window, an open show and running layers, so a plain quit raises the
// question.
struct QuitFixture : ::testing::Test
{
    WindowTestEnvironment env;
    ScopedScriptedDialogs dialogs;
    LumetraApp app;
    StringArray calls;

    QuitFixture()
    {
        // The quit deletes this window and sets the pointer to null; the destructor deletes it
        // only if no quit did.
        mainWindow = new RecordingMainWindow (calls);
        getShellServices().isShowOpen = [this] { return showOpen; };
        getShellServices().engineHasLayers = [this] { return layers; };
    }
    ~QuitFixture() override
    {
        delete mainWindow;
        mainWindow = nullptr;
        // The hooks capture this fixture, so they must be gone before it is.
        getShellServices() = {};
        takeAppSettings().reset();
    }

    bool showOpen = true, layers = true;
};
} // namespace

TEST_F (QuitFixture, answeringNoKeepsEverything)
{
    // Answers are button numbers: 1 is "Yes", 2 is "No", and 0 means the box was dismissed without
    // a choice.
    dialogs->answer (2);
    app.systemRequestedQuit();
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Really close Lumetra?");
    EXPECT_EQ (dialogs->boxes()[0].text, "Do you really want to close Lumetra? This will stop all active cues & cuelists!");
    EXPECT_NE (mainWindow, nullptr);
    EXPECT_TRUE (calls.isEmpty());
}

// What a quit left undone for a program that ends runs once the operator keeps the program.
TEST_F (QuitFixture, whatAQuitLeftUndoneRunsOnlyWhenTheQuitIsRefused)
{
    int ran = 0;
    afterRefusedQuit ([&] { ++ran; });
    dialogs->answer (2);
    app.systemRequestedQuit();
    EXPECT_EQ (ran, 1);
    EXPECT_NE (mainWindow, nullptr);

    // This one waits through an accepted quit, so the count must stay at 1 and not rise to 2.
    afterRefusedQuit ([&] { ++ran; });
    dialogs->answer (1);
    app.systemRequestedQuit();
    EXPECT_EQ (mainWindow, nullptr);
    quitDecided (true); // nothing waits any more
    EXPECT_EQ (ran, 1);
}

// A quit question that another quit dismissed (SIGTERM at a log-out, a second close) is no
// refusal: what waits for a refused quit does not run, and that other quit ends the program.
struct AnotherQuit
{
    const char* what;
    void (LumetraApp::*quit)();
    // Boxes shown in all: SIGTERM asks nothing itself, which leaves the first question alone; a
    // second close adds its own.
    size_t questions;
    // GoogleTest finds this by its name and prints the label instead of the raw bytes of the
    // struct.
    friend void PrintTo (const AnotherQuit& q, std::ostream* os) { *os << q.what; }
};

struct QuitDuringTheQuestion : QuitFixture, ::testing::WithParamInterface<AnotherQuit>
{
};

TEST_P (QuitDuringTheQuestion, isNoRefusal)
{
    dialogs->answer (0); // the box the other quit dismissed
    dialogs->answer (1); // "Yes" to a second close's own question
    int ran = 0;
    afterRefusedQuit ([&ran] { ++ran; });
    // The second close shows a box too, which would call whileShown again; the flag sends the
    // other quit once and stops the recursion.
    bool sent = false;
    dialogs->whileShown = [this, &sent] {
        if (! std::exchange (sent, true))
            (app.*GetParam().quit)();
    };
    app.systemRequestedQuit();
    EXPECT_EQ (ran, 0);
    // The other quit may finish only from the message loop, so the count is checked before and
    // after waiting for it.
    EXPECT_TRUE (env.runUntil ([] { return mainWindow == nullptr; }));
    EXPECT_EQ (ran, 0);
    EXPECT_EQ (dialogs->count(), GetParam().questions);
}

// The labels become part of the test names, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (AnotherQuit, QuitDuringTheQuestion,
                          ::testing::Values (AnotherQuit { "SIGTERM", &LumetraApp::quitWithoutAsking, 1 },
                                             AnotherQuit { "aSecondClose", &LumetraApp::systemRequestedQuit, 2 }),
                          [] (const auto& info) { return std::string (info.param.what); });

// A question of the quit that waits behind a notice the quit's questions raised (a window that
// saved its work and told a failure to store on the way) is asked once the notice is closed, in
// the program's own boxes, and the quit goes on or stops by the operator's answer.
TEST_F (QuitFixture, aQuestionOfTheQuitThatWaitsBehindANoticeIsAskedAndDecides)
{
    struct ToolWindow final : SnapWindow
    {
        using SnapWindow::SnapWindow;
    };
    ToolWindowMaker tells, asks;
    // Raises the notice and lets the window close, so the quit goes on to the cuelist's question
    // while the notice is still up.
    tells.mayClose = [] (SnapWindow*) {
        getDialogService().showNotice ("Not stored", "The programmer's working copy was not stored: the disk is full", nullptr);
        return true;
    };
    // Either button lets the window close; 0, the box dismissed with Escape, refuses and so stops
    // the quit.
    asks.mayClose = [] (SnapWindow*) {
        return getDialogService().askChoice (DialogService::Icon::none, "Save cuelist",
                                             "Do you want to save changes made to this cuelist?", { "Yes", "No" }) != 0;
    };
    setToolWindowMaker (ToolWindowKind::programmer, tells);
    setToolWindowMaker (ToolWindowKind::cuelist, asks);
    // Replaces the scripted answers with real boxes, because the order in which they open is what
    // this test is about.
    setDialogService (createWindowedDialogService());

    // The quit that goes ahead ends the message loop: it comes last.
    const struct { const char* answer; bool quits; } cases[] = { { "Escape", false }, { "No", true } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        // After the Escape case the window is still there and serves the next case; only a case
        // that quit needs a new one.
        if (mainWindow == nullptr)
            mainWindow = new RecordingMainWindow (calls);
        calls.clear();
        ToolWindow programmer (3, "Programmer"), cuelist (4, "Cue List");
        programmerWindow = &programmer;
        cuelistWindow = &cuelist;

        BoxOperator::Step answer { "Save cuelist" };
        if (String (c.answer) == "Escape")
            answer.keyCode = KeyPress::escapeKey;
        else
            answer.button = c.answer;
        BoxOperator boxes ({ { "Really close Lumetra?", KeyPress::returnKey, {}, "Yes" }, { "Not stored", KeyPress::returnKey, {}, "OK" },
                             answer });
        app.systemRequestedQuit();
        // Both windows are on the stack, so the pointers must be cleared before this pass ends and
        // destroys them.
        programmerWindow = cuelistWindow = nullptr;

        EXPECT_TRUE (boxes.done());
        // The order shows the waiting: the save question is seen only after the notice has been
        // answered.
        EXPECT_EQ (boxes.seen.joinIntoString (" | "), "Really close Lumetra? | Not stored | Save cuelist");
        EXPECT_EQ (mainWindow == nullptr, c.quits);
        EXPECT_EQ (calls, c.quits ? StringArray ({ "closeShow", "deleted" }) : StringArray());
        EXPECT_EQ (isQuitPending(), c.quits);
        quitDecided (true); // the next case starts without a quit pending
    }
    // Boxes still modal and the two makers would otherwise last beyond this test.
    ModalComponentManager::getInstance()->cancelAllModalComponents();
    setToolWindowMaker (ToolWindowKind::programmer, {});
    setToolWindowMaker (ToolWindowKind::cuelist, {});
}

TEST_F (QuitFixture, answeringYesClosesTheShowDeletesTheWindowAndSavesTheSettings)
{
    setAppSetting ("lastShow", "/shows/Gala.lsf");
    dialogs->answer (1);
    app.systemRequestedQuit();
    EXPECT_EQ (calls, StringArray ({ "closeShow", "deleted" }));
    EXPECT_EQ (mainWindow, nullptr);
    // Reads the file itself, as getAppSetting could answer from memory and hide that the quit had
    // not saved.
    auto file = getAppDataFolder().getChildFile ("Lumetra.settings");
    EXPECT_TRUE (file.loadFileAsString().contains ("/shows/Gala.lsf"));
}

// Help windows belong to nobody: ones left open at the quit were never deleted.
TEST_F (QuitFixture, theQuitDeletesTheHelpWindowsStillOpen)
{
    auto countHelpWindows = [] {
        int n = 0;
        // The list holds other kinds of window too, so the cast picks out the help windows.
        for (auto* w : snapWindows)
            n += dynamic_cast<HtmlHelpWindow*> (w) != nullptr ? 1 : 0;
        return n;
    };
    new HtmlHelpWindow (nullptr, "CliHelp.html", 600, 350, "Help");
    new HtmlHelpWindow (nullptr, "LibraryHelp.html", 600, 350, "Help");
    ASSERT_EQ (countHelpWindows(), 2);

    dialogs->answer (1);
    app.systemRequestedQuit();
    EXPECT_EQ (mainWindow, nullptr);
    EXPECT_EQ (countHelpWindows(), 0);
    HtmlHelpWindow::deleteOpenWindows(); // whatever the old code left
}

TEST_F (QuitFixture, noQuestionWithoutLayersOrWithoutAShow)
{
    // The question needs both conditions; these are the three combinations that lack one, and each
    // quits at once.
    const struct { bool showOpen, layers; } cases[] = { { true, false }, { false, true }, { false, false } };
    for (auto& c : cases)
    {
        showOpen = c.showOpen;
        layers = c.layers;
        // Each case deletes the window, so every case after the first needs a new one.
        if (mainWindow == nullptr)
            mainWindow = new RecordingMainWindow (calls);
        app.systemRequestedQuit();
        EXPECT_EQ (dialogs->count(), 0u);
        EXPECT_EQ (mainWindow, nullptr);
    }
}

TEST_F (QuitFixture, secondLaunchOpensItsShowAndUnknownCommandsAreHandled)
{
    // The command line arrives in quotes, and the path must reach openShow without them.
    app.anotherInstanceStarted ("\"/shows/My Show.lsf\"");
    EXPECT_EQ (calls, StringArray ({ "open /shows/My Show.lsf" }));

    int forwarded = 0;
    getShellServices().runCommand = [&] (int id) { forwarded = id; };
    EXPECT_TRUE (app.perform (ApplicationCommandTarget::InvocationInfo (0x2002)));
    EXPECT_EQ (forwarded, 0x2002);
    // In JUCE a false result would pass the command on to the next target; true ends the search
    // even for an unknown id.
    EXPECT_TRUE (app.perform (ApplicationCommandTarget::InvocationInfo (0x7777)));
}

TEST_F (QuitFixture, menusAndVersionLine)
{
    EXPECT_EQ (getVersionLine(), "Lumetra | build 1.9.4");
    EXPECT_EQ (app.getMenuBarNames(), StringArray ({ "File", "Help" }));

    // Must come before the menu is built: JUCE adds a command item only for a command that is
    // registered.
    commandManager->registerAllCommandsForTarget (&app);
    const auto fileMenu = app.getMenuForIndex (0, "File");
    int items = 0, subMenus = 0;
    // The iterator counts separators but does not go into submenus, so recent shows cannot change
    // the total.
    for (PopupMenu::MenuItemIterator it (fileMenu); it.next();)
    {
        ++items;
        if (it.getItem().subMenu != nullptr)
        {
            ++subMenus;
            EXPECT_EQ (it.getItem().text, "Open recent show");
        }
    }
    EXPECT_EQ (items, 11); // seven commands, the submenu and three separators
    EXPECT_EQ (subMenus, 1);

    ApplicationCommandInfo reset (0x200A);
    app.getCommandInfo (0x200A, reset);
    ASSERT_EQ (reset.defaultKeypresses.size(), 1);
    EXPECT_EQ (reset.defaultKeypresses[0], KeyPress ('r', ModifierKeys::commandModifier | ModifierKeys::shiftModifier, 0));
}

TEST_F (QuitFixture, exitFromTheFileMenuQuitsInOrder)
{
    // Without layers no question comes up, so the whole quit has run by the time perform returns.
    layers = false;
    EXPECT_TRUE (app.perform (ApplicationCommandTarget::InvocationInfo (exitCommand)));
    EXPECT_EQ (calls, StringArray ({ "closeShow", "deleted" }));
    EXPECT_EQ (mainWindow, nullptr);
}

TEST_F (QuitFixture, aQuitDuringAModalBoxWaitsUntilTheBoxsCallerHasReturned)
{
    layers = false;
    Component box;
    box.setSize (100, 100);
    box.addToDesktop (0);
    // Makes the box modal without a nested loop, standing in for a caller that still waits for its
    // result.
    box.enterModalState (false);

    app.systemRequestedQuit();
    EXPECT_TRUE (calls.isEmpty()); // the window still exists for the box's caller
    EXPECT_NE (mainWindow, nullptr);
    EXPECT_FALSE (box.isCurrentlyModal());

    // The quit ends the modal state at once but leaves the rest to the message loop, which has to
    // run until both calls are logged.
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return calls.size() == 2; }));
    EXPECT_EQ (calls, StringArray ({ "closeShow", "deleted" }));
    EXPECT_EQ (mainWindow, nullptr);
}

TEST (ApplicationLifetime, theMenuBarModelStopsWatchingTheCommandsBeforeTheyGo)
{
    // Under the address sanitizer a model still listening to the deleted manager fails this test.
    WindowTestEnvironment env;
    // Held by pointer so that the test can destroy the application while the environment still
    // exists.
    auto app = std::make_unique<LumetraApp>();
    // Registers the application, as menu bar model, as a listener of the manager. Its destructor
    // has to undo this before the manager is deleted.
    app->setApplicationCommandManagerToWatch (commandManager);
    commandManager->registerAllCommandsForTarget (app.get());
    app.reset();
    EXPECT_EQ (commandManager, nullptr);
}
