// The fixture import as an operator runs it, against an online library served
// on 127.0.0.1 and a copy of the shipped fixture library: the log-in box, the
// import window's tree and import button with the progress window, the patch
// window that shows the new fixture, and a show whose unknown mode is imported
// when it opens.
#include "../app/MainWindowFixture.h"
#include "support/SceneLook.h"
#include "support/WindowDrag.h"
#include "database/FdFixtureModeModel.h"
#include "database/PatchedFixtureModel.h"
#include "editors/ImportTasks.h"
#include "editors/ImportWindow.h"
#include "editors/PatchWindow.h"
#include "engine/DmxEngine.h"
#include "fixtures/FixtureProxyFactory.h"
#include "fixtures/MissingFixtureImport.h"
#include "fixtures/OnlineLibraryPages.h"

using namespace onlinepages;

namespace
{
// While it lives, every write into the named fixture-library table fails as a full disk would
// fail it (nothing for an empty name).
struct FailingLibraryWrites
{
    explicit FailingLibraryWrites (const String& t) : table (t)
    {
        if (table.isNotEmpty())
            HalvixDatabase::getInstance()->execDML ("CREATE TRIGGER Fixtures.storeFails BEFORE INSERT ON " + table
                                                    + " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    }
    ~FailingLibraryWrites()
    {
        if (table.isNotEmpty())
            HalvixDatabase::getInstance()->execDML ("DROP TRIGGER Fixtures.storeFails");
    }
    const String table;
};

struct ImportWindowTest : MainWindowFixture
{
    ImportWindowTest()
    {
        HalvixDatabase::getFixtureLibraryFile().copyFileTo (libraryCopy);
        HalvixDatabase::setFixtureLibraryFile (libraryCopy);
        serveAcmeSpot (server);
        setToolWindowMaker (ToolWindowKind::patch, makePatchWindowMaker());
        registerFixtureImportWindow();
        createWindow();
    }

    ~ImportWindowTest() override
    {
        deleteWindow();
        DmxEngine::deleteInstance();
        setFixtureImportRunner ({});
        setLibraryRequestRunner ({});
        HalvixDatabase::setFixtureLibraryFile ({});
    }

    PatchWindow& patch() { return *dynamic_cast<PatchWindow*> (patchWindow); }

    ImportTreeItem* child (TreeViewItem* parent, const String& text)
    {
        for (int i = 0; parent != nullptr && i < parent->getNumSubItems(); ++i)
            if (auto* item = dynamic_cast<ImportTreeItem*> (parent->getSubItem (i)); item != nullptr && item->text == text)
                return item;
        return nullptr;
    }

    // Opens Acme and clicks its Spot 250, as the operator does before importing it; false when one is missing.
    bool chooseAcmeSpot (ImportPanel& panel)
    {
        auto* acme = child (panel.tree.getRootItem(), "Acme");
        if (acme == nullptr)
            return false;
        acme->setOpen (true);
        auto* spot = child (acme, "Spot 250");
        if (spot != nullptr)
            panel.itemClicked (*spot);
        return spot != nullptr;
    }

    // Runs what the operator does in the import window once it is up, then closes it.
    void whileImportWindowIsOpen (std::function<void (ImportPanel&)> steps)
    {
        MessageManager::callAsync ([this, steps] {
            auto* window = getOpenImportWindow();
            // The manufacturer list is awaited first, behind a window of its own.
            if (window == nullptr && Component::getCurrentlyModalComponent() != nullptr)
                return Timer::callAfterDelay (20, [this, steps] { whileImportWindowIsOpen (steps); });
            ASSERT_NE (window, nullptr);
            EXPECT_TRUE (window->isCurrentlyModal());
            steps (window->getPanel());
            window->closeButtonPressed();
            windowWasDriven = true;
        });
    }

    void pressGetNewFixtures()
    {
        auto& treeAndSlider = patch().getTreeAndSlider();
        treeAndSlider.buttonClicked (&treeAndSlider.getNewFixtures);
    }

    // Presses Cancel in the modal progress or waiting window; its title.
    static String pressCancelInModalWindow()
    {
        auto* shown = dynamic_cast<AlertWindow*> (Component::getCurrentlyModalComponent());
        if (shown == nullptr)
            return {};
        for (auto* c : shown->getChildren())
            if (auto* button = dynamic_cast<TextButton*> (c); button != nullptr && button->getButtonText() == "Cancel")
                button->triggerClick();
        return shown->getName();
    }

    // Runs action (true) once condition holds, looking again every 10 ms without holding the
    // message thread; action (false) when it has not held within 30 s.
    static void whenTrue (std::function<bool()> condition, std::function<void (bool)> action, uint32 deadline = 0)
    {
        if (deadline == 0)
            deadline = Time::getMillisecondCounter() + 30000;
        if (condition())
            return action (true);
        if (Time::getMillisecondCounter() > deadline)
            return action (false);
        Timer::callAfterDelay (10, [=] { whenTrue (condition, action, deadline); });
    }

    static bool cancelButtonIsDisabled (Component& alert)
    {
        for (auto* c : alert.getChildren())
            if (auto* button = dynamic_cast<TextButton*> (c); button != nullptr && button->getButtonText() == "Cancel")
                return ! button->isEnabled();
        return false;
    }

    // While *watching, closes an import window that should not have come, as a failure.
    static void closeUnexpectedImportWindow (std::shared_ptr<bool> watching)
    {
        if (! *watching)
            return;
        if (auto* shown = getOpenImportWindow())
        {
            ADD_FAILURE() << "an import window came";
            return shown->closeButtonPressed();
        }
        Timer::callAfterDelay (20, [watching] { closeUnexpectedImportWindow (watching); });
    }

    // Asks for the public fixtures and imports Acme's Spot 250 in the import window (when noWindow, no
    // import window must come); the boxes are those of this import alone.
    void importAcmeSpotPublicly (bool noWindow)
    {
        dialogs->clear();
        dialogs->answer (0); // "No thanks"
        dialogs->answer (1); // "Import single fixture"
        windowWasDriven = false;
        const auto noWindowExpected = std::make_shared<bool> (noWindow);
        if (noWindow)
            closeUnexpectedImportWindow (noWindowExpected);
        else
            whileImportWindowIsOpen ([this] (ImportPanel& panel) {
                auto* acme = child (panel.tree.getRootItem(), "Acme");
                ASSERT_NE (acme, nullptr);
                acme->setOpen (true);
                if (auto* spot = child (acme, "Spot 250"))
                {
                    panel.itemClicked (*spot);
                    panel.buttonClicked (&panel.importButton);
                }
            });
        pressGetNewFixtures();
        *noWindowExpected = false;
        ASSERT_TRUE (windowWasDriven || noWindow);
        EXPECT_EQ (getOpenImportWindow(), nullptr);
    }

    int requests (const String& path)
    {
        return server.getRequestedPaths().indexOf (path) >= 0 ? 1 : 0;
    }

    File libraryCopy = folder.file ("Fixtures.lsf");
    LocalLibraryServer server;
    ScopedLibraryRoot root { server.getRoot() };
    bool windowWasDriven = false;
};

TEST_F (ImportWindowTest, aFixtureChosenInTheImportWindowReachesThePatchWindow)
{
    ASSERT_TRUE (window().openShow (newShowFile ("Import.lsf")));
    ASSERT_NE (patchWindow, nullptr);
    dialogs->clear();
    server.setPage ("/fd_manufacturers2.php?n=bob%20b&p=pa%26ss", "3|Acme\n9|Beta");
    server.setPage ("/fd_fixtures.php?ID=3&n=bob%20b&p=pa%26ss", "812|Spot 250|t2|t3");

    dialogs->answerFields ({ "  bob b ", " pa&ss  " }); // sent without the blanks around them
    dialogs->answer (1);                                // "Import single fixture"
    whileImportWindowIsOpen ([this] (ImportPanel& panel) {
        auto* rootItem = panel.tree.getRootItem();
        ASSERT_NE (rootItem, nullptr);
        EXPECT_EQ (dynamic_cast<ImportTreeItem*> (rootItem)->text, "Online fixture database");
        auto* acme = child (rootItem, "Acme");
        ASSERT_NE (acme, nullptr);
        EXPECT_NE (child (rootItem, "Beta"), nullptr);

        acme->setOpen (true);
        auto* spot = child (acme, "Spot 250");
        ASSERT_NE (spot, nullptr);
        EXPECT_EQ (spot->text2, "t2");

        // Only a fixture can be imported; the root or a manufacturer clears the choice.
        panel.itemClicked (*spot);
        EXPECT_TRUE (panel.importButton.isEnabled());
        panel.itemClicked (*acme);
        EXPECT_FALSE (panel.importButton.isEnabled());
        panel.itemClicked (*spot);
        panel.buttonClicked (&panel.importButton); // runs the import with its progress window
        EXPECT_EQ (FdFixtureModeModel (basicMode).getFullName(), "Spot 250:Basic");
    });
    pressGetNewFixtures();
    ASSERT_TRUE (windowWasDriven);
    EXPECT_EQ (getOpenImportWindow(), nullptr);

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 2u);
    EXPECT_EQ (boxes[0].title, "[Optional] Fixture Library Log-In");
    EXPECT_EQ (boxes[1].title, "Import single fixture");
    EXPECT_EQ (boxes[1].text, "Import Acme : Spot 250\n\nDo you want to continue?");
    EXPECT_EQ (requests ("/fd_fixturemodes.php?ID=812"), 1);

    // Once the window has closed, the patch window's tree offers the new modes.
    auto* tree = patch().getTreeAndSlider().tree.getRootItem();
    TreeViewItem* acmeItem = nullptr;
    for (int i = 0; tree != nullptr && i < tree->getNumSubItems(); ++i)
        if (dynamic_cast<AvailableTreeItem*> (tree->getSubItem (i))->text == "Acme")
            acmeItem = tree->getSubItem (i);
    ASSERT_NE (acmeItem, nullptr);
    ASSERT_EQ (acmeItem->getNumSubItems(), 1);
    EXPECT_EQ (acmeItem->getSubItem (0)->getNumSubItems(), 2); // Basic and Extended
}

TEST_F (ImportWindowTest, cancelWhileAPageStallsClosesTheProgressWindowAtOnceAndLeavesNoHalfMode)
{
    ASSERT_TRUE (window().openShow (newShowFile ("Import.lsf")));
    dialogs->clear();
    server.stallPage ("/fd_channelmodes.php?ID=51"); // the second channel of the first mode
    dialogs->answer (0);                              // "No thanks"
    dialogs->answer (1);                              // "Import single fixture"
    bool returnedWhileStalled = false;
    whileImportWindowIsOpen ([this, &returnedWhileStalled] (ImportPanel& panel) {
        ASSERT_TRUE (chooseAcmeSpot (panel));

        // Once the import waits for its page, the operator presses Cancel in the progress window.
        MessageManager::callAsync ([this] {
            ASSERT_TRUE (server.waitUntilStalled());
            auto* progressWindow = dynamic_cast<AlertWindow*> (Component::getCurrentlyModalComponent());
            ASSERT_NE (progressWindow, nullptr);
            EXPECT_EQ (progressWindow->getName(), "Importing fixture...");
            for (auto* c : progressWindow->getChildren())
                if (auto* button = dynamic_cast<TextButton*> (c); button != nullptr && button->getButtonText() == "Cancel")
                    button->triggerClick();
        });
        panel.buttonClicked (&panel.importButton);
        // The window is gone while the page is still on its way: nothing waited for it.
        returnedWhileStalled = server.isStalled();
    });
    pressGetNewFixtures();
    ASSERT_TRUE (windowWasDriven);
    EXPECT_TRUE (returnedWhileStalled);

    server.releaseStall();
    ASSERT_TRUE (ImportJob::waitForAllJobs (30000));
    EXPECT_EQ (server.getRequestedPaths().strings.getLast(), "/fd_channelmodes.php?ID=51");
    auto modes = HalvixDatabase::getInstance()->execQuery ("SELECT count(*) FROM FdFixtureModes WHERE FixtureModeID IN (777, 778)");
    EXPECT_EQ (modes.getIntField (0, -1), 0);
    EXPECT_FALSE (titles().contains ("Error")); // a cancel is no failure
}

// A server that accepts and does not answer: the windows go on, and Cancel ends the wait and the request.
TEST_F (ImportWindowTest, theManufacturerListIsAwaitedBehindAWindowWhoseCancelEndsTheRequestAtOnce)
{
    ASSERT_TRUE (window().openShow (newShowFile ("Import.lsf")));
    dialogs->clear();
    server.stallPage ("/fd_manufacturers2.php?n=&p=");
    dialogs->answer (0); // "No thanks"
    bool cancelledWhileStalled = false;
    MessageManager::callAsync ([this, &cancelledWhileStalled] {
        // Runs while the list is awaited: the message thread is not held by the request.
        if (auto* importWindow = getOpenImportWindow())
            return importWindow->closeButtonPressed(); // the list came: nothing waited behind a window
        ASSERT_TRUE (server.waitUntilStalled (10000));
        EXPECT_EQ (pressCancelInModalWindow(), "Contacting the online fixture library...");
        cancelledWhileStalled = server.isStalled();
    });
    pressGetNewFixtures();
    EXPECT_TRUE (cancelledWhileStalled);
    EXPECT_EQ (getOpenImportWindow(), nullptr);
    // The request itself has ended, though the server has still not answered.
    EXPECT_TRUE (ImportJob::waitForAllJobs (10000));
    EXPECT_TRUE (server.isStalled());
    server.releaseStall();

    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 1u); // the log-in; a cancel is no failure
    EXPECT_EQ (boxes[0].title, "[Optional] Fixture Library Log-In");
}

TEST_F (ImportWindowTest, noThanksAsksForThePublicFixturesAndAnUnusableListShowsNoWindow)
{
    ASSERT_TRUE (window().openShow (newShowFile ("Import.lsf")));
    dialogs->clear();
    dialogs->answer (0); // "No thanks"
    whileImportWindowIsOpen ([] (ImportPanel& panel) { EXPECT_FALSE (panel.importButton.isEnabled()); });
    pressGetNewFixtures();
    EXPECT_TRUE (windowWasDriven);
    EXPECT_EQ (requests ("/fd_manufacturers2.php?n=&p="), 1);

    dialogs->clear();
    server.setPage ("/fd_manufacturers2.php?n=&p=", "<html>maintenance</html>");
    pressGetNewFixtures(); // no window: nothing to drive
    const auto boxes = dialogs->boxes();
    ASSERT_EQ (boxes.size(), 2u);
    EXPECT_EQ (boxes[1].title, "Error");
    EXPECT_EQ (boxes[1].text, "Failed contacting 127.0.0.1, please check you have a working internet connection and try again.");
}

// A reply that does not read as the page asked for, on the manufacturer list, on a manufacturer's
// fixtures or on a page of the import (also one with a NUL byte before the rest of it), or a fixture
// the library refuses in part or fails to write: a box says so, and the fixture library stays as it was.
TEST_F (ImportWindowTest, aReplyThatDoesNotReadIsRefusedWithABoxAndLeavesTheLibraryAsItWas)
{
    ASSERT_TRUE (window().openShow (newShowFile ("Import.lsf")));
    const auto garbage = std::string ("\x02\x1f|Z\xc3\xbf" "7\n|||\n\x7f|9");
    const String listRefused = "The reply of the online fixture library at 127.0.0.1 could not be read: it is not a "
                               "page of the fixture library. Nothing was taken from it.";
    const String importRefused = "Importing Acme : Spot 250 failed: the reply of the online fixture library could not "
                                 "be read. Nothing of the fixture was imported.";
    const String notStored = "Importing Acme : Spot 250 failed: the fixture library refused a part of its definition. "
                             "Nothing of it was imported.";
    struct Case
    {
        String page; // empty: every page as the library serves it
        std::string reply;
        String refusal;
        String failingTable = {}; // a library table whose writes fail, as on a full disk
    };
    std::vector<Case> cases = {
        { "/fd_manufacturers2.php?n=&p=", garbage, listRefused },
        { "/fd_fixtures.php?ID=3&n=&p=", garbage, listRefused },
        { "/fd_channelranges.php?ID=62", garbage, importRefused }, // the import's last page; each page: FixtureImportTest
        { "/fd_channels.php?ID=777", "50|1|Dimmer|Dim|0|0|7|0|255\n51|600|Pan|P|128|0|1|1|-1", notStored },
        { "/fd_channels.php?ID=777", "50|1|Dimmer|Dim|0|0|7|0|255\n51|0|Pan|P|128|0|1|1|-1", notStored },
        { {}, {}, notStored, "FdChannelRange" },
    };
    const std::tuple<const char*, std::string, String> nulPages[] = {
        { "/fd_manufacturers2.php?n=&p=", "3|Acme", listRefused },
        { "/fd_fixtures.php?ID=3&n=&p=", "812|Spot 250|t2|t3", listRefused },
        { "/fd_channelranges.php?ID=61", "71|0|0|1|0|255|Pan|P", importRefused },
    };
    for (auto& [page, goodLine, refusal] : nulPages)
        for (auto& [kind, reply] : repliesWithANul (goodLine))
            cases.push_back ({ page, reply, refusal });

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.page + ", case " + String ((int) i));
        serveAcmeSpot (server);
        if (c.page.isNotEmpty())
            server.setPageBytes (c.page, c.reply);
        const auto before = fixtureLibraryRows();
        const FailingLibraryWrites failing (c.failingTable);
        ASSERT_NO_FATAL_FAILURE (importAcmeSpotPublicly (c.page.startsWith ("/fd_manufacturers2")));
        const auto boxes = dialogs->boxes();
        ASSERT_FALSE (boxes.empty());
        EXPECT_EQ (boxes.back().title, "Error");
        EXPECT_EQ (boxes.back().text, c.refusal);
        EXPECT_EQ (firstChangedRow (before, fixtureLibraryRows()), "");
    }
}

