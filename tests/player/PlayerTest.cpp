// The player as an operator meets it: the last show straight into a full-screen
// show control window that plays, three commands, a quit that always asks and
// stops every thread, window positions left alone, and a start without a show
// that explains itself and ends.
#include "PlayerFixture.h"
#include "support/PeerMouse.h"
#include "support/SceneLook.h"
#include "core/ModalLoops.h"
#include "engine/scripting/PythonEngine.h"
#include "showcontrol/ShowControlSlider.h"
#include "showcontrol/SnapshotPanel.h"
#include "showcontrol/SubmasterStrip.h"
#include "triggers/HalvixEventHandler.h"

namespace
{
const char* const noShowTitle = "Most recent Lumetra show not found";
const char* const noShowText = "Please start the main Lumetra program, and create or open a show.\nThen, you can use the Lumetra Player!";
// The demo show's "Warm wash" (first button): the pars' dimmers and red at full.
const int firstParDimmer = 0, secondParRed = 7;
const int dimmerPackFirstChannel = 30; // its "Dimmers full" look puts the pack's four channels at full

juce::StringArray menuItems (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().text);
    return items;
}
} // namespace

TEST_F (PlayerFixture, opensTheLastShowFullScreenInItsShowControlWindowAndPlaysIt)
{
    const auto show = demoShow();
    auto& main = startPlayer (show.getFullPathName());

    EXPECT_FALSE (main.isVisible());
    auto* sc = getShowControlWindow();
    ASSERT_NE (sc, nullptr);
    EXPECT_TRUE (sc->isVisible());
    EXPECT_TRUE (sc->isFullScreen());
    EXPECT_EQ (sc->getName(), "Lumetra Show Player");
    EXPECT_EQ (sc->getMinimiseButton(), nullptr);
    EXPECT_NE (sc->getMaximiseButton(), nullptr);
    EXPECT_NE (sc->getCloseButton(), nullptr);
    EXPECT_EQ (libraryWindow, nullptr);
    EXPECT_EQ (devicesWindow, nullptr);
    EXPECT_EQ (dialogs->count(), 0u);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return consoleText().contains ("Loaded last show: " + show.getFullPathName()); }));
    EXPECT_EQ (main.getName(), "Lumetra PLAYER | build 1.9.4 | Gala");

    click (button (0));
    EXPECT_TRUE (artNetCarries (firstParDimmer, 255));
    EXPECT_TRUE (artNetCarries (secondParRed, 255));
}

TEST_F (PlayerFixture, theRemoteWindowActionClosesTheShowControlWindowAndOpensItFullScreenAgain)
{
    startPlayer (demoShow().getFullPathName());
    const int showControlAction = 9;

    // The show's elements are loaded in the engine: closing asks as Lumetra does.
    dialogs->answer (1);
    window().toggleWindowForAction (showControlAction);
    EXPECT_EQ (titles(), juce::StringArray ({ "Really stop show?" }));
    EXPECT_EQ (getShowControlWindow(), nullptr);
    EXPECT_EQ (mainWindow, &window());
    EXPECT_FALSE (window().isVisible());

    window().toggleWindowForAction (showControlAction);
    ASSERT_NE (getShowControlWindow(), nullptr);
    EXPECT_TRUE (getShowControlWindow()->isVisible());
    EXPECT_TRUE (getShowControlWindow()->isFullScreen());
    click (button (0));
    EXPECT_TRUE (artNetCarries (firstParDimmer, 255));
}

// The player's window opens full screen; its title bar's maximise button brings it back
// at a size that keeps its title bar and controls in reach, on the display: opened with
// the show, and opened again by the remote action while a box is up (the window closed
// under the box goes first, and the new one opens once the box is gone).
TEST_F (PlayerFixture, theShowPlayerUnMaximisedKeepsItsKindsMinimum)
{
    startPlayer (demoShow().getFullPathName());
    const int showControlAction = 9;
    for (bool underABox : { false, true })
    {
        SCOPED_TRACE (underABox ? "opened again under a box" : "opened with the show");
        if (underABox)
        {
            ModalLoopScope box;
            dialogs->answer (1);
            window().toggleWindowForAction (showControlAction);
            window().toggleWindowForAction (showControlAction);
        }
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return getShowControlWindow() != nullptr && getShowControlWindow()->isVisible(); }));
        auto& sc = *getShowControlWindow();
        ASSERT_TRUE (sc.isFullScreen());

        auto& maximise = *sc.getMaximiseButton();
        Mouse mouse (sc);
        mouse.press (mouse.at (maximise, maximise.getLocalBounds().getCentre()));
        mouse.release (mouse.at (maximise, maximise.getLocalBounds().getCentre()));

        ASSERT_FALSE (sc.isFullScreen());
        const auto minimum = SnapWindow::getMinimumSize (sc.getWindowKind());
        EXPECT_GE (sc.getWidth(), minimum.x) << sc.getBounds().toString();
        EXPECT_GE (sc.getHeight(), minimum.y) << sc.getBounds().toString();
        EXPECT_TRUE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.contains (sc.getBounds()));
    }
}

