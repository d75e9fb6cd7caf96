/*
 * Builds the tabbed views of the device browser and turns their toolbar clicks into actions. A
 * click goes first to handleCommonButton, which serves the buttons the panels share, and then to
 * the panel's own buttons. The Physical panel also runs the layout menu, which moves icons and
 * sets the background. DevicesWindowTabs makes the panels, publishes them in the globals and sets
 * those to null after deleting the panels.
 */
#include "editors/DevicesPanels.h"
#include "app/AppSettings.h"
#include "app/GuiPalette.h"
#include "app/HtmlHelpWindow.h"
#include "core/DialogService.h"
#include "database/AskUntilStored.h"
#include "database/GroupModel.h"
#include "app/PopupMenuChooser.h"
#include "database/ThingModel.h"
#include "editors/DeviceGrid.h"
#include "editors/DevicePhysical.h"
#include "editors/BeamWindow.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicesTree.h"
#include "editors/DevicesWindow.h"
#include "editors/LibraryWindow.h"

DevicesTreePanel* devicesTreePanel = nullptr;
DevicesPhysicalPanel* devicesPhysicalPanel = nullptr;
DevicesGridPanel* devicesGridPanel = nullptr;

// Asks and stores in two steps that share the locals by reference, so askUntilStored can run both
// again. The name decides the case: an unused one makes a new group, one already in the library
// updates that group, with its devices replaced only after a Yes.
void saveSelectionAsGroup (const DeviceSelectionView& view, const String& title, const String& message)
{
    String name, numberText, folder;
    GroupModel group;
    bool replace = false, created = false;
    auto ask = [&]
    {
        std::vector<DialogService::Field> fields { { "Group name", TRANS ("Name"), name },
                                                   { "Group number", TRANS ("Number (optional)"), numberText },
                                                   { "Group folder", TRANS ("Library folder (optional)"), folder } };
        if (! getDialogService().askFields (DialogService::Icon::none, title, message, fields, TRANS ("OK"), TRANS ("Cancel")))
            return false;
        name = fields[0].value;
        numberText = fields[1].value;
        folder = fields[2].value;
        // Only a library group is replaced: a look's own groups have no name and are no one's to overwrite.
        group = GroupModel();
        // An earlier round may have found a group or had a Yes, so both are reset before the new
        // name is looked up.
        replace = false;
        if (! group.findLibraryGroupByName (name))
            return true;
        // Closed without a choice (Escape, a quit) is no "No": nothing is stored.
        const int answer = getDialogService().askChoice (DialogService::Icon::none, TRANS ("Save group"),
                                                         TRANS ("Group already exists. Do you want to overwrite it with the current selection?"),
                                                         { TRANS ("Yes"), TRANS ("No") });
        // Yes gives 1, a closed box 0. No also goes on to store: the group found keeps its devices
        // but takes the name, number and folder typed.
        replace = answer == 1;
        return answer != 0;
    };
    auto store = [&]
    {
        created = group.getId() == 0;
        if (created)
        {
            // An empty number goes in as -1, which recordSelectionAsGroupByName also passes when
            // no number was chosen; "12" goes in as 12.
            group.create (true, name, folder, view.getSelectedDeviceNumbers(),
                          numberText.isEmpty() ? -1 : numberText.getIntValue());
            return;
        }
        if (replace)
            group.setDevices (view.getSelectedDeviceNumbers());
        group.setStringColumn ("Name", name, 1);
        // An empty number leaves the group's old one as it is, but an empty folder is written like
        // any other.
        if (numberText.isNotEmpty())
            group.setIntColumn ("Number", numberText.getIntValue(), 1);
        group.setStringColumn ("Folder", folder, 1);
    };
    // A save the show refused (a full disk) asks again with what was typed.
    if (askUntilStored (TRANS ("The group was not stored"), ask, store) && created)
        refreshLibraryTree();
}

