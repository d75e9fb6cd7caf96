// The main window's buttons, window rules, registry, drops, layout, console,
// window and help commands, and its tear-down of the services.
#include "app/MainWindowFixture.h"
#include "app/AppMenus.h"
#include "app/Languages.h"
#include "engine/DmxEngine.h"
#include "engine/scripting/PythonEngine.h"
#include "database/ThingModel.h"
#include "support/RecordingOpener.h"
#include "support/WindowDrag.h"
#include "fixtures/FixtureProxyFactory.h"
#include "triggers/HalvixEventHandler.h"
#include "events/RemoteActionTargets.h"

#include <thread>

namespace
{
// A tool window of one kind that reports its destruction as the real ones do.
class TestToolWindow final : public SnapWindow
{
public:
    // The window shows itself as soon as it is made, as no maker in these tests does that for it.
    // The snap kind goes to the base class, and the tool kind stays here for the destructor to
    // report.
    TestToolWindow (ToolWindowKind k, int snapKind) : SnapWindow (snapKind, "Tool"), kind (k) { setVisible (true); }
    ~TestToolWindow() override
    {
        // The main window may already be gone when a tool window dies, so it is asked for at this
        // moment and may be null. The report carries both the kind and this pointer. The tests
        // rely on it to find the window's slot empty and its button off afterwards.
        if (auto* w = getMainWindow())
            w->toolWindowClosed (kind, this);
    }
    // The object is gone when this returns, so a caller may look at the global slot afterwards but
    // no longer at the window.
    void closeButtonPressed() override { delete this; }
    const ToolWindowKind kind;
};

struct Buttons : MainWindowFixture
{
    Buttons()
    {
        // The snap kind is the enum value plus one, which leaves 0 to the main window: the size
        // tests below ask for its minimum with getMinimumSize (0).
        const ToolWindowKind seven[] = { ToolWindowKind::library, ToolWindowKind::devices, ToolWindowKind::programmer,
                                         ToolWindowKind::cuelist, ToolWindowKind::showControl, ToolWindowKind::dmxOutput,
                                         ToolWindowKind::patch };
        // Only the programmer holds work that a close must ask about here.
        for (auto kind : seven)
            setToolWindowMaker (kind, { [kind] (int) -> SnapWindow* { return new TestToolWindow (kind, 1 + (int) kind); },
                                        kind == ToolWindowKind::programmer
                                            ? std::function<bool (SnapWindow*)> ([this] (SnapWindow*) { return programmerMayClose; })
                                            : nullptr,
                                        {} });
        // The file is only created here. The makers are registered before the window exists, so no
        // click can meet a kind without one.
        show = newShowFile ("Show.lsf");
        createWindow();
    }

    // triggerClick only posts the click, so the message loop has to run before a test can look at
    // the button, the slot or the boxes.
    void click (ToolWindowKind kind) { window().getButton (kind).triggerClick(); runUntilIdle(); }
    // A fixed run of the message loop: it does not check that nothing is left to do. What may take
    // longer is waited for with runUntil instead.
    static void runUntilIdle() { JuceTestEnvironment::runFor (20); }
    bool on (ToolWindowKind kind) { return window().getButton (kind).getToggleState(); }

    juce::File show;
    // The programmer's close check reads this through the fixture at each close, so a test can
    // change the answer while the window is open.
    bool programmerMayClose = true;
};
} // namespace

TEST_F (Buttons, withoutAShowEveryButtonSaysSoAndStaysOff)
{
    for (int k = 0; k < 7; ++k)
    {
        click ((ToolWindowKind) k);
        EXPECT_FALSE (on ((ToolWindowKind) k));
    }
    // One box for each of the seven clicks: the refusals are neither merged nor dropped.
    ASSERT_EQ (dialogs->count(), 7u);
    EXPECT_EQ (dialogs->boxes()[0].title, "No show found!");
    EXPECT_EQ (dialogs->boxes()[0].text, "Open or create a show first (from the File menu), or drag a show file onto the main window.");
    EXPECT_EQ (libraryWindow, nullptr);
}