TEST_F (PlayerFixture, threeCommandsTwoOneItemMenusAndThePlayersVersionLine)
{
    juce::Array<juce::CommandID> commands;
    app.getAllCommands (commands);
    EXPECT_EQ (commands, juce::Array<juce::CommandID> ({ 0x2006, 0x2009, 0x200A }));

    const struct { juce::CommandID id; const char* name; const char* description; int keys; } infos[] = {
        { 0x2006, "Exit...", "Exit the program.", 0 },
        { 0x2009, "About...", "Display info about Lumetra", 0 },
        { 0x200A, "Reset window layout...", "Position all windows to their default location", 1 },
    };
    for (auto& c : infos)
    {
        juce::ApplicationCommandInfo info (c.id);
        app.getCommandInfo (c.id, info);
        EXPECT_EQ (info.shortName, c.name);
        EXPECT_EQ (info.description, c.description);
        EXPECT_EQ (info.categoryName, "General");
        EXPECT_EQ (info.defaultKeypresses.size(), c.keys) << c.name;
    }

    commandManager->registerAllCommandsForTarget (&app);
    EXPECT_EQ (app.getMenuBarNames(), juce::StringArray ({ "File", "Help" }));
    EXPECT_EQ (menuItems (app.getMenuForIndex (0, "File")), juce::StringArray ({ "Exit..." }));
    EXPECT_EQ (menuItems (app.getMenuForIndex (1, "Help")), juce::StringArray ({ "About..." }));
    EXPECT_TRUE (menuItems (app.getMenuForIndex (2, {})).isEmpty());

    EXPECT_EQ (app.getApplicationName(), "Lumetra");
    EXPECT_EQ (getVersionLine(), "Lumetra PLAYER | build 1.9.4");
    EXPECT_TRUE (app.perform (juce::ApplicationCommandTarget::InvocationInfo (0x2009)));
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Lumetra PLAYER | build 1.9.4");

    // The show-file, preferences and manual commands are not the player's: handled, and nothing happens.
    int forwarded = 0;
    getShellServices().runCommand = [&] (int id) { forwarded = id; };
    for (int id : { 0x2000, 0x2001, 0x2002, 0x2005, 0x2007 })
        EXPECT_TRUE (app.perform (juce::ApplicationCommandTarget::InvocationInfo (id)));
    EXPECT_EQ (forwarded, 0);
    EXPECT_EQ (dialogs->count(), 1u);
    EXPECT_TRUE (app.perform (juce::ApplicationCommandTarget::InvocationInfo (0x200A)));
    EXPECT_EQ (forwarded, 0x200A);
}

TEST_F (PlayerFixture, theCloseButtonAsksAndNoKeepsTheShowPlayingFullScreen)
{
    startPlayer (demoShow().getFullPathName());
    click (button (0));
    ASSERT_TRUE (artNetCarries (firstParDimmer, 255));

    dialogs->answer (2);
    getShowControlWindow()->getCloseButton()->triggerClick();
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return dialogs->count() == 1; }));
    EXPECT_EQ (dialogs->boxes()[0].kind, "okCancel");
    EXPECT_EQ (dialogs->boxes()[0].title, "About to exit Lumetra!");
    EXPECT_EQ (dialogs->boxes()[0].text, "Do you really want to exit Lumetra?\n\nThis may plunge your room into darkness!");

    JuceTestEnvironment::runFor (50);
    ASSERT_NE (getShowControlWindow(), nullptr);
    EXPECT_TRUE (getShowControlWindow()->isFullScreen());
    EXPECT_NE (mainWindow, nullptr);
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    EXPECT_TRUE (artNetCarries (firstParDimmer, 255));
}