// A reply that breaks off (the manufacturer list, a manufacturer's fixtures, a page of the import) is
// a connection that failed: the box says so, and the fixture library stays as it was.
TEST_F (ImportWindowTest, aReplyCutShortIsToldAsAFailedConnectionAndLeavesTheLibraryAsItWas)
{
    ASSERT_TRUE (window().openShow (newShowFile ("Import.lsf")));
    const String unreachable = "Failed contacting 127.0.0.1, please check you have a working internet connection and try again.";
    const String importBrokeOff = "Importing Acme : Spot 250 failed: the online fixture library could not be read "
                                  "completely. Please check your internet connection and import the fixture again.";
    const std::tuple<String, std::string, String> pages[] = {
        { "/fd_manufacturers2.php?n=&p=", "3|Acme\n9|Beta", unreachable },
        { "/fd_fixtures.php?ID=3&n=&p=", "812|Spot 250|t2|t3\n813|Wash|t2|t3", unreachable },
        { "/fd_channelranges.php?ID=62", "72|0|1|0|0|9|Closed|C\n73|0|0|1|10|255|Open|O", importBrokeOff },
    };
    for (auto& [page, body, box] : pages)
    {
        const auto ways = repliesCutShort (body);
        for (auto& [way, reply] : { ways.front(), ways.back() })
        {
            SCOPED_TRACE (page + ", " + way);
            serveAcmeSpot (server);
            server.setReply (page, reply);
            const auto before = fixtureLibraryRows();
            ASSERT_NO_FATAL_FAILURE (importAcmeSpotPublicly (page.startsWith ("/fd_manufacturers2")));
            const auto boxes = dialogs->boxes();
            ASSERT_FALSE (boxes.empty());
            EXPECT_EQ (boxes.back().title, "Error");
            EXPECT_EQ (boxes.back().text, box);
            EXPECT_EQ (firstChangedRow (before, fixtureLibraryRows()), "");
        }
    }
}

