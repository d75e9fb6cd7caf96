#include "editors/DevicesPanels.h"
#include "app/AppSettings.h"
#include "app/GuiPalette.h"
#include "app/HtmlHelpWindow.h"
#include "core/DialogService.h"
#include "database/GroupModel.h"
#include "editors/DeviceGrid.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicesTree.h"
#include "editors/DevicesWindow.h"
#include "editors/LibraryWindow.h"

DevicesTreePanel* devicesTreePanel = nullptr;
DevicesPhysicalPanel* devicesPhysicalPanel = nullptr;
DevicesGridPanel* devicesGridPanel = nullptr;

void saveSelectionAsGroup (const DeviceSelectionView& view, const String& title, const String& message)
{
    std::vector<DialogService::Field> fields { { "Group name", TRANS ("Name"), {} },
                                               { "Group number", TRANS ("Number (optional)"), {} },
                                               { "Group folder", TRANS ("Library folder (optional)"), {} } };
    if (! getDialogService().askFields (DialogService::Icon::none, title, message, fields, TRANS ("OK"), TRANS ("Cancel")))
        return;
    const auto& name = fields[0].value;
    const auto& numberText = fields[1].value;
    const auto& folder = fields[2].value;

    GroupModel group;
    if (group.findByName (name))
    {
        if (getDialogService().askOkCancel (DialogService::Icon::none, TRANS ("Save group"),
                                            TRANS ("Group already exists. Do you want to overwrite it with the current selection?"),
                                            TRANS ("Yes"), TRANS ("No")))
            group.setDevices (view.getSelectedDeviceNumbers());
        group.setStringColumn ("Name", name, 1);
        if (numberText.isNotEmpty())
            group.setIntColumn ("Number", numberText.getIntValue(), 1);
        group.setStringColumn ("Folder", folder, 1);
        return;
    }
    group.create (true, name, folder, view.getSelectedDeviceNumbers(), numberText.isEmpty() ? -1 : numberText.getIntValue());
    refreshLibraryTree();
}

DevicesPanelBase::DevicesPanelBase()
    : ColouredBox (GuiPalette::baseColour)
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
    highlightButton = addToggle (*toolbar, TRANS ("highlight mode"), this, false);
    saveGroupButton = toolbar->addButton (TRANS ("save group"), this, false);
    editButton = addToggle (*toolbar, TRANS ("edit mode"), this, false);
    monitorButton = addToggle (*toolbar, TRANS ("monitor live output"), this, true);
    helpButton = toolbar->addButton ("?", this, true);
}

void DevicesPhysicalPanel::resized()
{
    DevicesPanelBase::resized();
}

void DevicesPhysicalPanel::buttonClicked (Button* button)
{
    if (auto* window = getDevicesWindow())
        handleCommonButton (button, window->getView (DevicesWindow::planView), TRANS ("Save Group"),
                            TRANS ("Save current selection as a new group..."));
}

DevicesWindowTabs::DevicesWindowTabs()
    : TabbedComponent (TabbedButtonBar::TabsAtBottom)
{
    setTabBarDepth (25);
    setOutline (0);
    devicesTreePanel = new DevicesTreePanel();
    devicesPhysicalPanel = new DevicesPhysicalPanel();
    devicesGridPanel = new DevicesGridPanel();
    addTab (TRANS ("Grid"), GuiPalette::lighterColour, devicesGridPanel, true);
    addTab (TRANS ("Physical"), GuiPalette::lighterColour, devicesPhysicalPanel, true);
    addTab (TRANS ("List"), GuiPalette::lighterColour, devicesTreePanel, true);
    const int stored = getAppSettings()->getProperties().getIntValue ("DevicesWindowTab", 0);
    setCurrentTabIndex (jlimit (0, 2, stored));
}

DevicesWindowTabs::~DevicesWindowTabs()
{
    getAppSettings()->getProperties().setValue ("DevicesWindowTab", getCurrentTabIndex());
    clearTabs();
    devicesTreePanel = nullptr;
    devicesPhysicalPanel = nullptr;
    devicesGridPanel = nullptr;
}

void DevicesWindowTabs::lookAndFeelChanged()
{
    TabbedComponent::lookAndFeelChanged();
    for (int i = 0; i < getNumTabs(); ++i)
        setTabBackgroundColour (i, GuiPalette::lighterColour);
}
