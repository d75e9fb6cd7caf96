// Opening, creating, copying and closing show files through the main window, with real show files.
#include "MainWindowFixture.h"
#include "app/GuiPalette.h"
#include "core/ModalLoops.h"
#include "database/ThingModel.h"
#include "editors/LibraryWindow.h"
#include "fixtures/FixtureProxyFactory.h"

#include <signal.h>
#include <sys/resource.h>

namespace
{
const juce::String versionLine = "Lumetra | build 1.9.4";

// Files may grow to only a few bytes while it lives: a full disk for SQLite.
struct ScopedFullDisk
{
    ScopedFullDisk()
    {
        getrlimit (RLIMIT_FSIZE, &saved);
        signal (SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        tiny.rlim_cur = 512;
        setrlimit (RLIMIT_FSIZE, &tiny);
    }
    ~ScopedFullDisk() { setrlimit (RLIMIT_FSIZE, &saved); }
    rlimit saved {};
};

bool showIsOpen() { return HalvixDatabase::getInstance()->isOpen(); }

// Picks the File menu's item of a command as a click on it does.
bool chooseFromFileMenu (LumetraApp& app, juce::CommandID command)
{
    auto menu = app.getMenuForIndex (0, "File");
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().commandManager == commandManager && it.getItem().itemID == command)
            return commandManager->invoke (juce::ApplicationCommandTarget::InvocationInfo (command), false);
    ADD_FAILURE() << "no File menu item for command " << command;
    return false;
}
} // namespace

using ShowFiles = MainWindowFixture;

TEST_F (ShowFiles, theLastShowOpensAtStartInTitleConsoleAndSettings)
{
    const auto show = newShowFile ("Concert.lsf");
    setAppSetting ("lastShow", show.getFullPathName());
    setAppSetting ("recentShows", "/shows/Other.lsf\n" + show.getFullPathName());
    logToConsole ("********** banner");

    createWindow();
    EXPECT_TRUE (showIsOpen());
    EXPECT_EQ (window().getName(), versionLine + " | Concert");
    EXPECT_EQ (window().getShowPath(), show.getFullPathName());
    EXPECT_EQ (getAppSetting ("recentShows"), show.getFullPathName() + "\n/shows/Other.lsf");
    EXPECT_NE (FixtureProxyFactory::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (window().getButton (ToolWindowKind::library).getToggleState(), false); // not available yet
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return consoleText().contains ("Loaded last show: "); }));
    EXPECT_TRUE (consoleText().startsWith ("********** banner\n"));
    EXPECT_TRUE (consoleText().contains ("Loaded last show: " + show.getFullPathName() + "\n"));
}

TEST_F (ShowFiles, openingRefusesOrUpgradesByTheShowsSchemaVersion)
{
    struct Case
    {
        int version;        // -1: no version row
        int answer;         // to the upgrade question
        bool opens;
        juce::StringArray boxes;
    };
    const Case cases[] = {
        { 9, 1, true, { "Upgrade show", "No hardware configured" } },
        { 9, 0, false, { "Upgrade show" } },
        { 3, 1, false, { "Upgrade show", "Cannot upgrade beta show" } },
        { 12, 0, false, { "Incompatible show file" } },
        { -1, 0, false, { "Invalid show file" } },
    };
    createWindow();
    const auto before = newShowFile ("Before.lsf");

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.version);
        const auto show = folder.file ("v" + juce::String (c.version) + "-" + juce::String (c.answer) + ".lsf");
        makeShowOfVersion (show, c.version < 6 || c.version > 11 ? 11 : c.version);
        if (c.version == -1)
            runSql (show, "DELETE FROM Things WHERE Name='SchemaVersion'");
        else if (c.version < 6 || c.version > 11)
            runSql (show, "UPDATE Things SET Value='" + juce::String (c.version) + "' WHERE Name='SchemaVersion'");
        ASSERT_TRUE (window().openShow (before));
        dialogs->clear();

        dialogs->answer (c.answer);
        EXPECT_EQ (window().openShow (show), c.opens);
        EXPECT_EQ (titles(), c.boxes);
        EXPECT_EQ (showIsOpen(), c.opens);
        EXPECT_EQ (window().getShowPath(), show.getFullPathName()); // the file that was tried
        // A refused show has closed the one before: the title says no show is open.
        EXPECT_EQ (window().getName(), c.opens ? versionLine + " | " + show.getFileNameWithoutExtension() : juce::String ("No show loaded"));
        if (c.version == 9 && c.opens)
        {
            EXPECT_EQ (scalarOf (show, "SELECT Value FROM Things WHERE Name='SchemaVersion'"), 11);
            EXPECT_TRUE (show.getSiblingFile (show.getFileName() + ".backup").existsAsFile());
        }
        if (c.version == 12)
        {
            EXPECT_TRUE (dialogs->boxes()[0].text.endsWith ("\n\n" + show.getFullPathName()));
        }
    }
}