// Cancel while the import writes its rows rolls them back and closes the progress window at once;
// once the commit has begun the window stays, with Cancel disabled, until the fixture is stored, and
// a box says it was imported.
TEST_F (ImportWindowTest, cancelDuringTheWriteIsHonouredOrTheWindowWaitsAndSaysWhatHappened)
{
    ASSERT_TRUE (window().openShow (newShowFile ("Import.lsf")));
    const std::pair<int, bool> cases[] = { { 6, true }, { HeldImportWrite::atCommit, false } };
    for (auto& [step, honoured] : cases)
    {
        SCOPED_TRACE (step);
        const auto before = fixtureLibraryRows();
        HeldImportWrite held (step);
        dialogs->clear();
        dialogs->answer (0); // "No thanks"
        dialogs->answer (1); // "Import single fixture"
        bool windowAsExpected = false, done = false;
        Component::SafePointer<Component> progressWindow;
        const auto looked = [&, honoured = honoured] {
            if (honoured)
                return progressWindow == nullptr || ! progressWindow->isVisible();
            return progressWindow != nullptr && progressWindow->isCurrentlyModal() && progressWindow->isVisible()
                   && cancelButtonIsDisabled (*progressWindow);
        };
        whileImportWindowIsOpen ([&] (ImportPanel& panel) {
            ASSERT_TRUE (chooseAcmeSpot (panel));
            whenTrue ([&] { return held.isHeld(); }, [&] (bool isHeld) {
                EXPECT_TRUE (isHeld);
                progressWindow = Component::getCurrentlyModalComponent();
                EXPECT_EQ (pressCancelInModalWindow(), "Importing fixture...");
                // The window as the Cancel leaves it, while the write is still held.
                whenTrue (looked, [&] (bool asExpected) {
                    windowAsExpected = asExpected && held.isHeld();
                    held.release();
                    done = true;
                });
            });
            panel.buttonClicked (&panel.importButton);
        });
        pressGetNewFixtures();
        ASSERT_TRUE (MessageLoop::runUntil ([&] { return done; }, 60000));
        ASSERT_TRUE (windowWasDriven);
        windowWasDriven = false;
        EXPECT_TRUE (windowAsExpected);

        const auto boxes = dialogs->boxes();
        ASSERT_FALSE (boxes.empty());
        if (honoured)
        {
            EXPECT_EQ (boxes.back().title, "Import single fixture"); // a cancel is no failure
            EXPECT_EQ (firstChangedRow (before, fixtureLibraryRows()), "");
        }
        else
        {
            EXPECT_EQ (boxes.back().title, "Importing fixture...");
            EXPECT_EQ (boxes.back().text, "Importing Acme : Spot 250 could no longer be cancelled: it was already being "
                                          "stored, and has been imported.");
            EXPECT_EQ (FdFixtureModeModel (extendedMode).getFullName(), "Spot 250:Extended");
        }
    }
}