TEST_F (PlayerFixture, yesClosesTheShowStopsEveryThreadSavesTheSettingsAndQuits)
{
    // The question comes whether or not anything plays; here nothing does.
    const auto show = demoShow();
    const auto before = threadsBeforeThePlayer();
    startPlayer (show.getFullPathName());
    ASSERT_TRUE (artNetCarries (0, 0));
    ASSERT_GT (threadNames().size(), before.size());

    dialogs->answer (1);
    getShowControlWindow()->getCloseButton()->triggerClick();
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return mainWindow == nullptr; }));

    EXPECT_EQ (dialogs->count(), 1u);
    EXPECT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    EXPECT_EQ (DmxEngine::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (PythonEngine::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (HalvixEventHandler::getInstanceWithoutCreating(), nullptr);
    EXPECT_FALSE (HalvixDatabase::getInstance()->isOpen());
    // The framework's threads are detached: the last steps of one that has
    // finished its work may still be running when the wait for it returns.
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return threadNames() == before; }));
    EXPECT_EQ (threadNames(), before);
    EXPECT_TRUE (getAppDataFolder().getChildFile ("Lumetra.settings").loadFileAsString().contains (show.getFullPathName()));
}

// A quit while the start's first box is up (a device of the last show lacks fixture data) ends the
// start there: no further box, not even the one that says no show can be played, and nothing plays.
TEST_F (PlayerFixture, aQuitDuringTheStartsBoxesEndsItWithoutAnotherBox)
{
    const auto show = demoShow();
    runSql (show, "INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) "
                  "VALUES (987654, 'Unknown spot', 1, 0, 999)");
    dialogs->whileShown = [] {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        cancelModalLoops();
    };
    startPlayer (show.getFullPathName(), false);
    dialogs->whileShown = nullptr;

    EXPECT_EQ (titles().joinIntoString (" | "), "Unknown fixtures");
    EXPECT_EQ (getShowControlWindow(), nullptr);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return mainWindow == nullptr; }));
    EXPECT_FALSE (HalvixDatabase::getInstance()->isOpen());
}

TEST_F (PlayerFixture, movingAndResizingWindowsLeavesTheShowsStoredPositionsAlone)
{
    const auto show = demoShow();
    runSql (show, "INSERT INTO Things (Name, Identifier, Value) VALUES ('LumetraPos', -1, '20 20 500 300'),"
                  " ('LumetraShowPlayerPos', -1, '40 40 800 600'), ('ShowControlPos', -1, '60 60 700 500')");
    const auto stored = positionRows (show);
    ASSERT_EQ (stored.size(), 3);

    auto& main = startPlayer (show.getFullPathName());
    main.setBounds (100, 100, 640, 480);
    getShowControlWindow()->setBounds (50, 50, 900, 700);
    for (auto* w : snapWindows)
        w->timerCallback();
    JuceTestEnvironment::runFor (300);

    EXPECT_EQ (positionRows (show), stored);
}

TEST_F (PlayerFixture, showControlEditsByLongPressAndRightClickAreLeftOut)
{
    // A fader on the demo show's "Dimmers full" look.
    const auto show = demoShow();
    runSql (show, "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name)"
                  " VALUES (7, 3, -1, 0, 0, '')");
    startPlayer (show.getFullPathName());
    auto& sc = *getShowControlWindow();

    // A right-button press on a fader with content keeps its level.
    auto& fader = *sc.getSubmasterStrip().getFaders()[0];
    fader.setValue (128, juce::sendNotificationSync);
    ASSERT_TRUE (artNetCarries (dimmerPackFirstChannel, 128));
    auto& peer = *sc.getPeer();
    const auto at = peer.getComponent().getLocalPoint (&fader, fader.getLocalBounds().getCentre()).toFloat();
    for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), juce::ModifierKeys() })
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, time += 40);
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (fader.getValue(), 128.0);
    EXPECT_TRUE (artNetCarries (dimmerPackFirstChannel, 128));

    // A right click on a fader-page or snapshot-page tab offers no rename.
    sc.getSubmasterStrip().popupMenuClickOnTab (0, "Page 1");
    ASSERT_NE (snapshotPanel, nullptr);
    snapshotPanel->popupMenuClickOnTab (0, "Page 1");
    EXPECT_EQ (dialogs->count(), 0u);

    // A long press on a playing button in edit mode leaves it playing.
    click (button (0));
    ASSERT_TRUE (artNetCarries (firstParDimmer, 255));
    setEditMode (true);
    auto& b = button (0);
    mouse (b, false);
    mouse (b, true);
    grid().tickButtons (juce::Time::getMillisecondCounter() + ShowControlButton::longPressMs + 1);
    EXPECT_TRUE (b.getToggleState());
    ASSERT_NE (b.getLayer(), nullptr);
    EXPECT_FALSE (b.getLayer()->isStopped());
    mouse (b, false);
    EXPECT_EQ (dialogs->count(), 0u);
}