TEST_F (ShowFiles, aRefusedOrNotYetUpgradedShowStaysByteForByteAsItWas)
{
    createWindow();
    const struct { int version; const char* box; } cases[] = {
        { -1, "Invalid show file" }, { 12, "Incompatible show file" }, { 5, "Upgrade show" }, { 9, "Upgrade show" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.version);
        auto showFolder = folder.file ("refused" + juce::String (c.version));
        showFolder.createDirectory();
        const auto show = showFolder.getChildFile ("Show.lsf");
        makeShowOfVersion (show, c.version < 6 || c.version > 11 ? 11 : c.version);
        if (c.version == -1)
            runSql (show, "DELETE FROM Things WHERE Name='SchemaVersion'");
        else if (c.version < 6 || c.version > 11)
            runSql (show, "UPDATE Things SET Value='" + juce::String (c.version) + "' WHERE Name='SchemaVersion'");
        juce::MemoryBlock before;
        ASSERT_TRUE (show.loadFileAsData (before));

        // A moved window wants its position stored while the box is up.
        window().setTopLeftPosition (window().getX() + 7, window().getY() + 5);
        dialogs->clear();
        dialogs->whileShown = [] { JuceTestEnvironment::runFor (1500); };
        EXPECT_FALSE (window().openShow (show));
        dialogs->whileShown = nullptr;
        JuceTestEnvironment::runFor (600);

        EXPECT_EQ (titles()[0], c.box);
        juce::MemoryBlock after;
        ASSERT_TRUE (show.loadFileAsData (after));
        EXPECT_TRUE (after == before);
        EXPECT_EQ (showFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }
}

TEST_F (ShowFiles, aFileThatIsNoShowIsRefusedByName)
{
    createWindow();
    const auto text = folder.file ("notes.lsf");
    text.replaceWithText ("not a database");
    EXPECT_FALSE (window().openShow (text));
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Error");
    EXPECT_EQ (dialogs->boxes()[0].text, "notes.lsf is not a valid Lumetra show file.");
    EXPECT_FALSE (showIsOpen());
    EXPECT_EQ (text.loadFileAsString(), "not a database");
}

TEST_F (ShowFiles, withoutTheFixtureLibraryTheOpenShowStaysOpenAndTheProgramUsable)
{
    createWindow();
    const auto first = newShowFile ("First.lsf");
    const auto second = newShowFile ("Second.lsf");
    ASSERT_TRUE (window().openShow (first));
    dialogs->clear();

    HalvixDatabase::setFixtureLibraryFile (folder.file ("elsewhere/Fixtures.lsf"));
    EXPECT_FALSE (window().openShow (second));
    HalvixDatabase::setFixtureLibraryFile ({});

    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Error");
    EXPECT_EQ (dialogs->boxes()[0].text, "The 'Fixtures.lsf' fixture library file must be in the same folder as the Lumetra program.");
    EXPECT_TRUE (showIsOpen());
    EXPECT_EQ (window().getShowPath(), first.getFullPathName());
    EXPECT_EQ (ThingModel::getIntValue ("SchemaVersion", -1), 11);
    EXPECT_TRUE (window().openShow (second));
}

TEST_F (ShowFiles, aMissingFileIsNamedThenChosenAndAnEmptyPathGoesStraightToTheChooser)
{
    createWindow();
    const auto gone = folder.file ("Gone.lsf");
    EXPECT_FALSE (window().openShow (gone));
    ASSERT_EQ (dialogs->count(), 2u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Show file not found");
    EXPECT_TRUE (dialogs->boxes()[0].text.endsWith ("\n\n" + gone.getFullPathName()));
    EXPECT_EQ (dialogs->boxes()[1].title, "Choose a show...");

    dialogs->clear();
    const auto chosen = newShowFile ("Chosen.lsf");
    dialogs->answerFile (chosen);
    EXPECT_TRUE (window().openShow (juce::File()));
    EXPECT_EQ (titles()[0], "Choose a show...");
    EXPECT_EQ (getAppSetting ("fileChooserDir"), folder.get().getFullPathName());
    EXPECT_EQ (getAppSetting ("lastShow"), chosen.getFullPathName());
}

// From a quit until the operator refuses it no show opens, nor does the chooser come up: not
// after "Show file not found" that the quit dismissed, nor a show handed over (or picked from the
// recent shows) while a box was up, which waited for that box to close.
TEST_F (ShowFiles, aQuitEndsTheOpeningsBoxesAndDropsAShowAskedForWhileABoxWasUp)
{
    const auto show = newShowFile ("Concert.lsf");
    const auto handedOver = newShowFile ("Handed over.lsf");
    setAppSetting ("lastShow", show.getFullPathName());
    createWindow();
    ASSERT_EQ (window().getShowPath(), show.getFullPathName());
    dialogs->clear();

    dialogs->whileShown = [] { cancelModalLoops(); };
    EXPECT_FALSE (window().openShow (folder.file ("Gone.lsf")));
    EXPECT_EQ (titles().joinIntoString (" | "), "Show file not found");
    quitDecided (true);

    dialogs->clear();
    bool handOverQueued = false;
    dialogs->whileShown = [&] {
        EXPECT_FALSE (window().openShow (handedOver)); // it waits for the box
        handOverQueued = true;
        cancelModalLoops();
    };
    getDialogService().showMessage (DialogService::Icon::info, "A box", "up");
    dialogs->whileShown = nullptr;
    ASSERT_TRUE (handOverQueued);
    // What waited for the box is posted once it closed: a message posted after it comes after it.
    bool after = false;
    juce::MessageManager::callAsync ([&after] { after = true; });
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&after] { return after; }));
    EXPECT_EQ (window().getShowPath(), show.getFullPathName());
    EXPECT_EQ (getAppSetting ("lastShow"), show.getFullPathName());
    EXPECT_EQ (titles().joinIntoString (" | "), "A box");
}