DevicesPanelBase::DevicesPanelBase()
    : ColouredBox (&GuiPalette::baseColour)
{
    setName ("ColouredBox");
    toolbar = new NewHalvixToolbar();
    addAndMakeVisible (toolbar);
}

void DevicesPanelBase::resized()
{
    const int toolbarHeight = toolbar->getHeight() > 0 ? toolbar->getHeight() : 30;
    toolbar->setBounds (0, 0, getWidth(), toolbarHeight);
    if (viewComponent != nullptr)
        viewComponent->setBounds (0, toolbarHeight, getWidth(), getHeight() - toolbarHeight);
}

bool DevicesPanelBase::handleCommonButton (Button* button, const DeviceSelectionView& view, const String& saveTitle,
                                           const String& saveMessage)
{
    if (button == highlightButton)
    {
        // The flag comes first, because updateHighlightLayer reads it to choose between lighting
        // the selection and leaving the layer empty.
        highlightMode = button->getToggleState();
        updateHighlightLayer();
    }
    else if (button == saveGroupButton)
        saveSelectionAsGroup (view, saveTitle, saveMessage);
    else if (button == helpButton)
        new HtmlHelpWindow (this, "DevHelp.html", 600, 350, TRANS ("Help"));
    else
        return false;
    return true;
}

namespace
{
// The button flips its own state before the listener is called, so buttonClicked reads the new
// state and need not toggle it.
HalvixButton* addToggle (NewHalvixToolbar& toolbar, const String& text, Button::Listener* listener, bool right)
{
    auto* button = toolbar.addButton (text, listener, right);
    button->setClickingTogglesState (true);
    return button;
}
} // namespace

DevicesTreePanel::DevicesTreePanel()
{
    tree = new DevicesTree();
    viewComponent = tree;
    addAndMakeVisible (tree);
    highlightButton = addToggle (*toolbar, TRANS ("highlight mode"), this, false);
    saveGroupButton = toolbar->addButton (TRANS ("save group"), this, false);
    helpButton = toolbar->addButton ("?", this, true);
}

void DevicesTreePanel::buttonClicked (Button* button)
{
    handleCommonButton (button, *tree, TRANS ("Save selection as a group..."), TRANS ("Enter a name for the group:"));
}

DevicesGridPanel::DevicesGridPanel()
{
    grid = new DeviceGrid();
    viewComponent = grid;
    addAndMakeVisible (grid);
    highlightButton = addToggle (*toolbar, TRANS ("highlight mode"), this, false);
    saveGroupButton = toolbar->addButton (TRANS ("save group"), this, false);
    monitorButton = addToggle (*toolbar, TRANS ("monitor live output"), this, true);
    helpButton = toolbar->addButton ("?", this, true);
}

void DevicesGridPanel::buttonClicked (Button* button)
{
    if (handleCommonButton (button, *grid, TRANS ("Save Group"), TRANS ("Save current selection as a new group...")))
        return;
    if (button == monitorButton)
        grid->setMonitorLiveOutput (button->getToggleState());
}

DevicesPhysicalPanel::DevicesPhysicalPanel()
{
    viewport = new DevicePhysicalVP();
    viewComponent = viewport;
    addAndMakeVisible (viewport);
    highlightButton = addToggle (*toolbar, TRANS ("highlight mode"), this, false);
    saveGroupButton = toolbar->addButton (TRANS ("save group"), this, false);
    editButton = addToggle (*toolbar, TRANS ("edit mode"), this, false);
    monitorButton = addToggle (*toolbar, TRANS ("monitor live output"), this, true);
    helpButton = toolbar->addButton ("?", this, true);
}

DevicePhysical& DevicesPhysicalPanel::getPlan() const
{
    return viewport->getPlan();
}

void DevicesPhysicalPanel::resized()
{
    DevicesPanelBase::resized();
    getPlan().cacheChanged();
}

void DevicesPhysicalPanel::buttonClicked (Button* button)
{
    if (handleCommonButton (button, getPlan(), TRANS ("Save Group"), TRANS ("Save current selection as a new group...")))
        return;
    if (button == monitorButton)
        getPlan().setMonitorLiveOutput (button->getToggleState());
    else if (button == editButton)
        showLayoutMenu();
}

