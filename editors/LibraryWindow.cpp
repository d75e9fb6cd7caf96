/*
 * Puts the library tree into a tool window with buttons to create, edit and delete rows, and
 * offers free functions through which other windows select leaves and read the selection. A button
 * leads to a box, the box's texts go to a model, and the tree is then rebuilt from the database,
 * which also happens when a change to one of its tables is announced. Boxes run the message loop,
 * so tree items can vanish while one is open: the code carries kinds, ids and models across a box,
 * not item pointers. The free functions look up the open window on each call and cope with there
 * being none.
 */
#include "editors/LibraryWindow.h"
#include "app/GuiPalette.h"
#include "app/PopupMenuChooser.h"
#include "core/DialogService.h"
#include "core/OutsideText.h"
#include "database/AskUntilStored.h"
#include "database/CuelistModel.h"
#include "database/GroupModel.h"
#include "database/HalvixDatabase.h"
#include "database/LookModel.h"
#include "editors/CuelistComponent.h"
#include "editors/CuelistWindow.h"
#include "editors/ProgrammerPanel.h"
#include "editors/ProgrammerWindow.h"

namespace
{
// The texts of a create or edit box; the field names start with the row's word ("Cue name").
struct RowDialog
{
    // These are untranslated keys, translated only when the box is built. The word is not
    // translated, as it forms the field names.
    const char* title;
    const char* message;
    const char* word;
    const char* numberLabel;
};

const RowDialog newCuelistDialog { "Creating a cuelist...", "Enter the new cuelist details:", "Cuelist", "Number (optional)" };
const RowDialog newCueDialog { "Create a cue...", "Enter the new cue details:", "Cue", "Number (optional)" };
const RowDialog newPaletteDialog { "Create a palette...", "Enter the new palette details:", "Palette", "Number (optional)" };

const RowDialog* editDialogOf (int kind)
{
    static const RowDialog cuelist { "Editing cuelist...", "Modify the cuelist details:", "Cuelist", "Number" };
    static const RowDialog cue { "Editing cue...", "Modify the cue details:", "Cue", "Number (optional)" };
    static const RowDialog palette { "Editing palette...", "Modify the palette details:", "Palette", "Number (optional)" };
    static const RowDialog group { "Editing group...", "Modify the group details:", "Group", "Number (optional)" };
    // Sections, folders and the hidden root have no box, and the null returned for them makes the
    // edit button do nothing.
    switch (kind)
    {
        case LibraryTreeItem::cuelistItem: return &cuelist;
        case LibraryTreeItem::cueItem:     return &cue;
        case LibraryTreeItem::paletteItem: return &palette;
        case LibraryTreeItem::groupItem:   return &group;
        default:                           return nullptr;
    }
}

// Asks for name, number and folder; false when cancelled.
bool askRowDetails (const RowDialog& dialog, String& name, String& number, String& folder)
{
    const String word (dialog.word);
    // The current values go in as the fields' first texts, so the same strings serve for
    // prefilling and for the answer. The order here is the one the indexes below rely on.
    std::vector<DialogService::Field> fields {
        { word + " name", TRANS ("Name"), name },
        { word + " number", TRANS (dialog.numberLabel), number },
        { word + " folder", TRANS ("Library folder (optional)"), folder },
    };
    // On cancel the caller's three strings keep what they held before.
    if (! getDialogService().askFields (TRANS (dialog.title), TRANS (dialog.message), fields))
        return false;
    name = fields[0].value;
    number = fields[1].value;
    folder = fields[2].value;
    return true;
}

// Under the caller's transaction: the three columns change together or not at all.
void writeRowDetails (DbModel& row, const String& name, const String& numberText, const String& folder)
{
    row.setStringColumn ("Name", name, 1);
    // An emptied number field leaves the stored number as it was, whereas an emptied folder field
    // is written and moves the row directly under its section.
    if (numberText.isNotEmpty())
        row.setIntColumn ("Number", leadingInt (numberText), 1);
    row.setStringColumn ("Folder", folder, 1);
}

// The row behind a leaf, through the model of its table.
std::unique_ptr<DbModel> rowModelOf (int kind, int id)
{
    // Covers the same four kinds as editDialogOf, so a kind that has an edit box also has a model
    // here. A new leaf kind must be added to both.
    switch (kind)
    {
        case LibraryTreeItem::cuelistItem: return std::make_unique<CuelistModel> (id);
        case LibraryTreeItem::cueItem:
        case LibraryTreeItem::paletteItem: return std::make_unique<LookModel> (id);
        case LibraryTreeItem::groupItem:   return std::make_unique<GroupModel> (id);
        default:                           return nullptr;
    }
}

// The name as a box's title shows it.
String rowNameOf (int kind, int id)
{
    if (kind == LibraryTreeItem::cuelistItem)
        return shownOutsideText (CuelistModel (id).getName());
    if (kind == LibraryTreeItem::groupItem)
        return shownOutsideText (GroupModel (id).getName());
    // What remains are cues and palettes, which are both looks.
    return shownOutsideText (LookModel (id).getStringColumn ("Name"));
}

// Why the row cannot be deleted now; empty when it can.
String deleteRefusalOf (int kind, int id)
{
    // The first reason that applies is the one shown, so the order of the tests decides the
    // message when a row is in use in several ways.
    switch (kind)
    {
        case LibraryTreeItem::cuelistItem:
            if (CuelistModel (id).isUsedByShowControls())
                return "This cuelist is being used in the show control window, it cannot be deleted";
            // Its working copy would be saved back onto a row that is gone.
            if (auto* editor = getCuelistWindow(); editor != nullptr && editor->getComponent().getEditedCuelistId() == id)
                return "This cuelist is open in the cuelist editor, it cannot be deleted";
            break;
        case LibraryTreeItem::cueItem:
        case LibraryTreeItem::paletteItem:
        {
            const LookModel look (id);
            // Tested ahead of the general use test, so that a palette used in cues gets the
            // message that names the cues.
            if (look.isUsedAsPalette())
                return "This palette is being used in one or more cues, it cannot be deleted";
            if (look.isInUse())
                return kind == LibraryTreeItem::cueItem
                           ? "This cue is being used in one or more cuelists or the show control window, it cannot be deleted"
                           : "This palette is being used in one or more cuelists or the show control window, it cannot be deleted";
            // Its working copy would be saved back onto a row that is gone.
            if (auto* programmer = getProgrammerWindow(); programmer != nullptr && programmer->getPanel().getEditedLookId() == id)
                return kind == LibraryTreeItem::cueItem ? "This cue is open in the programmer, it cannot be deleted"
                                                        : "This palette is open in the programmer, it cannot be deleted";
            break;
        }
        case LibraryTreeItem::groupItem:
            if (GroupModel (id).isUsedByLooks())
                return "This group is being used in one or more cues, it cannot be deleted";
            break;
        default:
            break;
    }
    return {};
}

// Deletes the row in one transaction (the models refuse rows in use again).
void deleteRow (int kind, int id)
{
    switch (kind)
    {
        case LibraryTreeItem::cuelistItem:
            CuelistModel (id).deleteCuelist();
            break;
        case LibraryTreeItem::cueItem:
        case LibraryTreeItem::paletteItem:
            (void) LookModel (id).deleteLook();
            break;
        case LibraryTreeItem::groupItem:
            (void) GroupModel (id).deleteGroup();
            break;
        default:
            break;
    }
}

void showError (const String& text)
{
    getDialogService().showMessage (DialogService::Icon::none, TRANS ("Error"), TRANS (text));
}

LibraryTree* openTree()
{
    // With no library window open the result is null, which each caller has to check.
    auto* window = getLibraryWindow();
    return window != nullptr ? &window->getPanel().getTree() : nullptr;
}

// Selects the leaf alone under a section or one of its folders, opening a closed folder.
void selectLeafInLibrary (int sectionKind, int id)
{
    // The search stays within one section because ids are unique only within a table: cue list 5
    // and look 5 can both exist. If the id is not found, the selection stays as it is.
    auto* tree = openTree();
    auto* section = tree != nullptr ? tree->getSection (sectionKind) : nullptr;
    if (section == nullptr)
        return;
    for (int i = 0; i < section->getNumSubItems(); ++i)
    {
        auto* item = dynamic_cast<LibraryTreeItem*> (section->getSubItem (i));
        if (item == nullptr)
            continue;
        if (item->isLeaf() && item->getId() == id)
        {
            // Selecting with the second argument true drops whatever else was selected.
            item->setSelected (true, true);
            return;
        }
        if (! item->isFolder())
            continue;
        for (int j = 0; j < item->getNumSubItems(); ++j)
        {
            auto* leaf = dynamic_cast<LibraryTreeItem*> (item->getSubItem (j));
            if (leaf != nullptr && leaf->getId() == id)
            {
                if (! item->isOpen())
                    item->setOpen (true);
                leaf->setSelected (true, true);
                return;
            }
        }
    }
}
} // namespace