TEST_F (ShowFiles, newShowSaveAsAndCloseThroughTheFileMenu)
{
    createWindow();
    ASSERT_NE (commandManager, nullptr);

    // New show: an existing name is refused, a name without extension gets ".lsf".
    const auto existing = newShowFile ("Taken.lsf");
    dialogs->answerFile (existing);
    dialogs->answer (1); // the box
    dialogs->answerFile (folder.file ("My show"));
    EXPECT_TRUE (chooseFromFileMenu (app, newShowCommand));
    EXPECT_EQ (titles()[0], "Save the new show...");
    EXPECT_EQ (titles()[1], "Error");
    EXPECT_EQ (dialogs->boxes()[1].text, "That show file already exists. Please try a different name");
    EXPECT_TRUE (folder.file ("My show.lsf").existsAsFile());
    EXPECT_EQ (window().getName(), versionLine + " | My show");
    ThingModel::setStringValue ("Marker", "kept");

    // Save as: ".lsf" is added to a name without it, as for a new show; an existing
    // file that the chooser did not ask about is not replaced.
    folder.file ("Taken.lsf").replaceWithText ("someone's show");
    dialogs->clear();
    dialogs->answerFile (folder.file ("Taken"));
    dialogs->answer (1);
    dialogs->answerFile (folder.file ("Copy"));
    EXPECT_TRUE (chooseFromFileMenu (app, saveShowAsCommand));
    EXPECT_EQ (titles(), juce::StringArray ({ "Save show as...", "Error", "Save show as...", "No hardware configured" }));
    EXPECT_EQ (dialogs->boxes()[1].text, "That show file already exists. Please try a different name");
    EXPECT_EQ (folder.file ("Taken.lsf").loadFileAsString(), "someone's show");
    EXPECT_EQ (window().getName(), versionLine + " | Copy");
    EXPECT_EQ (window().getShowPath(), folder.file ("Copy.lsf").getFullPathName());
    EXPECT_EQ (ThingModel::getStringValue ("Marker", {}), "kept");

    // Close.
    EXPECT_TRUE (chooseFromFileMenu (app, closeShowCommand));
    EXPECT_FALSE (showIsOpen());
    EXPECT_EQ (window().getName(), "No show loaded");
    EXPECT_EQ (FixtureProxyFactory::getInstanceWithoutCreating(), nullptr);
}