// The player's edit mode names elements and learns their triggers as Lumetra does.
TEST_F (PlayerFixture, aKeyLearnedRightAfterTypingANameLandsOnTheChosenElement)
{
    const auto show = demoShow();
    runSql (show, "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name)"
                  " VALUES (7, 3, -1, 0, 0, '');"
                  "INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Lit', 0);");
    startPlayer (show.getFullPathName());
    nameAndTriggerEachKindOfElement (1, 7, 1);
}

// The player's edit mode keeps a typed name with its element as Lumetra does.
TEST_F (PlayerFixture, aNameTypedRightBeforeChoosingAnotherElementLandsOnTheFirst)
{
    const auto show = demoShow();
    runSql (show, "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name)"
                  " VALUES (7, 3, -1, 0, 0, ''), (8, -1, 1, 1, 0, '');"
                  "INSERT INTO Snapshots (SnapshotID, Name, PositionInGrid) VALUES (1, 'Lit', 0), (2, 'Dark', 1);");
    startPlayer (show.getFullPathName());
    typeANameThenQuicklyChooseAnother ({ 1, 2 }, { 7, 8 }, { 1, 2 });
}

namespace
{
// A start whose show cannot be played: what "lastShow" holds, and the boxes before the explanation.
struct UnplayableStart
{
    const char* name;
    std::function<juce::String (PlayerFixture&)> lastShow;
    juce::StringArray boxesBefore;
};

void PrintTo (const UnplayableStart& start, std::ostream* out)
{
    *out << start.name;
}

struct PlayerWithoutShow : PlayerFixture, ::testing::WithParamInterface<UnplayableStart>
{
};
} // namespace

TEST_P (PlayerWithoutShow, explainsInABoxAndQuitsThroughTheQuitSequence)
{
    const auto before = threadsBeforeThePlayer();
    auto& main = startPlayer (GetParam().lastShow (*this), false);

    auto expected = GetParam().boxesBefore;
    expected.add (noShowTitle);
    EXPECT_EQ (titles(), expected) << titles().joinIntoString (" / ");
    EXPECT_EQ (dialogs->boxes().back().text, noShowText);
    EXPECT_FALSE (main.isVisible());
    EXPECT_EQ (getShowControlWindow(), nullptr);
    EXPECT_FALSE (consoleText().contains ("Loaded last show"));

    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return mainWindow == nullptr; }));
    EXPECT_TRUE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    EXPECT_EQ (app.getApplicationReturnValue(), 0);
    EXPECT_EQ (DmxEngine::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (PythonEngine::getInstanceWithoutCreating(), nullptr);
    EXPECT_FALSE (HalvixDatabase::getInstance()->isOpen());
    // The framework's threads are detached: the last steps of one that has
    // finished its work may still be running when the wait for it returns.
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return threadNames() == before; }));
    EXPECT_EQ (threadNames(), before);
}

INSTANTIATE_TEST_SUITE_P (
    Starts, PlayerWithoutShow,
    ::testing::Values (
        UnplayableStart { "NoLastShow", [] (PlayerFixture&) { return juce::String(); }, {} },
        // The file is gone and the file chooser is cancelled.
        UnplayableStart { "MissingFile", [] (PlayerFixture& f) { return f.folder.file ("Gone.lsf").getFullPathName(); },
                          { "Show file not found", "Choose a show..." } },
        // A show of a later program version is refused.
        UnplayableStart { "RefusedVersion",
                          [] (PlayerFixture& f) {
                              const auto show = f.demoShow ("Future.lsf");
                              runSql (show, "UPDATE Things SET Value = '99' WHERE Name = 'SchemaVersion'");
                              return show.getFullPathName();
                          },
                          { "Incompatible show file" } }),
    [] (const ::testing::TestParamInfo<UnplayableStart>& start) { return std::string (start.param.name); });