//==============================================================================
LibraryPanel::LibraryPanel()
    : ColouredBox (GuiPalette::baseColour)
{
    setName ("ColouredBox");
    tree = new LibraryTree();
    // The first fill happens here, before the panel observes the database; later changes arrive
    // through dbChanged.
    tree->rebuild (0);
    addAndMakeVisible (tree);

    toolbar = new NewHalvixToolbar();
    addAndMakeVisible (toolbar);
    newButton = toolbar->addButton (TRANS ("new"), this, false);
    editButton = toolbar->addButton (TRANS ("edit"), this, false);
    deleteButton = toolbar->addButton (TRANS ("delete"), this, false);

    setVisible (true);
    HalvixDatabase::getInstance()->addObserver (this);
}

LibraryPanel::~LibraryPanel()
{
    // Without this the database would go on calling a panel that no longer exists.
    HalvixDatabase::getInstance()->removeObserver (this);
}

void LibraryPanel::resized()
{
    const int barHeight = toolbar->getHeight();
    toolbar->setBounds (0, 0, getWidth(), barHeight);
    // The tree gets what the toolbar leaves. In a panel 20 high with a bar of 30, jmax gives a
    // height of 0 instead of -10.
    tree->setBounds (0, barHeight, getWidth(), jmax (0, getHeight() - barHeight));
}