TEST_F (Buttons, aLanguageChosenFromTheMenuRenamesTheButtonsAtOnce)
{
    // The menu numbers the languages by their place in this list, so the place is looked up by
    // file name. With Deutsch at index 2, the item chosen below is firstLanguageFileItem + 2.
    const auto files = findLanguageFiles();
    int german = -1;
    for (int i = 0; i < files.size(); ++i)
        if (files[i].getFileNameWithoutExtension() == "Deutsch")
            german = i;
    // Going on with -1 would choose the item just before the first language file.
    ASSERT_GE (german, 0);

    // No message loop runs between the choice and the check: the button has to carry its new text
    // when the call returns.
    app.menuItemSelected (firstLanguageFileItem + german, 0);
    EXPECT_EQ (window().getButton (ToolWindowKind::library).getButtonText(), "Bibliothek");
    app.menuItemSelected (englishLanguageItem, 0);
    EXPECT_EQ (window().getButton (ToolWindowKind::library).getButtonText(), "Library");
}

TEST_F (Buttons, aShowOpensLibraryAndDeviceBrowserAndThePatchWindowWithItsHint)
{
    // The new show has no patched device, which is why the patch window and its hint come up
    // beside the library and the device browser.
    ASSERT_TRUE (window().openShow (show));
    EXPECT_NE (libraryWindow, nullptr);
    EXPECT_NE (devicesWindow, nullptr);
    EXPECT_NE (patchWindow, nullptr);
    EXPECT_TRUE (on (ToolWindowKind::library) && on (ToolWindowKind::devices) && on (ToolWindowKind::patch));
    EXPECT_TRUE (hasBox ("Hint - patch some fixtures first!"));

    // Closing the show deletes every tool window, and each turns its button off.
    window().closeShow();
    EXPECT_EQ (libraryWindow, nullptr);
    EXPECT_EQ (patchWindow, nullptr);
    EXPECT_FALSE (on (ToolWindowKind::library) || on (ToolWindowKind::devices) || on (ToolWindowKind::patch));
}

TEST_F (Buttons, thePatchWindowIsNeverOpenWithProgrammerCuelistOrShowControl)
{
    ASSERT_TRUE (window().openShow (show));
    click (ToolWindowKind::patch); // closes the patch window opened for the empty patch
    ASSERT_EQ (patchWindow, nullptr);
    // The hint from opening the show is dropped here, so that the list of titles below holds the
    // refusal alone.
    dialogs->clear();

    click (ToolWindowKind::cuelist);
    ASSERT_NE (cuelistWindow, nullptr);
    click (ToolWindowKind::patch);
    EXPECT_EQ (patchWindow, nullptr);
    // The click itself has already flipped the button on, so a refusal must also turn it back off,
    // or the button would claim a window that does not exist.
    EXPECT_FALSE (on (ToolWindowKind::patch));
    EXPECT_EQ (titles(), juce::StringArray ({ "Close windows first!" }));

    click (ToolWindowKind::cuelist);
    EXPECT_EQ (cuelistWindow, nullptr);
    // The call works at once, without a run of the message loop, unlike a click.
    window().toggleWindowForAction (7); // remote action: Patch Fixtures
    EXPECT_NE (patchWindow, nullptr);

    dialogs->clear();
    for (auto kind : { ToolWindowKind::programmer, ToolWindowKind::cuelist, ToolWindowKind::showControl })
    {
        click (kind);
        EXPECT_FALSE (on (kind));
    }
    EXPECT_EQ (titles(), juce::StringArray ({ "Close patch window first!", "Close patch window first!", "Close patch window first!" }));
    // Boxes keep the order of the loop above, so index 2 belongs to show control.
    EXPECT_EQ (dialogs->boxes()[2].text, "Please close the patch window before opening show control.");

    window().toggleWindowForAction (7);
    EXPECT_EQ (patchWindow, nullptr);
    window().toggleWindowForAction (42); // not a window toggle
}

