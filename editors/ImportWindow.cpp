/*
 * Runs the import of fixtures from the online library: an optional log-in, a window with a tree of
 * manufacturers and their fixtures, and the import of a chosen one. runFixtureImport() drives it
 * and loads the manufacturers before the window is shown; a manufacturer's fixtures are fetched
 * when its row is first opened. Lists are fetched on another thread while the message thread keeps
 * dispatching, so code that resumes after a fetch first checks that its panel still exists.
 * Database notifications stay suspended from before the window is made until it has been
 * destroyed.
 */
#include "editors/ImportWindow.h"
#include "app/GuiPalette.h"
#include "app/SnapWindow.h"
#include "core/DialogService.h"
#include "core/ModalLoops.h"
#include "database/HalvixDatabase.h"
#include "editors/ImportTasks.h"
#include "fixtures/OnlineFixtureLibrary.h"

namespace
{
// Set just while runFixtureImport() runs the window's modal loop, so it is null while the
// manufacturers are still loading. The window lives on that function's stack and isn't owned here.
ImportWindow* openImportWindow = nullptr;

const char* const descriptionText =
    "This is a realtime list of fixtures available in the Lumetra online library. Find the fixture you need, then "
    "click 'Import fixture' to use it in your show.\n\nThese fixtures are contributed by our user community and "
    "Brastel support. If you find any problems, please log into the library and leave feedback against the fixture "
    "so we can resolve issues promptly.\n\nThe quality of the library relies on your feedback - so thanks in "
    "advance for your support!";

// What a list request gave.
template <typename Record>
struct ListReply
{
    std::vector<Record> records;
    // When failed is set the records are not used, and unreadable then picks which of the two
    // boxes is shown.
    bool failed = false, unreadable = false;
};

// Fetches a list on a thread of its own behind the waiting window; false when it was cancelled.
template <typename Record, typename Fetch>
bool fetchList (Fetch fetch, ListReply<Record>& reply, Component* centreAround)
{
    // The fetch is copied into the request because the job may outlive this call after a quit. For
    // the same reason the callers' lambdas capture names and log-in by value, never a tree item or
    // the panel.
    const std::function<ListReply<Record>()> request = [fetch] {
        ListReply<Record> fetched;
        fetched.records = fetch (fetched.failed, &fetched.unreadable);
        return fetched;
    };
    return LibraryRequestTask::fetch (request, reply, centreAround);
}

// The box of a list that could not be used.
void showListFailure (bool unreadable)
{
    if (unreadable)
        showLibraryReplyUnreadable (false);
    else
        showLibraryUnreachable();
}
} // namespace

void showLibraryUnreachable()
{
    getDialogService().showNotice (TRANS ("Error"), TRANS ("Failed contacting ") + OnlineFixtureLibrary::getHostName()
                                                        + TRANS (", please check you have a working internet connection and try again."));
}

//==============================================================================
ImportTreeItem::ImportTreeItem (ImportPanel& panel, int itemLevel, int id, const String& shownText,
                                const String& user, const String& pass)
    : owner (panel), level (itemLevel), onlineId (id), userName (user), password (pass)
{
    text = shownText;
}

// Loads a manufacturer's fixtures on demand. Level 0 is the root, 1 a manufacturer and 2 a
// fixture, so only level 1 has anything to fetch, and childrenLoaded keeps a reopened row from
// adding its fixtures twice.
void ImportTreeItem::itemOpennessChanged (bool isNowOpen)
{
    if (level != 1 || ! isNowOpen || childrenLoaded)
        return;
    ListReply<OnlineFixtureModel> reply;
    // The wait dispatches messages, so the panel, and this item with it, may be gone when
    // fetchList() returns. The check has to come before any member is touched.
    const Component::SafePointer<ImportPanel> panel (&owner);
    const bool answered = fetchList (
        [manufacturer = OnlineManufacturerModel (onlineId, text), user = userName, pass = password] (bool& unusable,
                                                                                                     bool* unreadable) {
            return OnlineFixtureLibrary::getInstance().getFixtures (manufacturer, user, pass, unusable, unreadable);
        },
        reply, &owner);
    if (panel == nullptr)
        return;
    if (! answered)
    {
        // Closing calls this method again with isNowOpen false, which returns at the first test.
        setOpen (false); // cancelled: the next opening asks again
        return;
    }
    if (reply.failed)
    {
        showListFailure (reply.unreadable); // the next opening asks again
        return;
    }
    for (auto& fixture : reply.records)
    {
        auto* item = new ImportTreeItem (owner, 2, fixture.id, fixture.name, userName, password);
        item->text2 = fixture.text2;
        item->text3 = fixture.text3;
        addSubItem (item);
    }
    // Set only after a usable reply, so a cancelled or failed fetch can be repeated. An empty list
    // counts as loaded and is not asked for again.
    childrenLoaded = true;
}

