/*
 * Turns the saved rows of three tables into a tree of sections, folders and leaves, and turns
 * drops on that tree back into folder names in the rows. An item's kind number carries both its
 * section and its depth, so drag matching and item creation are plain arithmetic on it. A press
 * fixes the dragged ids in the tree, a drop writes the folder to those rows, and the rebuild that
 * follows replaces the items. No item pointer may therefore be kept across a database change.
 */
#include "editors/LibraryTree.h"
#include "app/ToolWindows.h"
#include "core/OutsideText.h"
#include "database/CuelistModel.h"
#include "database/GroupModel.h"
#include "database/HalvixDatabase.h"
#include "database/LookModel.h"
#include "editors/DevicesWindow.h"

#include <map>
#include <string>

namespace
{
// One saved row of a section, as the tree shows it.
struct LibraryRow
{
    int id = 0;
    int number = 0;
    String name, folder;
};

template <typename Model>
LibraryRow rowOf (const Model& model, const String& name)
{
    return { model.getId(), model.getIntColumn ("Number"), name, model.getStringColumn ("Folder") };
}

// The sections in the tree's order.
struct Section
{
    int sectionKind;
    const char* text;
    std::vector<LibraryRow> (*read)();
};

// This order is the one on screen and differs from the kind numbers: cues (7) stand before
// palettes (4). Both read the same table of looks through different queries.
const Section sections[] = {
    { LibraryTreeItem::cuelistSection, "Cue Lists", []
      {
          std::vector<LibraryRow> rows;
          for (auto& list : CuelistModel::getAll())
              rows.push_back (rowOf (list, list.getName()));
          return rows;
      } },
    { LibraryTreeItem::cueSection, "Cues", []
      {
          std::vector<LibraryRow> rows;
          for (auto& look : LookModel::getCueLooks())
              rows.push_back (rowOf (look, look.getStringColumn ("Name")));
          return rows;
      } },
    { LibraryTreeItem::paletteSection, "Palettes", []
      {
          std::vector<LibraryRow> rows;
          for (auto& look : LookModel::getPalettes())
              rows.push_back (rowOf (look, look.getStringColumn ("Name")));
          return rows;
      } },
    { LibraryTreeItem::groupSection, "Groups", []
      {
          std::vector<LibraryRow> rows;
          for (auto& group : GroupModel::getLibraryGroups())
              rows.push_back (rowOf (group, group.getName()));
          return rows;
      } },
};

// The section kind of any kind (a section, its folders and its leaves).
int sectionKindOf (int kind)
{
    // Kinds come in threes, so this takes off the distance from the section: for 8, (8 - 1) % 3 is
    // 1, giving 7; for 9 it is 2, again 7; 7 stays 7.
    return kind <= 0 ? 0 : kind - (kind - 1) % 3;
}

// Writes a folder name into the row behind a dragged item.
void setFolderOfRow (const String& description, int id, const String& folder)
{
    // A description that names no leaf kind falls through, and nothing is written.
    if (description == "Group")
        GroupModel (id).setStringColumn ("Folder", folder, 1);
    else if (description == "Palette" || description == "Cue")
        LookModel (id).setStringColumn ("Folder", folder, 1);
    else if (description == "Cuelist")
        CuelistModel (id).setStringColumn ("Folder", folder, 1);
}
} // namespace

//==============================================================================
LibraryTreeItem::LibraryTreeItem (LibraryTree* owner, int itemKind, int itemId, const String& itemText)
    : tree (owner), kind (itemKind), id (itemId), folderName (isFolder() ? itemText : String())
{
    // Names come from the show file: a long one is shown cut, which the tree draws at once.
    text = shownOutsideText (itemText);
}

bool LibraryTreeItem::isSection() const
{
    return kind > 0 && kind % 3 == 1;
}

bool LibraryTreeItem::isFolder() const
{
    return kind > 0 && kind % 3 == 2;
}

bool LibraryTreeItem::isLeaf() const
{
    // The test for kind > 0 matters here: the hidden root is 0, and 0 % 3 would make it a leaf.
    return kind > 0 && kind % 3 == 0;
}

bool LibraryTreeItem::mightContainSubItems()
{
    return isSection() || isFolder();
}

String LibraryTreeItem::dragDescriptionOf (int kind)
{
    switch (kind)
    {
        case cuelistItem: return "Cuelist";
        case paletteItem: return "Palette";
        case cueItem:     return "Cue";
        case groupItem:   return "Group";
        default:          return "LibraryWindowTree";
    }
}

var LibraryTreeItem::getDragSourceDescription()
{
    // An empty var tells the tree view that no drag may start from this item.
    if (! pressMayDrag())
        return {};
    return dragDescriptionOf (kind);
}

bool LibraryTreeItem::isInterestedInDragSource (const DragAndDropTarget::SourceDetails& details)
{
    if (! (isSection() || isFolder()))
        return false;
    const auto description = details.description.toString();
    // A section's kind plus 2 is its leaf kind: a cue folder (8) belongs to section 7 and so takes
    // only "Cue" (9). A palette is refused there, although both are rows of the same table.
    return description != "LibraryWindowTree" && description == dragDescriptionOf (sectionKindOf (kind) + 2);
}

void LibraryTreeItem::itemDoubleClicked (const MouseEvent&)
{
    auto* main = getToolWindowHost();
    if (main == nullptr)
        return;
    // Opened as its button would open it: never beside the patch window.
    if (kind == cuelistItem)
    {
        if (toolWindowMayOpen (ToolWindowKind::cuelist))
            main->openCuelistWindow (id);
    }
    else if (kind == paletteItem || kind == cueItem)
    {
        if (toolWindowMayOpen (ToolWindowKind::programmer))
            main->openProgrammerWindow (id);
    }
}