// A New show whose chooser is cancelled, or an opening that fails, has closed the show before:
// the title says so.
TEST_F (ShowFiles, theTitleSaysNoShowAfterACancelledNewShowOrAFailedOpening)
{
    createWindow();
    const auto live = newShowFile ("Live.lsf");
    ASSERT_TRUE (window().openShow (live));
    dialogs->clear();
    dialogs->answerFile (juce::File());
    EXPECT_FALSE (window().newShow());
    EXPECT_FALSE (showIsOpen());
    EXPECT_EQ (window().getName(), "No show loaded");

    ASSERT_TRUE (window().openShow (live));
    const auto notAShow = folder.file ("Not a show.lsf");
    notAShow.replaceWithText ("plain text");
    dialogs->clear();
    dialogs->answer (1);
    EXPECT_FALSE (window().openShow (notAShow));
    EXPECT_EQ (window().getName(), "No show loaded");
}

TEST_F (ShowFiles, closingWhileTheEngineHoldsLayersAsksFirst)
{
    createWindow();
    const auto live = newShowFile ("Live.lsf");
    const auto next = newShowFile ("Next.lsf");
    ASSERT_TRUE (window().openShow (live));
    getShellServices().engineHasLayers = [] { return true; };
    dialogs->clear();

    dialogs->answer (2);
    EXPECT_FALSE (window().closeShowCommand());
    EXPECT_EQ (titles(), juce::StringArray ({ "Really close Lumetra show?" }));
    EXPECT_TRUE (showIsOpen());

    dialogs->answer (2);
    EXPECT_FALSE (window().openShow (next));
    EXPECT_EQ (titles()[1], "Close current Lumetra show?");
    EXPECT_TRUE (showIsOpen());
    EXPECT_EQ (window().getName(), versionLine + " | Live");
}