void DevicesPhysicalPanel::showLayoutMenu()
{
    auto& plan = getPlan();
    // The click has already flipped the button, but it must show the layout mode, so it is set
    // back before the menu opens. A notification here would call buttonClicked again and reopen
    // the menu.
    editButton->setToggleState (plan.isLayoutMode(), dontSendNotification);
    const bool layout = plan.isLayoutMode();

    PopupMenu arrange, background, menu;
    // Ids are unique across the submenus because one result serves them all. These run from 2 to 6
    // without a gap, as the range test below needs, and are enabled only in layout mode.
    arrange.addItem (2, TRANS ("horizontal line"), layout);
    arrange.addItem (3, TRANS ("vertical line"), layout);
    arrange.addItem (4, TRANS ("grid (by rows)"), layout);
    arrange.addItem (5, TRANS ("grid (by columns)"), layout);
    arrange.addItem (6, TRANS ("circle"), layout);
    background.addItem (100, TRANS ("Set background image..."));
    background.addItem (200, TRANS ("Remove background image"),
                        ThingModel::getStringValue ("deviceBgImage", {}).isNotEmpty());
    menu.addItem (1, TRANS ("Enable layout mode"), true, layout);
    menu.addSubMenu (TRANS ("Layout selected as"), arrange);
    menu.addSubMenu (TRANS ("Background"), background);
    menu.addItem (300, TRANS ("Configure beams"), true, plan.getBeamWindow().isVisible());

    const int chosen = choosePopupMenuItem (menu);
    if (chosen == 1)
        plan.setLayoutMode (! layout);
    else if (chosen == 300)
        plan.toggleBeamWindow();
    else if (chosen == 100)
        chooseBackground();
    else if (chosen == 200)
    {
        ThingModel::setStringValue ("deviceBgImage", {});
        plan.rebuild();
    }
    else if (chosen >= 2 && chosen <= 6)
        arrangeSelection (chosen);
    editButton->setToggleState (plan.isLayoutMode(), dontSendNotification);
}

void DevicesPhysicalPanel::chooseBackground()
{
    for (;;)
    {
        const auto folder = getAppSettings()->getProperties().getValue ("bgImageDir");
        const auto file = getDialogService().chooseFileToOpen (TRANS ("Choose an image..."),
                                                               folder.isNotEmpty() ? File (folder) : File(), "*");
        if (file == File())
            return;
        // Stored before the image is checked, so a retry opens the chooser in the folder just
        // visited.
        getAppSettings()->getProperties().setValue ("bgImageDir", file.getParentDirectory().getFullPathName());
        const bool readable = ImageFileFormat::loadFrom (file).isValid();
        if (! readable)
            getDialogService().showMessage (DialogService::Icon::warning, TRANS ("Image error"),
                                            TRANS ("Not a recognised image file. Please try again."));
        ThingModel::setStringValue ("deviceBgImage", file.getFullPathName());
        getPlan().rebuild();
        if (readable)
            return;
    }
}