void LibraryTreeItem::itemClicked (const MouseEvent&)
{
    auto* owner = getOwnerView();
    if (owner == nullptr)
        return;

    // Counted before the selection is narrowed below, so it may be higher than what is left
    // selected.
    const int count = owner->getNumSelectedItems();
    // A selection holds items of one kind only.
    for (int i = 0; i < count; ++i)
    {
        auto* other = dynamic_cast<LibraryTreeItem*> (owner->getSelectedItem (i));
        if (other != nullptr && other->kind != kind)
        {
            // The second argument deselects all other items, leaving the clicked one alone.
            setSelected (true, true);
            break;
        }
    }

    // A group stands for its devices: they become the device browser's selection.
    if (kind == groupItem)
    {
        if (auto* devices = getDevicesWindow())
        {
            // The device browser gets one group's devices at a time, so several selected groups
            // shrink to the clicked one.
            if (count > 1)
                setSelected (true, true);
            devices->currentGroupId = id;
            devices->setSelectedDeviceNumbers (GroupModel (id).getDeviceNumbers(), false, false);
        }
    }
    // What a drag from this press drops, whatever the selection does meanwhile.
    tree->takeDraggedItems();
}

void LibraryTreeItem::itemDropped (const DragAndDropTarget::SourceDetails& details, int)
{
    const auto description = details.description.toString();
    // An empty folder name is how a row says it lies directly under its section.
    const auto folder = isSection() ? String() : folderName;

    // A copy of the ids taken at the press. Leaves only: sections and folders have id 0, which is
    // no row.
    const auto ids = tree->getDraggedLeafIds();

    // One transaction: the tree is rebuilt once, at its end, and a failure changes nothing.
    // That rebuild deletes this item, so nothing of it is used after the commit.
    const ScopedTransaction transaction;
    for (int rowId : ids)
        setFolderOfRow (description, rowId, folder);
}

//==============================================================================
LibraryTree::LibraryTree()
    : root (std::make_unique<LibraryTreeItem> (this, LibraryTreeItem::hiddenRoot, 0, "Root"))
{
    setRootItemVisible (false);
    setRootItem (root.get());
    setMultiSelectEnabled (true);
}

LibraryTree::~LibraryTree()
{
    // The view must let go of the root first, since the unique_ptr deletes it before the base
    // class is destroyed.
    setRootItem (nullptr);
}

void LibraryTree::rebuild (int idToReveal)
{
    {
        // Remembers the open items by this block's start and puts them back at its end. The block
        // closes before the sections are opened below, so these end up open even if the user had
        // closed them.
        const TreeOpennessRestorer keepOpenness (*root);
        root->clearSubItems();

        for (auto& section : sections)
        {
            auto* sectionItem = new LibraryTreeItem (this, section.sectionKind, 0, TRANS (section.text));
            root->addSubItem (sectionItem);

            // By byte, so by character code: upper case before lower case.
            std::map<std::string, LibraryTreeItem*> folders;
            // Rows without a folder join the section at once, while folders wait in the map until
            // the loop is over, so folders follow the loose rows.
            for (auto& row : section.read())
            {
                LibraryTreeItem* parent = sectionItem;
                if (row.folder.isNotEmpty())
                {
                    // A name seen for the first time gets a null entry here, which is the sign to
                    // create its item. Later rows with the same folder reuse it.
                    auto& folder = folders[row.folder.toStdString()];
                    if (folder == nullptr)
                    {
                        folder = new LibraryTreeItem (this, section.sectionKind + 1, 0, row.folder);
                        folder->setOpen (false);
                    }
                    parent = folder;
                }
                parent->addSubItem (new LibraryTreeItem (this, section.sectionKind + 2, row.id,
                                                         String (row.number) + " : " + row.name));
                // Ids are compared in each section, though cue lists, looks and groups number
                // their rows separately: id 5 may open a cue list folder and a group folder in the
                // same rebuild.
                if (idToReveal != 0 && row.id == idToReveal)
                    parent->setOpen (true);
            }
            // Until this point only the map knows the folder items; now the section takes them
            // over.
            for (auto& [name, folder] : folders)
                sectionItem->addSubItem (folder);
        }
    }
    for (int i = 0; i < root->getNumSubItems(); ++i)
        root->getSubItem (i)->setOpen (true);
}

LibraryTreeItem* LibraryTree::getSection (int sectionKind)
{
    for (int i = 0; i < root->getNumSubItems(); ++i)
        if (auto* item = dynamic_cast<LibraryTreeItem*> (root->getSubItem (i)); item != nullptr && item->getKind() == sectionKind)
            return item;
    return nullptr;
}

void LibraryTree::takeDraggedItems()
{
    // Each press replaces the ids of the one before, so an old drag leaves nothing behind.
    draggedIds.clear();
    draggedLeafIds.clear();
    for (auto* item : getSelectedLibraryItems())
    {
        draggedIds.push_back (item->getId());
        if (item->isLeaf())
            draggedLeafIds.push_back (item->getId());
    }
}

std::vector<LibraryTreeItem*> LibraryTree::getSelectedLibraryItems() const
{
    std::vector<LibraryTreeItem*> items;
    for (int i = 0; i < getNumSelectedItems(); ++i)
        if (auto* item = dynamic_cast<LibraryTreeItem*> (getSelectedItem (i)))
            items.push_back (item);
    return items;
}