// At show opening too: a page that does not read (also one with a NUL byte before the rest of it),
// or a fixture the library refuses in part or fails to write, is told in a box, nothing of the fixture
// is stored, and no box then blames the connection.
TEST_F (ImportWindowTest, anUnknownModeWhosePageDoesNotReadIsRefusedWithABoxAtShowOpening)
{
    const String importRefused = "Importing Acme : Spot 250 failed: the reply of the online fixture library could not "
                                 "be read. Nothing of the fixture was imported.";
    const String lookUpRefused = "The reply of the online fixture library at 127.0.0.1 could not be read: it is not a "
                                 "page of the fixture library. Nothing was taken from it.";
    const String notStored = "Importing Acme : Spot 250 failed: the fixture library refused a part of its definition. "
                             "Nothing of it was imported.";
    struct Case
    {
        String page; // empty: every page as the library serves it
        std::string reply;
        String refusal;
        String failingTable = {}; // a library table whose writes fail, as on a full disk
    };
    std::vector<Case> cases = {
        { "/fd_channelranges.php?ID=61", "71|0|0|1|0|255|Pan", importRefused },      // a field short
        { "/fd_lookupfixturemode.php?ID=777", "Acme|Spot 250|Basic", lookUpRefused }, // a field short
        { "/fd_channels.php?ID=777", "50|1|Dimmer|Dim|0|0|7|0|255\n51|600|Pan|P|128|0|1|1|-1", notStored },
        { {}, {}, notStored, "FdChannels" },
    };
    const std::tuple<const char*, std::string, String> nulPages[] = {
        { "/fd_channelranges.php?ID=61", "71|0|0|1|0|255|Pan|P", importRefused },
        { "/fd_lookupfixturemode.php?ID=777", "Acme|Spot 250|Basic|812", lookUpRefused },
    };
    for (auto& [page, goodLine, refusal] : nulPages)
        for (auto& [kind, reply] : repliesWithANul (goodLine))
            cases.push_back ({ page, reply, refusal });

    // The shows are made first (making one closes the show database); a show is open before each
    // case, whose library's rows are read through it.
    std::vector<File> shows;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        shows.push_back (newShowFile ("Opening" + String ((int) i) + ".lsf"));
        runSql (shows.back(), "INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, "
                              "DeviceNumber) VALUES (777, 'Spot left', 0, 99, 4)");
    }
    ASSERT_TRUE (window().openShow (newShowFile ("Empty.lsf")));
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const auto& show = shows[i];
        SCOPED_TRACE (c.page + ", case " + String ((int) i));
        serveAcmeSpot (server);
        if (c.page.isNotEmpty())
            server.setPageBytes (c.page, c.reply);
        const auto before = fixtureLibraryRows();
        const FailingLibraryWrites failing (c.failingTable);
        dialogs->clear();
        dialogs->answer (1); // import the missing fixtures now
        ASSERT_TRUE (window().openShow (show));

        const auto boxes = dialogs->boxes();
        ASSERT_GE (boxes.size(), 2u); // then the device left without data, and the show's outputs
        EXPECT_EQ (boxes[0].title, "Unknown fixtures");
        EXPECT_EQ (boxes[1].title, "Error");
        EXPECT_EQ (boxes[1].text, c.refusal);
        for (auto& box : boxes)
            EXPECT_FALSE (box.text.startsWith ("Failed to download")) << box.text;
        EXPECT_EQ (firstChangedRow (before, fixtureLibraryRows()), "");
    }
}

