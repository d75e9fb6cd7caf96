// The fixture import as an operator runs it, against an online library served
// on 127.0.0.1 and a copy of the shipped fixture library: the log-in box, the
// import window's tree and import button with the progress window, the patch
// window that shows the new fixture, and a show whose unknown mode is imported
// when it opens.
#include "../app/MainWindowFixture.h"
#include "support/SceneLook.h"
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
        auto* acme = child (panel.tree.getRootItem(), "Acme");
        ASSERT_NE (acme, nullptr);
        acme->setOpen (true);
        auto* spot = child (acme, "Spot 250");
        ASSERT_NE (spot, nullptr);
        panel.itemClicked (*spot);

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
// fixtures or on a page of the import: a box says so, and the fixture library stays as it was.
TEST_F (ImportWindowTest, aReplyThatDoesNotReadIsRefusedWithABoxAndLeavesTheLibraryAsItWas)
{
    ASSERT_TRUE (window().openShow (newShowFile ("Import.lsf")));
    const auto garbage = String::fromUTF8 ("\x02\x1f|Z\xc3\xbf" "7\n|||\n\x7f|9");
    const String listRefused = "The reply of the online fixture library at 127.0.0.1 could not be read: it is not a "
                               "page of the fixture library. Nothing was taken from it.";
    const String importRefused = "Importing Acme : Spot 250 failed: the reply of the online fixture library could not "
                                 "be read. Nothing of the fixture was imported.";
    const std::pair<const char*, String> cases[] = {
        { "/fd_manufacturers2.php?n=&p=", listRefused },
        { "/fd_fixtures.php?ID=3&n=&p=", listRefused },
        { "/fd_channelranges.php?ID=62", importRefused }, // the import's last page; each page: FixtureImportTest
    };
    for (auto& [page, refusal] : cases)
    {
        SCOPED_TRACE (page);
        serveAcmeSpot (server);
        server.setPage (page, garbage);
        const auto before = fixtureLibraryRows();
        dialogs->clear();
        dialogs->answer (0); // "No thanks"
        dialogs->answer (1); // "Import single fixture"
        windowWasDriven = false;
        const auto noWindowExpected = std::make_shared<bool> (String (page).startsWith ("/fd_manufacturers2"));
        if (*noWindowExpected)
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
        ASSERT_TRUE (windowWasDriven || *noWindowExpected);
        *noWindowExpected = false;
        EXPECT_EQ (getOpenImportWindow(), nullptr);

        const auto boxes = dialogs->boxes();
        ASSERT_FALSE (boxes.empty());
        EXPECT_EQ (boxes.back().title, "Error");
        EXPECT_EQ (boxes.back().text, refusal);
        EXPECT_EQ (fixtureLibraryRows(), before);
    }
}

TEST_F (ImportWindowTest, openingAShowWithAnUnknownModeImportsIt)
{
    const auto show = newShowFile ("Unknown.lsf");
    runSql (show, "INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) "
                  "VALUES (777, 'Spot left', 0, 99, 4)");
    dialogs->answer (1); // import the missing fixtures now
    ASSERT_TRUE (window().openShow (show));
    EXPECT_EQ (dialogs->boxes()[0].title, "Unknown fixtures");
    EXPECT_FALSE (titles().contains ("Error")); // no download failure, no missing fixture data

    PatchedFixtureModel row;
    row.findByDeviceNumber (4);
    auto* fixture = FixtureProxyFactory::getInstance()->getFixtureProxy (row.getId());
    ASSERT_NE (fixture, nullptr);
    EXPECT_TRUE (fixture->valid);
    EXPECT_EQ (DmxEngine::getInstance()->getCategory (100), AttributeCategory::position); // the pan channel
}
// At show opening too: a page that does not read is told in a box, nothing of the fixture is
// stored, and no box then blames the connection.
TEST_F (ImportWindowTest, anUnknownModeWhosePageDoesNotReadIsRefusedWithABoxAtShowOpening)
{
    const struct
    {
        const char* page;
        const char* garbage;
        const char* refusal;
    } cases[] = {
        { "/fd_channelranges.php?ID=61", "71|0|0|1|0|255|Pan", // a field short
          "Importing Acme : Spot 250 failed: the reply of the online fixture library could not be read. Nothing "
          "of the fixture was imported." },
        { "/fd_lookupfixturemode.php?ID=777", "Acme|Spot 250|Basic", // a field short
          "The reply of the online fixture library at 127.0.0.1 could not be read: it is not a page of the fixture "
          "library. Nothing was taken from it." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        serveAcmeSpot (server);
        dialogs->clear();
        const auto show = newShowFile (File::createLegalFileName (c.page) + ".lsf");
        runSql (show, "INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) "
                      "VALUES (777, 'Spot left', 0, 99, 4)");
        server.setPage (c.page, c.garbage);
        dialogs->answer (1); // import the missing fixtures now
        ASSERT_TRUE (window().openShow (show));

        const auto boxes = dialogs->boxes();
        ASSERT_GE (boxes.size(), 2u); // then the device left without data, and the show's outputs
        EXPECT_EQ (boxes[0].title, "Unknown fixtures");
        EXPECT_EQ (boxes[1].title, "Error");
        EXPECT_EQ (boxes[1].text, c.refusal);
        for (auto& box : boxes)
            EXPECT_FALSE (box.text.startsWith ("Failed to download")) << box.text;
        for (auto* rows : { "FdManufacturers WHERE Name='Acme'", "FdFixtures WHERE Name='Spot 250'",
                            "FdFixtureModes WHERE FixtureModeID IN (777, 778)" })
            EXPECT_EQ (HalvixDatabase::getInstance()->execQuery (String ("SELECT count(*) FROM ") + rows).getIntField (0, -1), 0)
                << rows;
    }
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