void ImportTreeItem::itemClicked (const MouseEvent&)
{
    owner.itemClicked (*this);
}

//==============================================================================
ImportPanel::ImportPanel()
    : ColouredBox (GuiPalette::baseColour),
      link (TRANS ("Visit the online fixture library..."), URL (OnlineFixtureLibrary::getRootAddress()))
{
    description.setMultiLine (true, true);
    description.setReadOnly (true);
    description.setCaretVisible (false);
    description.setScrollbarsShown (false);
    description.setText (TRANS (descriptionText), false);
    link.setTooltip (TRANS ("Visit the online fixture library..."));
    link.setFont (Font ("Arial", (float) GuiPalette::largeFontSize, Font::bold), false, Justification::centred);
    tree.setMultiSelectEnabled (false);
    tree.setRootItemVisible (true);
    // Stays disabled until itemClicked() reports a fixture row.
    importButton.setEnabled (false);
    importButton.addListener (this);

    for (Component* c : std::initializer_list<Component*> { &group, &description, &link, &tree, &importButton })
        addAndMakeVisible (c);
    lookAndFeelChanged();
}

ImportPanel::~ImportPanel()
{
    importButton.removeListener (this);
    // The tree view only points at the root item, which the panel owns, so it is detached before
    // the members are destroyed.
    tree.setRootItem (nullptr);
    removeAllChildren(); // members, not the box's to delete
}

// Rebuilds the tree from the root down and returns true only when the manufacturers were added. On
// false the caller does not show the window; a failure has then already been told, a cancel is
// silent.
bool ImportPanel::loadManufacturers (const String& userName, const String& password)
{
    // The view and chosenFixture both point into the old tree, so they are cleared before the
    // assignment to root deletes it.
    tree.setRootItem (nullptr);
    chosenFixture = nullptr;
    importButton.setEnabled (false);
    root = std::make_unique<ImportTreeItem> (*this, 0, 0, TRANS ("Online fixture database"), userName, password);
    tree.setRootItemVisible (true);
    // The root is level 0, so opening it fetches nothing.
    root->setOpen (true);
    tree.setRootItem (root.get());

    ListReply<OnlineManufacturerModel> reply;
    const Component::SafePointer<ImportPanel> panel (this);
    if (! fetchList (
            [user = userName, pass = password] (bool& unusable, bool* unreadable) {
                return OnlineFixtureLibrary::getInstance().getManufacturers (user, pass, unusable, unreadable);
            },
            reply, this)
        || panel == nullptr)
        return false; // cancelled: no window, no error
    if (reply.failed)
    {
        showListFailure (reply.unreadable);
        return false;
    }
    // Each manufacturer row carries the log-in, which its own fixture request needs later. The
    // root takes ownership of the rows.
    for (auto& manufacturer : reply.records)
        root->addSubItem (new ImportTreeItem (*this, 1, manufacturer.id, manufacturer.name, userName, password));
    return true;
}

void ImportPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The text's height is known once it is laid out at its width.
    description.setBounds (16, 16, w - 32, 1);
    // The height is kept at 1 or more, and everything below is placed from it. In a 500 by 600
    // panel with t = 200, the link spans 216 to 240, the group ends at 252, the tree spans 262 to
    // 545 and the button 565 to 590.
    const int t = jmax (1, description.getTextHeight());
    description.setSize (w - 32, t);
    link.setBounds (50, t + 16, w - 100, 24);
    group.setBounds (6, 0, w - 12, t + 52);
    tree.setBounds (10, t + 62, w - 20, h - t - 117);
    importButton.setBounds (10, h - 35, 130, 25);
}

void ImportPanel::lookAndFeelChanged()
{
    fillColour = GuiPalette::baseColour;
    description.setColour (TextEditor::backgroundColourId, GuiPalette::baseColour);
    description.setColour (TextEditor::textColourId, GuiPalette::textColour);
    description.setColour (TextEditor::outlineColourId, Colours::transparentBlack);
    description.setColour (TextEditor::shadowColourId, Colours::transparentBlack);
    // The text colour set above applies to text inserted later, so the description already in the
    // editor has to be recoloured explicitly.
    description.applyColourToAllText (GuiPalette::textColour);
    repaint();
}

void ImportPanel::itemClicked (ImportTreeItem& item)
{
    // Clicking the root or a manufacturer drops an earlier choice, so the button never imports a
    // fixture that is no longer the clicked row.
    chosenFixture = item.level == 2 ? &item : nullptr;
    importButton.setEnabled (chosenFixture != nullptr);
}