/* The screenshot under docs/ (not run by ctest):
     LUMETRA_SCENE_DIR=$PWD/docs xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/LumetraPlayerTests
         --gtest_also_run_disabled_tests --gtest_filter='PlayerFixture.DISABLED_*'
*/
TEST_F (PlayerFixture, DISABLED_ScenePlayer)
{
    const SceneLook look;
    startPlayer (demoShow().getFullPathName());
    click (button (0));
    click (button (6));
    JuceTestEnvironment::runFor (1500);
    auto& w = *getShowControlWindow();
    const auto image = w.createComponentSnapshot (w.getLocalBounds());
    juce::File out (juce::File (juce::SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_DIR", juce::File::getCurrentWorkingDirectory().getFullPathName()))
                        .getChildFile ("player.png"));
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

// In edit mode a button moved off the grid, or whose move is cancelled with Escape,
// leaves every button working once edit mode ends.
TEST_F (PlayerFixture, aButtonMoveThatEndsOffTheGridLeavesEveryButtonWorking)
{
    startPlayer (demoShow().getFullPathName());
    auto& sc = *getShowControlWindow();
    ASSERT_NE (snapshotPanel, nullptr);
    const auto overSnapshots = snapshotPanel->getScreenBounds().getCentre();

    setEditMode (true);
    for (const bool escape : { false, true })
    {
        SCOPED_TRACE (escape ? "cancelled with Escape" : "released over the snapshots");
        auto at = button (0).getScreenBounds().getCentre();
        mouseAt (sc, at, false);
        mouseAt (sc, at, true);
        dragTo (sc, at, button (1).getScreenBounds().getCentre());
        ASSERT_TRUE (button (0).isDragAndDropActive());
        EXPECT_TRUE (grid().isDragInProgress());
        if (escape)
            pressEscapeDuringADrag();
        else
            dragTo (sc, at, overSnapshots);
        mouseAt (sc, at, false);
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (button (0)) && ! grid().isDragInProgress(); }));
        EXPECT_FALSE (button (1).isDropHighlighted());
    }
    setEditMode (false);

    click (button (0));
    EXPECT_TRUE (artNetCarries (firstParDimmer, 255));
}

// In edit mode a flash's move that Escape ended is over for the rest of the press: the release,
// at once or after moving on, moves nothing and is no click (which would make the flash the
// only button selected), and moving on starts no new move.
TEST_F (PlayerFixture, aFlashWhoseMoveEscapeEndedMovesNothingMoreAndItsReleaseIsNoClick)
{
    startPlayer (demoShow().getFullPathName());
    auto& sc = *getShowControlWindow();
    setEditMode (true);
    click (button (0));
    auto selection = [this] { return juce::String ((int) showPrefsWindow->getSelectedButtons().size()) + " selected, the first "
                                 + (showPrefsWindow->getSelectedButtons().front() == &button (0) ? "button 0" : "another"); };
    ASSERT_EQ (selection(), "1 selected, the first button 0");

    auto& flash = button (2);
    ASSERT_TRUE (flash.isMomentary());
    const auto emptyCell = button (4).getScreenBounds().getCentre();
    for (const bool movesOn : { false, true })
    {
        SCOPED_TRACE (movesOn ? "moved on" : "let go at once");
        auto at = flash.getScreenBounds().getCentre();
        mouseAt (sc, at, false);
        mouseAt (sc, at, true);
        dragTo (sc, at, emptyCell);
        ASSERT_TRUE (flash.isDragAndDropActive());
        pressEscapeDuringADrag();
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (flash); }));

        if (movesOn)
        {
            dragTo (sc, at, emptyCell + juce::Point<int> (0, 3));
            EXPECT_FALSE (flash.isDragAndDropActive()) << "no new move";
        }
        mouseAt (sc, at, false);
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return dragOver (flash); }));
        EXPECT_EQ (selection(), "1 selected, the first button 0");
        EXPECT_EQ (grid().getButtons()[2], &flash);
        EXPECT_EQ (ShowControlModel (flash.getRow()->getId()).getIntColumn ("PositionInGrid"), 2);
    }
}