TEST_F (Buttons, remoteActionsFlipTheirButtonsAndWindowsClosedOnTheirOwnTurnThemOff)
{
    ASSERT_TRUE (window().openShow (show));
    // Opening the show has made this window the target of the remote actions. The show is then
    // closed and opened again, so the toggles below run on a second opening.
    EXPECT_EQ (RemoteActionTargets::mainWindow, &window());
    window().closeShow();

    // Each action number goes with the address of a global slot, not its value, because the slot
    // changes with every toggle. Action 7 is left out: an open patch window would refuse 5, 6 and
    // 9.
    const std::pair<int, SnapWindow**> actions[] = { { 3, &libraryWindow }, { 4, &devicesWindow }, { 5, &programmerWindow },
                                                     { 6, &cuelistWindow }, { 8, &dmxMonitorWindow }, { 9, &showControlWindow } };
    ASSERT_TRUE (window().openShow (show));
    window().toggleWindowForAction (7); // the patch window goes
    for (auto& [action, slot] : actions)
    {
        SCOPED_TRACE (action);
        // Brings every kind to the same start, closed. The library (3) is open with the show, so
        // it is toggled shut here and opened by the next call. The programmer (5) is still closed
        // and skips this step.
        if (*slot != nullptr)
            window().toggleWindowForAction (action);
        window().toggleWindowForAction (action);
        ASSERT_NE (*slot, nullptr);
        (*slot)->closeButtonPressed(); // the window's own close button
        EXPECT_EQ (*slot, nullptr);
        // This also proves that the close turned the button off. Had it stayed on, the toggle
        // would flip it to off and the slot would remain null.
        window().toggleWindowForAction (action);
        EXPECT_NE (*slot, nullptr);
    }
}

TEST_F (Buttons, theProgrammerStaysWhenItsSaveQuestionIsCancelledAndShowControlAsksWhileLayersPlay)
{
    ASSERT_TRUE (window().openShow (show));
    // Closes the patch window that came with the empty show, as the programmer and show control
    // are refused while it is open.
    click (ToolWindowKind::patch);
    click (ToolWindowKind::programmer);
    ASSERT_NE (programmerWindow, nullptr);
    programmerMayClose = false;
    click (ToolWindowKind::programmer);
    EXPECT_NE (programmerWindow, nullptr);
    // The refused close has to put the button back on, since the click had flipped it off.
    EXPECT_TRUE (on (ToolWindowKind::programmer));

    click (ToolWindowKind::showControl);
    // Set only now that show control is open: closing it asks its question while layers play.
    // Answers are queued before the click that needs them, 2 for No and 1 for Yes.
    getShellServices().engineHasLayers = [] { return true; };
    dialogs->clear();
    dialogs->answer (2);
    click (ToolWindowKind::showControl);
    EXPECT_EQ (titles(), juce::StringArray ({ "Really stop show?" }));
    EXPECT_NE (showControlWindow, nullptr);
    EXPECT_TRUE (on (ToolWindowKind::showControl));
    dialogs->answer (1);
    click (ToolWindowKind::showControl);
    EXPECT_EQ (showControlWindow, nullptr);
}