void LibraryPanel::lookAndFeelChanged()
{
    // The colour was copied when the panel was built, so a new look needs it read again before the
    // repaint.
    fillColour = GuiPalette::baseColour;
    repaint();
}

void LibraryPanel::buttonClicked (Button* button)
{
    if (button == newButton)
        newItem();
    else if (button == editButton)
        editSelectedItem();
    else if (button == deleteButton)
        deleteSelectedItems();
}

void LibraryPanel::dbChanged (const char* table, int id, int)
{
    const String name (table);
    // "Looks" covers both cues and palettes. Passing the changed row's id on opens the folder it
    // now lies in, so an item that was just moved or edited can be seen; changes to other tables
    // leave the tree alone.
    if (name == "Looks" || name == "Cuelists" || name == "Groups")
        tree->rebuild (id);
}

void LibraryPanel::newItem()
{
    PopupMenu menu;
    menu.addItem (1, TRANS ("New cuelist..."));
    menu.addItem (2, TRANS ("New cue..."));
    menu.addItem (3, TRANS ("New palette..."));
    const int choice = choosePopupMenuItem (menu, 20);
    // A menu closed without a choice also ends here.
    if (choice < 1 || choice > 3)
        return;

    const RowDialog& dialog = choice == 1 ? newCuelistDialog : choice == 2 ? newCueDialog : newPaletteDialog;
    // Declared outside the asking lambda and captured by reference, so if the box is asked again
    // it opens with the text typed last instead of empty.
    String name, numberText, folder;
    const auto notStored = choice == 1 ? TRANS ("The cuelist was not created")
                         : choice == 2 ? TRANS ("The cue was not created")
                                       : TRANS ("The palette was not created");
    if (! askUntilStored (notStored, [&] { return askRowDetails (dialog, name, numberText, folder); },
                          [&] {
                              // An empty field becomes -1, which stands for no number given; "12"
                              // becomes 12.
                              const int number = numberText.isEmpty() ? -1 : leadingInt (numberText);
                              if (choice == 1)
                                  CuelistModel().create (name, folder, number);
                              else
                                  LookModel().create (name, folder, choice == 3, number);
                          }))
        return;
    tree->rebuild (0);
}

