/*
    The device browser's tabbed content and its three panels ("Grid",
    "Physical", "List"), each a view under a toolbar of its own: highlight
    mode, save group, live-output monitoring, the plan's edit menu and help.
    The panels live in globals while the device browser is open, so that the
    views reach each other. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/NewHalvixToolbar.h"

class DeviceGrid;
class DevicePhysical;
class DevicePhysicalVP;
class DevicesTree;
class DeviceSelectionView;

// The save-group dialog: a new library group of the view's selection, or an existing group renamed / refilled.
void saveSelectionAsGroup (const DeviceSelectionView& view, const String& title, const String& message);

class DevicesPanelBase : public ColouredBox,
                         public Button::Listener
{
public:
    DevicesPanelBase();
    void resized() override;

    NewHalvixToolbar* toolbar = nullptr; // owned child
    Button* highlightButton = nullptr;
    Button* saveGroupButton = nullptr;
    Button* monitorButton = nullptr;
    Button* helpButton = nullptr;

protected:
    // Handles the buttons every panel has; false for a button of the panel's own.
    bool handleCommonButton (Button* button, const DeviceSelectionView& view, const String& saveTitle,
                             const String& saveMessage);
    Component* viewComponent = nullptr; // owned child
};

class DevicesTreePanel : public DevicesPanelBase
{
public:
    DevicesTreePanel();
    void buttonClicked (Button* button) override;
    DevicesTree& getTree() const { return *tree; }

private:
    DevicesTree* tree = nullptr;
};

class DevicesGridPanel : public DevicesPanelBase
{
public:
    DevicesGridPanel();
    void buttonClicked (Button* button) override;
    DeviceGrid& getGrid() const { return *grid; }

private:
    DeviceGrid* grid = nullptr;
};

class DevicesPhysicalPanel : public DevicesPanelBase
{
public:
    DevicesPhysicalPanel();
    void resized() override;
    void buttonClicked (Button* button) override;
    DevicePhysicalVP& getViewport() const { return *viewport; }
    DevicePhysical& getPlan() const;

    // The layout menu of the "edit mode" button; its toggle ends equal to the layout mode.
    void showLayoutMenu();
    // Arranges the selected icons (menu ids 2 to 6), storing the positions at once.
    void arrangeSelection (int menuId);
    // Asks for a picture until a readable one is chosen or the chooser is cancelled.
    void chooseBackground();

    Button* editButton = nullptr;

private:
    DevicePhysicalVP* viewport = nullptr;
};

class DevicesWindowTabs : public TabbedComponent
{
public:
    DevicesWindowTabs();
    ~DevicesWindowTabs() override;
    void lookAndFeelChanged() override;
};

extern DevicesTreePanel* devicesTreePanel;
extern DevicesPhysicalPanel* devicesPhysicalPanel;
extern DevicesGridPanel* devicesGridPanel;