TEST_F (Buttons, droppedShowsAreTriedFromTheLastNameUntilOneOpens)
{
    const auto b = show;
    // Never created on disk. The drag check goes by the name alone, takes the ending in capitals,
    // and needs only one fitting name among those dragged.
    const auto c = folder.file ("C.LSF");
    EXPECT_TRUE (window().isInterestedInFileDrag ({ "/x/a.txt", c.getFullPathName() }));
    EXPECT_FALSE (window().isInterestedInFileDrag ({ "/x/a.txt" }));

    window().filesDropped ({ folder.file ("a.txt").getFullPathName(), b.getFullPathName(), c.getFullPathName() }, 0, 0);
    // The first box is the failure of C.LSF, last in the list and so tried first. Opening Show.lsf
    // then brings at least one more, the hint for its empty patch.
    ASSERT_GE (dialogs->count(), 2u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Show file not found"); // C.LSF does not exist
    EXPECT_TRUE (dialogs->boxes()[0].text.endsWith (c.getFullPathName()));
    EXPECT_EQ (window().getShowPath(), b.getFullPathName());
}

TEST_F (Buttons, buttonsShareTheContentWidthInTheirFieldOrder)
{
    // Lifts the usual minimum size, which could otherwise keep the window from becoming as narrow
    // as the sums below need.
    window().setResizeLimits (100, 100, 4000, 4000);
    // The content is to be 300 wide, so the width of the window's frame, its own width less that
    // of its content, is added on top.
    window().setBounds (window().getX(), window().getY(), 300 + window().getWidth() - window().getContentComponent()->getWidth(), 400);
    ASSERT_EQ (window().getContentComponent()->getWidth(), 300);
    // Seven buttons with gaps of 10 around them: (300 - 8 * 10) / 7 gives 31, rounded down. Each
    // button starts 41 after the one before, so the second is at 10 + 41 = 51 and the seventh at
    // 10 + 6 * 41 = 256.
    EXPECT_EQ (window().getButton (ToolWindowKind::library).getBounds(), juce::Rectangle<int> (10, 10, 31, 30));
    EXPECT_EQ (window().getButton (ToolWindowKind::patch).getX(), 256);
    EXPECT_EQ (window().getButton (ToolWindowKind::devices).getX(), 51);
    // The console starts where the button row ends, at 10 + 30 = 40, and takes all the height that
    // is left.
    EXPECT_EQ (window().getConsolePanel().getBounds(), juce::Rectangle<int> (0, 40, 300, window().getContentComponent()->getHeight() - 40));
}

TEST_F (Buttons, windowAndHelpCommandsWithAndWithoutAShow)
{
    // Passing false runs the command before the call returns. The result is true even without a
    // show: the command was handled, by a box instead of a window.
    for (auto command : { preferencesCommand, gx2StandaloneCommand })
        EXPECT_TRUE (commandManager->invokeDirectly (command, false));
    EXPECT_EQ (titles(), juce::StringArray ({ "No show found!", "No show found!" }));

    ASSERT_TRUE (window().openShow (show));
    dialogs->clear();
    int preferencesMade = 0;
    SnapWindow* preferences = nullptr;
    // Counts its calls, which tells a window brought to the front from a second one made. It
    // writes to this test's locals by reference, so it must run only while the test does.
    setToolWindowMaker (ToolWindowKind::preferences, { [&] (int) -> SnapWindow* {
                                                          ++preferencesMade;
                                                          return preferences = new TestToolWindow (ToolWindowKind::preferences, 10);
                                                      },
                                                       {}, {} });
    EXPECT_TRUE (window().openPreferencesWindow());
    EXPECT_TRUE (window().openPreferencesWindow()); // brought to the front
    EXPECT_EQ (preferencesMade, 1);
    delete preferences; // closing it tells the main window
    // No maker is registered for this kind, and the call still returns true: the box is its
    // answer.
    EXPECT_TRUE (window().openGx2StandaloneWindow()); // no window yet
    EXPECT_EQ (titles(), juce::StringArray ({ "Not available" }));

    dialogs->clear();
    for (auto command : { checkReleaseCommand, resetWindowLayoutCommand })
        EXPECT_TRUE (commandManager->invokeDirectly (command, false));
    // Both commands put up a box first, in the order they were invoked.
    EXPECT_EQ (titles(), juce::StringArray ({ "Check brastel.example for new releases", "Reset window layout" }));
}

TEST_F (Buttons, theManualCommandHandsTheBuiltManualToTheDesktop)
{
    // The build typesets the manual into the program's folder, where the test programs run too.
    const auto manual = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getSiblingFile ("Documentation/lumetra.pdf");
    ASSERT_TRUE (manual.existsAsFile());
    EXPECT_TRUE (manual.loadFileAsString().startsWith ("%PDF-"));

    // Has to be in place before the command runs, as it records what the desktop would have been
    // given to open.
    const RecordingOpener opener (folder.get());
    EXPECT_TRUE (commandManager->invokeDirectly (userManualCommand, false));
    EXPECT_EQ (opener.waitForArguments(), "1\n" + manual.getFullPathName() + "\n");
    // A failure to open the manual would show as a box. The titles are printed to name it.
    EXPECT_TRUE (titles().isEmpty()) << titles().joinIntoString (", ");
}

TEST_F (MainWindowFixture, theConsoleShowsEarlyLinesFirstThenLinesFromAnyThread)
{
    // There is no console panel yet, so these two lines have to be kept until createWindow makes
    // one.
    logToConsole ("********** banner");
    logToConsole ("Language set to English");
    createWindow();
    EXPECT_EQ (consolePanel.load(), &window().getConsolePanel());
    logToConsole ("Ready!");
    std::thread worker ([] { logToConsole ("[DMX engine] started"); });
    // After the join the worker has logged its line, but the panel may show it only once the
    // message loop has run, hence the wait below.
    worker.join();

    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return consoleText().contains ("[DMX engine]"); }));
    // Only the start is compared, as the order of the first three lines is what matters and more
    // text follows them.
    EXPECT_TRUE (consoleText().startsWith ("********** banner\nLanguage set to English\nReady!\n"));
    // The caret stands behind the last character, which keeps the newest line in view.
    EXPECT_EQ (window().getConsolePanel().getConsoleEditor().getCaretPosition(), consoleText().length());
    EXPECT_EQ (window().getConsolePanel().getHintLabel().getText(), "Press ESC to start command");
}