void LibraryPanel::editSelectedItem()
{
    // The box shows the values of one row, so neither an empty nor a multiple selection will do.
    if (tree->getNumSelectedItems() != 1)
    {
        showError ("Select a single item in the tree to edit!");
        return;
    }
    auto* item = dynamic_cast<LibraryTreeItem*> (tree->getSelectedItem (0));
    const auto* dialog = item != nullptr ? editDialogOf (item->getKind()) : nullptr;
    if (dialog == nullptr)
        return;

    // The last use of the item: the model made from its kind and id is all that the box and the
    // writing need, even if the tree is rebuilt meanwhile.
    auto row = rowModelOf (item->getKind(), item->getId());
    String name = row->getStringColumn ("Name");
    String numberText (row->getIntColumn ("Number"));
    String folder = row->getStringColumn ("Folder");
    // The strings start with the stored values, and the lambdas share them by reference, so what
    // the box returns is exactly what is written.
    if (askUntilStored (TRANS ("The changed details were not stored"),
                        [&] { return askRowDetails (*dialog, name, numberText, folder); },
                        [&] { writeRowDetails (*row, name, numberText, folder); }))
        tree->rebuild (0);
}

void LibraryPanel::deleteSelectedItems()
{
    const int count = tree->getNumSelectedItems();
    if (count == 0)
    {
        showError ("Select at least one item in the tree to delete!");
        return;
    }

    auto& db = *HalvixDatabase::getInstance();
    // While notifications are held back, a deleted row does not trigger a rebuild through
    // dbChanged. Such a rebuild would delete the selected items that the loop still has to reach
    // by index.
    db.suspendNotifications (true);
    for (int i = 0; i < count; ++i)
    {
        // Taken afresh: another window may rebuild the tree while a box is open.
        auto* item = dynamic_cast<LibraryTreeItem*> (tree->getSelectedItem (i));
        // If the selection shrank during a box, its index now lies past the end, and the rest of
        // the run is given up.
        if (item == nullptr)
            break;
        // Selected sections and folders are passed over; deleting a folder item does not delete
        // the rows in it.
        if (item->isLeaf())
            deleteItem (*item);
    }
    // Notifications must be switched on again on the way out, also after the break above. The
    // single rebuild then shows all the deletions together.
    db.suspendNotifications (false);
    tree->rebuild (0);
}