// A Cancel at show opening that comes once the import has begun to commit: the window waits for the
// import and says so, and the devices are rebuilt from the library as the import left it.
TEST_F (ImportWindowTest, aCancelDuringTheCommitAtShowOpeningLeavesTheDevicesKnown)
{
    const auto show = newShowFile ("Unknown.lsf");
    runSql (show, "INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) "
                  "VALUES (777, 'Spot left', 0, 99, 4)");
    HeldImportWrite held (HeldImportWrite::atCommit);
    dialogs->answer (1); // import the missing fixtures now
    String cancelled;
    bool done = false;
    whenTrue ([&] { return held.isHeld(); }, [&] (bool) {
        Component::SafePointer<Component> progressWindow (Component::getCurrentlyModalComponent());
        cancelled = pressCancelInModalWindow();
        // Once the window has taken the Cancel.
        whenTrue ([progressWindow] { return progressWindow == nullptr || ! progressWindow->isCurrentlyModal()
                                            || cancelButtonIsDisabled (*progressWindow); },
                  [&] (bool) {
                      held.release();
                      done = true;
                  });
    });
    ASSERT_TRUE (window().openShow (show));
    ASSERT_TRUE (MessageLoop::runUntil ([&] { return done; }, 60000));
    EXPECT_EQ (cancelled, "Importing fixture...");

    juce::StringArray texts;
    for (auto& box : dialogs->boxes())
        texts.add (box.text);
    EXPECT_TRUE (texts.contains ("Importing Acme : Spot 250 could no longer be cancelled: it was already being stored, "
                                 "and has been imported."))
        << texts.joinIntoString ("\n");
    EXPECT_FALSE (titles().contains ("Error")) << texts.joinIntoString ("\n");
    PatchedFixtureModel row;
    row.findByDeviceNumber (4);
    auto* fixture = FixtureProxyFactory::getInstance()->getFixtureProxy (row.getId());
    ASSERT_NE (fixture, nullptr);
    EXPECT_TRUE (fixture->valid);
    EXPECT_EQ (DmxEngine::getInstance()->getCategory (100), AttributeCategory::position); // the pan channel
}