void DevicesPhysicalPanel::arrangeSelection (int menuId)
{
    auto& plan = getPlan();
    const auto icons = plan.getSelection();
    const int n = (int) icons.size();
    if (n < 2)
    {
        getDialogService().showMessage (DialogService::Icon::none, TRANS ("Arrange error"),
                                        TRANS ("Select at least two devices first. (You can do this from the grid/list "
                                               "tabs, or from the command line)"));
        return;
    }
    const float z = plan.getZoom();
    // Top left corner of the selection, from which the lines and grids are laid out; the circle
    // starts from the first icon instead.
    int minX = 100000, minY = 100000;
    for (auto* icon : icons)
    {
        minX = jmin (minX, (int) ((float) icon->x * z));
        minY = jmin (minY, (int) ((float) icon->y * z));
    }
    // Side of the smallest square grid that holds n icons: 5 icons give 3, so one line of three
    // and one of two are filled.
    const int side = (int) std::ceil (std::sqrt ((double) n));
    if (menuId == 6)
    {
        const int cx = (int) ((float) icons[0]->x * z), cy = (int) ((float) icons[0]->y * z);
        // f is the furthest that another icon lies right of or below the first, and half of it is
        // the radius. Icons to the left or above do not count: if all lie there, f stays 0 and
        // every icon lands on one point.
        int f = 0;
        for (int k = 1; k < n; ++k)
            f = jmax (f, (int) ((float) icons[(size_t) k]->x * z) - cx, (int) ((float) icons[(size_t) k]->y * z) - cy);
        const int r = f / 2;
        // Starts at the top and goes clockwise in equal steps. The added r puts the centre below
        // the first icon, which so keeps its place apart from rounding. At zoom 1 with four icons,
        // the first at (100, 100) and f = 200, r is 100 and the others land at (200, 200), (100,
        // 300) and (0, 200).
        float a = -MathConstants<float>::halfPi;
        for (int k = 0; k < n; ++k)
        {
            icons[(size_t) k]->x = (int) ((float) ((int) (std::cos (a) * (float) r) + cx) / z);
            icons[(size_t) k]->y = (int) ((float) ((int) (std::sin (a) * (float) r) + cy + r) / z);
            a += MathConstants<float>::twoPi / (float) n;
        }
    }
    else
    {
        for (int k = 0; k < n; ++k)
        {
            auto& icon = *icons[(size_t) k];
            // The default is id 5. With 5 icons (side 3), k = 3 is column 0, row 1 when filled by
            // rows, and column 1, row 0 when filled by columns.
            switch (menuId)
            {
                case 2:  icon.x = minX + 40 * (k + 1), icon.y = minY; break;
                case 3:  icon.x = minX, icon.y = minY + 50 * (k + 1); break;
                case 4:  icon.x = minX + 40 * (k % side), icon.y = minY + 50 * (k / side); break;
                default: icon.x = minX + 40 * (k / side), icon.y = minY + 50 * (k % side); break;
            }
        }
    }
    plan.savePositions();
    plan.cacheChanged();
}

DevicesWindowTabs::DevicesWindowTabs()
    : TabbedComponent (TabbedButtonBar::TabsAtBottom)
{
    setTabBarDepth (25);
    setOutline (0);
    devicesTreePanel = new DevicesTreePanel();
    devicesPhysicalPanel = new DevicesPhysicalPanel();
    devicesGridPanel = new DevicesGridPanel();
    // True hands each panel to the tabs, which delete it. The order here gives the stored index
    // its meaning: 0 Grid, 1 Physical, 2 List.
    addTab (TRANS ("Grid"), GuiPalette::lighterColour, devicesGridPanel, true);
    addTab (TRANS ("Physical"), GuiPalette::lighterColour, devicesPhysicalPanel, true);
    addTab (TRANS ("List"), GuiPalette::lighterColour, devicesTreePanel, true);
    const int stored = getAppSettings()->getProperties().getIntValue ("DevicesWindowTab", 0);
    // A stored index out of range is limited, for example 7 to 2; another tab needs a higher limit
    // here.
    setCurrentTabIndex (jlimit (0, 2, stored));
}

DevicesWindowTabs::~DevicesWindowTabs()
{
    // Read before clearTabs, after which no tab is current.
    getAppSettings()->getProperties().setValue ("DevicesWindowTab", getCurrentTabIndex());
    clearTabs();
    // The panels are deleted by now, so the globals would dangle.
    devicesTreePanel = nullptr;
    devicesPhysicalPanel = nullptr;
    devicesGridPanel = nullptr;
}

void DevicesWindowTabs::lookAndFeelChanged()
{
    TabbedComponent::lookAndFeelChanged();
    // Each tab holds its own copy of the colour given to addTab, so a changed palette reaches it
    // only through this loop.
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour (i, GuiPalette::lighterColour);
}