TEST_F (MainWindowFixture, theWindowTakesTheServicesDownWithItAndLaterLinesCollectAgain)
{
    createWindow();
    ASSERT_TRUE (getMainWindow()->openShow (newShowFile ("Show.lsf")));
    // Asked for without creating: getInstance would make the engine itself, and neither this check
    // nor the one after the tear-down would prove anything.
    EXPECT_NE (DmxEngine::getInstanceWithoutCreating(), nullptr);
    EXPECT_NE (PythonEngine::getInstanceWithoutCreating(), nullptr);

    deleteWindow();
    // The pointer has to be cleared with the panel, because any thread may log and would otherwise
    // write to a deleted component.
    EXPECT_EQ (consolePanel.load(), nullptr);
    EXPECT_EQ (DmxEngine::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (PythonEngine::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (HalvixEventHandler::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (FixtureProxyFactory::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (RemoteActionTargets::mainWindow, nullptr);

    logToConsole ("late");
    juce::String text;
    // Without a panel a line is collected as it was before the window existed. Other lines may
    // have come in during the tear-down, so only the end is compared.
    EXPECT_TRUE (takeStartupText (text));
    EXPECT_TRUE (text.endsWith ("late\n"));
}

// The main window's own top border pressed and dragged down past its bottom edge: the window
// stops at its minimum, with its menus and command line in reach, and the show keeps that
// size. A show (or the program's settings) holding a placement too small, as such a drag
// stored it before, opens every window at its minimum.
TEST_F (MainWindowFixture, windowsDraggedOrStoredTooSmallKeepTheirMenusAndControlsInReach)
{
    const auto show = newShowFile ("Small.lsf");
    createWindow();
    window().setMenuBar (&app, 20); // as the program's start sets it
    ASSERT_TRUE (window().openShow (show));
    window().setVisible (true);
    // The bottom edge lies at 300 + 300 = 600 and must stay there while the top edge is dragged.
    // With a minimum height of 150, for example, the window would end at y = 450.
    window().setBounds (0, 300, 480, 300);
    const auto minimum = SnapWindow::getMinimumSize (0);

    dragEdgePastTheOppositeOne (window(), WindowEdge::top);
    EXPECT_EQ (window().getBounds(), juce::Rectangle<int> (0, 600 - minimum.y, 480, minimum.y));
    // Stricter than a look at the centre: the whole component must lie inside its top-level
    // window, have an area and be showing. A null component counts as out of reach, so a missing
    // menu bar fails the test without a crash.
    auto inReach = [] (juce::Component* c) {
        auto* top = c == nullptr ? nullptr : c->getTopLevelComponent();
        return c != nullptr && c->isShowing() && ! c->getLocalBounds().isEmpty()
               && top->getLocalBounds().contains (top->getLocalArea (c, c->getLocalBounds()));
    };
    EXPECT_TRUE (inReach (window().getMenuBarComponent()));
    EXPECT_TRUE (inReach (&window().getConsolePanel().getEntryField()));
    const auto kept = "0 " + juce::String (600 - minimum.y) + " 480 " + juce::String (minimum.y);
    // The place is stored some time after the drag, so this waits. Only the start is compared,
    // which leaves room for anything stored behind the four numbers.
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return ThingModel::getStringValue ("LumetraPos", {}).startsWith (kept); }, 3000))
        << ThingModel::getStringValue ("LumetraPos", {});

    window().closeShow();
    // Done while the show is closed, so that neither the open show nor its closing can write over
    // the row. The old row goes first and leaves one placement, with a height of 1.
    runSql (show, "DELETE FROM Things WHERE Name='LumetraPos';"
                  "INSERT INTO Things (Name, Identifier, Value) VALUES ('LumetraPos', -1, '0 300 480 1');");
    // The preferences window keeps its place in the program's settings, not in the show, so it
    // needs a small placement of its own.
    setAppSetting ("preferencesWindowPos", "40 50 480 1");
    ASSERT_TRUE (window().openShow (show));
    ASSERT_TRUE (window().openPreferencesWindow());
    for (auto* w : snapWindows)
    {
        SCOPED_TRACE (w->getName());
        EXPECT_GE (w->getWidth(), SnapWindow::getMinimumSize (w->getWindowKind()).x);
        EXPECT_GE (w->getHeight(), SnapWindow::getMinimumSize (w->getWindowKind()).y);
    }
    // The loop above would also pass if the preferences window were missing from the list. Finding
    // exactly one window of kind 10 shows that it was checked.
    int preferences = 0;
    for (auto* w : snapWindows)
        preferences += w->getWindowKind() == 10 ? 1 : 0;
    EXPECT_EQ (preferences, 1);
    EXPECT_TRUE (inReach (window().getMenuBarComponent()));
}

// The main window dragged down to its smallest, both ways: its title, its menus, its buttons, the
// default layout button and the command line are still there to be clicked, and a click on
// each does what it does at any size. Also run on an 800 x 600 display, where the default
// layout makes the smallest size smaller (tests/CMakeLists.txt).
TEST_F (Buttons, atItsSmallestSizeTheMainWindowKeepsItsMenusButtonsAndCommandLineInReach)
{
    auto& main = window();
    main.setMenuBar (&app, 20);
    main.setVisible (true);
    // Large enough in both directions that each of the two drags has to be stopped by the minimum.
    main.setBounds (100, 80, 700, 500);
    dragEdgePastTheOppositeOne (main, WindowEdge::top);
    dragEdgePastTheOppositeOne (main, WindowEdge::left);
    const auto minimum = SnapWindow::getMinimumSize (0);
    ASSERT_EQ (main.getBounds().getWidth(), minimum.x);
    ASSERT_EQ (main.getBounds().getHeight(), minimum.y);

    // A component is in reach when the centre of it lies in the window and a click there meets
    // it (or the receiver that takes its clicks: the menu bar takes its items').
    const auto centreOf = [&main] (Component& c) { return main.getLocalArea (&c, c.getLocalBounds()).getCentre(); };
    // The hit may also be a child of the receiver, such as a part inside a text field, since that
    // still belongs to the control clicked. Something else lying over the centre makes this false.
    const auto inReach = [&] (Component& c, Component* receiver = nullptr) {
        const auto centre = centreOf (c);
        auto* hit = main.getComponentAt (centre);
        receiver = receiver != nullptr ? receiver : &c;
        return c.isShowing() && main.getLocalBounds().contains (centre) && (hit == receiver || receiver->isParentOf (hit));
    };
    // The minimise button stands for the whole title bar.
    auto& title = *main.getMinimiseButton();
    EXPECT_TRUE (inReach (title)) << "the title bar's buttons";
    auto* menuBar = main.getMenuBarComponent();
    ASSERT_NE (menuBar, nullptr);
    // The count also secures the click further down, which takes the last item to be Help.
    ASSERT_EQ (menuBar->getNumChildComponents(), 2);
    for (auto* item : menuBar->getChildren())
        EXPECT_TRUE (inReach (*item, menuBar)) << item->getName();
    for (int kind = 0; kind < 7; ++kind)
        EXPECT_TRUE (inReach (main.getButton ((ToolWindowKind) kind))) << kind;
    auto& panel = main.getConsolePanel();
    // The button is looked up by its text among the panel's children, so this works only with the
    // English texts.
    TextButton* layoutButton = nullptr;
    for (auto* c : panel.getChildren())
        if (auto* button = dynamic_cast<TextButton*> (c); button != nullptr && button->getButtonText() == "Default layout")
            layoutButton = button;
    ASSERT_NE (layoutButton, nullptr);
    EXPECT_TRUE (inReach (*layoutButton));
    auto& entry = panel.getEntryField();
    EXPECT_TRUE (inReach (entry));

    Mouse mouse (main);
    // Press and release fall on the same point, given in the main window's coordinates as the
    // mouse was made for that window. The message loop then runs so that the click takes effect.
    const auto click = [&] (Component& c) {
        mouse.press (centreOf (c));
        mouse.release (centreOf (c));
        runUntilIdle();
    };
    // Help opens its menu, where the window layout is reset.
    click (*menuBar->getChildren().getLast());
    // dismissAllActiveMenus returns true only if a menu was open, so this both proves that the
    // click opened one and closes it. A menu left open would take the next click for itself.
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([] { return PopupMenu::dismissAllActiveMenus(); }));
    dialogs->clear();
    // With No the layout is not reset, so the window keeps its smallest size for the last click.
    dialogs->answer (2); // No
    click (*layoutButton);
    EXPECT_EQ (titles(), StringArray ({ "Reset window layout" }));
    click (entry);
    EXPECT_TRUE (entry.hasKeyboardFocus (true));
    // Takes the menu bar off again, so the window no longer refers to the application object as
    // its menu model.
    main.setMenuBar (nullptr);
}