// Cancel is the operator's choice: the fixtures left unknown bring no download failure box. A real
// failure still does (FixtureImportTest).
TEST_F (ImportWindowTest, aLookUpCancelledAtShowOpeningEndsWithoutTheDownloadFailureBox)
{
    const auto show = newShowFile ("Unknown.lsf");
    runSql (show, "INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) "
                  "VALUES (777, 'Spot left', 0, 99, 4)");
    server.stallPage ("/fd_lookupfixturemode.php?ID=777");
    dialogs->answer (1); // import the missing fixtures now
    String cancelled;
    MessageManager::callAsync ([this, &cancelled] {
        ASSERT_TRUE (server.waitUntilStalled (10000));
        cancelled = pressCancelInModalWindow();
    });
    ASSERT_TRUE (window().openShow (show));
    EXPECT_EQ (cancelled, "Contacting the online fixture library...");
    EXPECT_TRUE (ImportJob::waitForAllJobs (10000));
    server.releaseStall();

    EXPECT_EQ (dialogs->boxes()[0].title, "Unknown fixtures");
    for (auto& box : dialogs->boxes())
        EXPECT_FALSE (box.text.startsWith ("Failed to download")) << box.text;
    PatchedFixtureModel row;
    row.findByDeviceNumber (4);
    EXPECT_FALSE (FixtureProxyFactory::getInstance()->getFixtureProxy (row.getId())->valid);
}
} // namespace