void LibraryPanel::deleteItem (const LibraryTreeItem& item)
{
    // The item may go while a box is open: only its kind and id are used.
    const int kind = item.getKind();
    const int id = item.getId();
    // Read while the row still exists, for the titles of the boxes below.
    const auto name = rowNameOf (kind, id);

    // Asked before the question, so that the user is not made to confirm a deletion that cannot
    // happen.
    if (const auto refusal = deleteRefusalOf (kind, id); refusal.isNotEmpty())
    {
        getDialogService().showMessage (DialogService::Icon::none, name, TRANS (refusal));
        return;
    }

    const char* word = kind == LibraryTreeItem::cuelistItem ? "cuelist"
                       : kind == LibraryTreeItem::cueItem   ? "cue"
                       : kind == LibraryTreeItem::paletteItem ? "palette" : "group";
    // "Delete cue" is translated as a whole and the row's name is added afterwards, so that no
    // name becomes part of a translation key.
    const String title = TRANS ("Delete " + String (word)) + " " + name;
    const String question = TRANS ("Do you want to delete the selected " + String (word) + "?");
    if (! getDialogService().askOkCancel (DialogService::Icon::none, title, question, TRANS ("Yes"), TRANS ("No")))
        return;

    // Checked again: a box ran the message loop, in which another window may have used the row.
    if (const auto refusal = deleteRefusalOf (kind, id); refusal.isNotEmpty())
        getDialogService().showMessage (DialogService::Icon::none, name, TRANS (refusal));
    else
        deleteRow (kind, id);
}

//==============================================================================
LibraryWindow::LibraryWindow()
    : SnapWindow (1, TRANS ("Library"))
{
    panel = new LibraryPanel();
    panel->setSize (300, 600);
    // From here on the window owns the panel and deletes it; the member is only a pointer for
    // getPanel.
    setContentOwned (panel, false);
    setVisible (true);
}

LibraryWindow::~LibraryWindow()
{
    // Either way the shared pointer must stop naming this window, or getLibraryWindow would return
    // a deleted one. The host does it when there is one; otherwise it is cleared here, but only if
    // it still points to this window.
    if (auto* main = getToolWindowHost())
        main->libraryWindowClosed (this);
    else if (libraryWindow == this)
        libraryWindow = nullptr;
}

void LibraryWindow::closeButtonPressed()
{
    closeToolWindow (this);
}

LibraryWindow* getLibraryWindow()
{
    // The shared pointer has a more general type, and the cast yields null when no window is open.
    return dynamic_cast<LibraryWindow*> (libraryWindow);
}

void selectCuelistInLibrary (int cuelistId)
{
    selectLeafInLibrary (LibraryTreeItem::cuelistSection, cuelistId);
}

void selectCueInLibrary (int lookId)
{
    // Only the cue section is searched, so the id of a palette selects nothing, although palettes
    // are looks too.
    selectLeafInLibrary (LibraryTreeItem::cueSection, lookId);
}

void refreshLibraryTree()
{
    if (auto* tree = openTree())
        tree->rebuild (0);
}

int getLibrarySelectedItemCount()
{
    auto* tree = openTree();
    return tree != nullptr ? tree->getNumSelectedItems() : 0;
}

int getLibrarySelectedItemId (int index)
{
    auto* tree = openTree();
    // No window and an index out of range both give -1. A selected section or folder gives 0, so a
    // caller that needs a row must rule out both.
    if (tree == nullptr || index < 0 || index >= tree->getNumSelectedItems())
        return -1;
    auto* item = dynamic_cast<LibraryTreeItem*> (tree->getSelectedItem (index));
    return item != nullptr ? item->getId() : -1;
}

std::vector<int> getLibraryDraggedItemIds()
{
    auto* tree = openTree();
    // Returns a copy of the ids from the last press, so a rebuild during a drop cannot change
    // them. Unlike getDraggedLeafIds, it also holds a 0 for each dragged section or folder.
    return tree != nullptr ? tree->getDraggedIds() : std::vector<int> {};
}

ToolWindowMaker makeLibraryWindowMaker()
{
    ToolWindowMaker maker;
    // The number handed to a maker is ignored, as this window opens on no particular row.
    maker.create = [] (int) -> SnapWindow* { return new LibraryWindow(); };
    return maker;
}

void registerLibraryWindow()
{
    setToolWindowMaker (ToolWindowKind::library, makeLibraryWindowMaker());
}