void ImportPanel::buttonClicked (Button* button)
{
    if (button != &importButton)
        return;
    if (chosenFixture != nullptr)
        importChosenFixture();
    else
        importAllFixtures(); // the button is disabled then: kept for a caller of its own
}

void ImportPanel::importChosenFixture()
{
    // A fixture row's parent is its manufacturer row, the only place where the manufacturer's name
    // is held.
    auto* parent = dynamic_cast<ImportTreeItem*> (chosenFixture->getParentItem());
    const auto manufacturerName = parent != nullptr ? parent->text : String();
    const auto fixtureName = chosenFixture->text;
    if (! getDialogService().askOkCancel (DialogService::Icon::none, TRANS ("Import single fixture"),
                                          TRANS ("Import") + " " + manufacturerName + " : " + fixtureName + "\n\n"
                                              + TRANS ("Do you want to continue?"),
                                          TRANS ("Yes"), TRANS ("No")))
        return;

    ImportOneTask task (manufacturerName, fixtureName, chosenFixture->onlineId, this);
    task.runThread();
    // runThread()'s result can be ignored because the task keeps its outcome. Passing true makes
    // this box also report a download that broke off.
    task.showOutcome (true);
}

void ImportPanel::importAllFixtures()
{
    if (! getDialogService().askOkCancel (
            DialogService::Icon::none, TRANS ("Import all fixtures"),
            TRANS ("Warning! You are about to import ALL available fixture definitions from the online library. This "
                   "will take some time, and will overwrite your local fixture library. You may want to make a backup "
                   "copy of your local fixture library before proceeding. \n\nDo you want to continue?"),
            TRANS ("Yes"), TRANS ("No")))
        return;

    ImportAllTask task (this);
    task.runThread();
    // A broken download and an unreadable reply get the same boxes as a failed list. With those
    // handled here, showOutcome() is told not to report download failures.
    if (task.getResult() == ImportResult::failed || task.getResult() == ImportResult::refused)
        showListFailure (task.getResult() == ImportResult::refused);
    else
        task.showOutcome (false); // a part the library refused, or a Cancel that came too late
}

//==============================================================================
ImportWindow::ImportWindow()
    : DocumentWindow (TRANS ("Import Fixtures"), GuiPalette::darkerColour, DocumentWindow::allButtons, true)
{
    setTitleBarHeight (20);
    setResizable (true, false);
    panel = new ImportPanel();
    panel->setSize (500, 600);
    // The window takes ownership of the panel and fits itself to the panel's size; the panel
    // pointer kept here is just for access.
    setContentOwned (panel, true);
    const auto minimum = SnapWindow::getMinimumSize (-1);
    setResizeLimits (minimum.x, minimum.y, 0x3fffffff, 0x3fffffff); // the framework's "no maximum"
}

void ImportWindow::closeButtonPressed()
{
    // Ends the modal loop in runFixtureImport(), which then destroys the window as its scope
    // closes.
    exitModalState (0);
}

ImportWindow* getOpenImportWindow()
{
    return openImportWindow;
}

void runFixtureImport (Component* patchWindow)
{
    std::vector<DialogService::Field> logIn { { "Name", TRANS ("Name:"), {} }, { "Password", TRANS ("Password:"), {}, true } };
    String userName, password;
    // Declining leaves both strings empty and the import carries on without a log-in.
    if (getDialogService().askFields (DialogService::Icon::question, TRANS ("[Optional] Fixture Library Log-In"),
                                      TRANS ("To access private fixtures, enter your library login details.\nClick 'No thanks' to access the public shared fixtures."),
                                      logIn, TRANS ("Log In"), TRANS ("No thanks")))
    {
        userName = logIn[0].value.trim();
        password = logIn[1].value.trim();
    }
    logIn.clear();

    auto& database = *HalvixDatabase::getInstance();
    database.suspendNotifications (true);
    {
        // The inner scope destroys the window and its tree before notifications resume.
        ImportWindow window;
        window.centreAroundComponent (patchWindow, 500, 600);
        if (window.getPanel().loadManufacturers (userName, password))
        {
            // Declared after the window, so the previous pointer is restored before the window is
            // destroyed and getOpenImportWindow() can't return a dead one.
            const ScopedValueSetter<ImportWindow*> shown (openImportWindow, &window);
            window.setVisible (true);
            ModalLoopScope loop;
            window.runModalLoop();
        }
    }
    // The library's changes reach the patch window once, here.
    database.suspendNotifications (false);
}