TEST_F (ShowFiles, aNewShowThatCannotBeWrittenIsReportedAndLeavesNothingBehind)
{
    createWindow();
    // A folder without write access, then a full disk; each time the chooser comes back.
    const auto unwritable = juce::File ("/proc/lumetra-no-such-folder/Show.lsf");
    const auto full = folder.file ("Full.lsf");
    dialogs->answerFile (unwritable);
    dialogs->answer (1);
    {
        ScopedFullDisk disk;
        dialogs->answerFile (full);
        EXPECT_FALSE (window().newShow());
    }
    // The database's own box about the failed write comes before ours.
    const auto t = titles();
    ASSERT_GE (t.size(), 5) << t.joinIntoString (",");
    EXPECT_EQ (juce::StringArray (t.begin(), 3), juce::StringArray ({ "Save the new show...", "Error", "Save the new show..." }));
    EXPECT_EQ (t[t.size() - 2], "Error");
    EXPECT_EQ (t[t.size() - 1], "Save the new show...");
    for (int box : { 1, t.size() - 2 })
        EXPECT_EQ (dialogs->boxes()[(size_t) box].text, "Failed saving file! Please try choosing a different location");
    EXPECT_FALSE (full.exists());
    EXPECT_FALSE (showIsOpen());
}

TEST_F (ShowFiles, aCopyThatCannotBeWrittenIsReportedAndNeverReplacesTheTarget)
{
    createWindow();
    const auto show = newShowFile ("Show.lsf");
    const auto target = folder.file ("Target.lsf");
    target.replaceWithText ("older file");

    // No show open: nothing to copy.
    dialogs->answerFile (target);
    EXPECT_TRUE (window().saveShowAs());
    EXPECT_EQ (titles()[1], "Error");
    EXPECT_EQ (dialogs->boxes()[1].text, "Failed creating the new show file! Please try choosing a different location");

    ASSERT_TRUE (window().openShow (show));
    dialogs->clear();
    dialogs->answerFile (target);
    {
        ScopedFullDisk disk;
        EXPECT_TRUE (window().saveShowAs());
    }
    EXPECT_EQ (titles(), juce::StringArray ({ "Save show as...", "Error", "Save show as..." }));
    EXPECT_EQ (target.loadFileAsString(), "older file");
    EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles, false, "*").size(), 2); // no temporary left
    EXPECT_EQ (window().getShowPath(), show.getFullPathName());
}

TEST_F (ShowFiles, theShowsFontSizesAndWindowSnappingApplyWhenItOpens)
{
    const auto show = newShowFile ("Fonts.lsf");
    runSql (show, "DELETE FROM Things WHERE Name IN ('Fonts', 'WindowSnap');"
                  "INSERT INTO Things (Name, Value) VALUES ('Fonts', '5.0|20.0|30.5'), ('WindowSnap', '0');");
    createWindow();
    windowSnapEnabled = true;
    ASSERT_TRUE (window().openShow (show));
    EXPECT_EQ (GuiPalette::smallFontSize, 8); // raised to the least readable size
    EXPECT_EQ (GuiPalette::largeFontSize, 20);
    EXPECT_EQ (GuiPalette::showControlFontSize, 30);
    EXPECT_FALSE (windowSnapEnabled);
    GuiPalette::resetToBuiltIn();
}

// Shows travel between venues: a setting no parser could take (60,000 nested
// elements for the framework's recursive XML reader, a megabyte where a window
// placement belongs, a refresh rate that is no number) opens as any other show.
TEST_F (ShowFiles, aShowWithDeepOrHugeSettingsOpens)
{
    registerLibraryWindow(); // it places itself from the show's "LibraryPos"
    createWindow();
    const auto show = newShowFile ("Travelled.lsf");
    const juce::String nested = juce::String::repeatedString ("<a>", 60000) + juce::String::repeatedString ("</a>", 60000);
    runSql (show, "DELETE FROM Things WHERE Name IN ('AudioMidiSettings','LibraryPos','DmxRefreshRate');"
                  "INSERT INTO Things (Name, Value) VALUES ('AudioMidiSettings', '" + nested + "'),"
                  "('LibraryPos', '" + juce::String::repeatedString ("1 ", 500000) + "'),"
                  "('DmxRefreshRate', '..');");

    ASSERT_TRUE (window().openShow (show));
    EXPECT_TRUE (showIsOpen());
    EXPECT_NE (libraryWindow, nullptr);
}
