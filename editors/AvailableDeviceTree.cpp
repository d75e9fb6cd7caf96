/*
 * Fills a tree from the fixture database and remembers which mode a press picked. The pressed item
 * finds the box around its tree and leaves its mode id there. The drag itself carries only a word
 * for the kind of item, so the id has to be read from the box. Rebuilding replaces the whole item
 * tree but leaves that remembered id alone.
 */
#include "editors/AvailableDeviceTree.h"
#include "app/DragEnding.h"
#include "app/GuiPalette.h"
#include "database/FdManufacturerModel.h"
#include "editors/ImportWindow.h"

AvailableTreeItem::AvailableTreeItem (const String& shownText, bool standsForMode, int modeId)
    : isMode (standsForMode), fixtureModeId (modeId)
{
    text = shownText;
}

// A press on anything but a mode stores 0, so the mode of an earlier press cannot linger. With no
// view or no surrounding box, nothing is stored.
void AvailableTreeItem::itemClicked (const MouseEvent&)
{
    auto* view = getOwnerView();
    if (auto* owner = view != nullptr ? view->findParentComponentOfClass<TreeAndSlider>() : nullptr)
        owner->takeDraggedMode (isMode ? fixtureModeId : 0);
}

var AvailableTreeItem::getDragSourceDescription()
{
    // An empty var tells the TreeView that this item starts no drag.
    if (! pressMayDrag())
        return {};
    return isMode ? "AvailableDevice" : "AvailableDeviceTree";
}

TreeAndSlider::TreeAndSlider()
    : ColouredBox (GuiPalette::baseColour), strip (GuiPalette::darkerColour)
{
    tree.setMultiSelectEnabled (false);
    tree.setRootItemVisible (false);
    addAndMakeVisible (tree);

    copies.setName ("NumCopies");
    copies.setRange (1.0, 512.0, 1.0);
    copies.setValue (1.0, dontSendNotification);
    copies.setTextBoxStyle (Slider::TextBoxLeft, false, 50, 20);
    label.setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::bold));
    getNewFixtures.addListener (this);

    // The strip is a member: keep the box from deleting it with its children.
    addAndMakeVisible (strip);
    // These three are laid out in the strip's own coordinates: the tallest end at y 30, within its
    // height of 35.
    strip.addAndMakeVisible (label);
    strip.addAndMakeVisible (copies);
    strip.addAndMakeVisible (getNewFixtures);
    label.setBounds (5, 5, 120, 23);
    copies.setBounds (130, 5, 110, 25);
    getNewFixtures.setBounds (250, 5, 140, 25);
    lookAndFeelChanged();
    rebuildTree();
}

TreeAndSlider::~TreeAndSlider()
{
    getNewFixtures.removeListener (this);
    // The view does not own its root item, and root is destroyed before tree, so the view must let
    // go of it first.
    tree.setRootItem (nullptr);
    strip.removeAllChildren();
    removeAllChildren();
}

void TreeAndSlider::rebuildTree()
{
    // A drag from the tree ends first, so the target it is over gives back its highlight; then
    // the items go while the tree holds them, so it drops their rows too: the row a drag keeps
    // would otherwise be drawn from a deleted item.
    if (auto* container = DragAndDropContainer::findParentDragContainerFor (&tree);
        container != nullptr && container->isDragAndDropActive())
        endDragsInProgress();
    if (root != nullptr)
        root->clearSubItems();
    tree.setRootItem (nullptr);
    root = std::make_unique<AvailableTreeItem> ("Root", false, 0);

    for (auto& manufacturer : FdManufacturerModel::getAll())
    {
        const auto fixtures = manufacturer.getFixtures();
        if (fixtures.empty())
            continue;
        // addSubItem takes ownership, so deleting the root frees every node below it.
        auto* maker = new AvailableTreeItem (manufacturer.getStringColumn ("Name"), false, 0);
        root->addSubItem (maker);
        for (auto& fixture : fixtures)
        {
            const auto modes = fixture.getModes();
            const auto fixtureName = fixture.getStringColumn ("Name");
            // A fixture with one mode becomes a leaf that is that mode under the fixture's name.
            // With modes 7 and 8 it becomes a branch with id 0 and two leaves carrying 7 and 8.
            if (modes.size() == 1)
            {
                maker->addSubItem (new AvailableTreeItem (fixtureName, true, modes[0].getId()));
                continue;
            }
            auto* item = new AvailableTreeItem (fixtureName, false, 0);
            maker->addSubItem (item);
            for (auto& mode : modes)
                item->addSubItem (new AvailableTreeItem (mode.getStringColumn ("Name"), true, mode.getId()));
        }
    }
    tree.setRootItem (root.get());
    tree.setRootItemVisible (false);
}

int TreeAndSlider::getSelectedModeId() const
{
    // Without a selection the item is null, the cast stays null and the result is 0.
    auto* item = dynamic_cast<AvailableTreeItem*> (tree.getSelectedItem (0));
    return item != nullptr && item->isMode ? item->fixtureModeId : 0;
}

void TreeAndSlider::resized()
{
    const int w = getWidth(), h = getHeight();
    // At a height of 400 the tree spans 5 to 350 and the strip 360 to 395.
    tree.setBounds (5, 5, w - 10, h - stripHeight - 20);
    strip.setBounds (5, h - stripHeight - 5, w - 10, stripHeight);
}

// The boxes and the label hold copies of the palette colours, so these are taken again here. The
// constructor calls this too, as nothing else colours the label.
void TreeAndSlider::lookAndFeelChanged()
{
    fillColour = GuiPalette::baseColour;
    strip.fillColour = GuiPalette::darkerColour;
    label.setColour (Label::textColourId, GuiPalette::textColour);
    repaint();
}

void TreeAndSlider::buttonClicked (Button* button)
{
    if (button == &getNewFixtures)
        runFixtureImport (getTopLevelComponent());
}

AvailableDeviceTree::AvailableDeviceTree()
    : HeaderCanvas ("Fixture Library"), treeAndSlider (new TreeAndSlider())
{
    setContent (treeAndSlider);
}