namespace
{
/* A manual scene for docs/import-window.png: not run by ctest.
     LUMETRA_SCENE_DIR=docs xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/LumetraTests \
         --gtest_also_run_disabled_tests --gtest_filter=ImportWindowTest.DISABLED_Scene */
// The import window's own border dragged past its opposite edge: the window stops at the
// minimum every program window keeps, the opposite edge where it was.
TEST (ImportWindowSize, anEdgeDraggedPastTheOppositeOneStopsAtTheMinimum)
{
    WindowTestEnvironment env;
    const auto minimum = SnapWindow::getMinimumSize (-1);
    for (auto edge : { WindowEdge::top, WindowEdge::left, WindowEdge::bottom, WindowEdge::right })
    {
        SCOPED_TRACE (edgeName (edge));
        ImportWindow window;
        window.setVisible (true);
        const Rectangle<int> before (200, 150, 600, 650);
        window.setBounds (before);
        dragEdgePastTheOppositeOne (window, edge);
        EXPECT_EQ (window.getBounds(), boundsAtMinimum (before, edge, minimum));
    }
}

TEST_F (ImportWindowTest, DISABLED_Scene)
{
    const SceneLook look;
    ASSERT_TRUE (window().openShow (newShowFile ("Import.lsf")));
    server.setPage ("/fd_manufacturers2.php?n=&p=", "3|Acme\n9|Beta\n11|Kestrel Stage Systems\n14|Northlight");
    dialogs->answer (0);
    whileImportWindowIsOpen ([this] (ImportPanel& panel) {
        auto* acme = child (panel.tree.getRootItem(), "Acme");
        acme->setOpen (true);
        auto* spot = child (acme, "Spot 250");
        spot->setSelected (true, true);
        panel.itemClicked (*spot);
        auto& shown = *getOpenImportWindow();
        JuceTestEnvironment::runFor (300);
        const auto image = shown.createComponentSnapshot (shown.getLocalBounds());
        File out (File::getCurrentWorkingDirectory()
                      .getChildFile (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_DIR", "."))
                      .getChildFile ("import-window.png"));
        out.deleteFile();
        FileOutputStream stream (out);
        PNGImageFormat().writeImageToStream (image, stream);
    });
    pressGetNewFixtures();
}
} // namespace
