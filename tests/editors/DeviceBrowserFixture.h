// The device browser on a show of 48 patched fixtures (six shipped fixtures,
// then generic dimmers 7 to 48), with helpers that drive its views through
// real mouse gestures and check that every view and the programmer agree.
#pragma once

#include "ProgrammerFixture.h"
#include "editors/DeviceGrid.h"
#include "editors/DevicesPanels.h"
#include "editors/DevicesTree.h"
#include "database/ThingModel.h"

using Numbers = std::vector<int>;

struct DeviceBrowser : ProgrammerFixture
{
    DeviceBrowser()
    {
        // Devices 7 to 48: generic dimmers after the six shipped fixtures.
        for (int device = 7; device <= 48; ++device)
            PatchedFixtureModel().create (genericDimmer, 0, 100 + device, device, "Dim " + juce::String (device));
        FixtureProxyFactory::getInstance()->reload();
        openDevicesWindow().setSize (700, 600);
        JuceTestEnvironment::runFor (10);
    }

    static DevicesTree& tree() { return devicesTreePanel->getTree(); }
    static DeviceGrid& grid() { return devicesGridPanel->getGrid(); }

    static void showTab (const juce::String& name)
    {
        auto* tabs = dynamic_cast<TabbedComponent*> (getDevicesWindow()->getContentComponent());
        for (int i = 0; i < tabs->getNumTabs(); ++i)
            if (tabs->getTabNames()[i] == name)
                tabs->setCurrentTabIndex (i);
        JuceTestEnvironment::runFor (10);
    }

    static Point<int> centreOfCell (int device)
    {
        for (auto* cell : grid().getCells())
            if (cell->deviceNumber == device)
                return cell->bounds().getCentre();
        return {};
    }

    static void clickRow (int device, ModifierKeys mods = {})
    {
        auto* item = tree().findItem (device);
        tree().scrollToKeepItemVisible (item);
        JuceTestEnvironment::runFor (10);
        const auto row = item->getItemPosition (true);
        gesture (tree(), { { row.getX() + 10, row.getCentreY() } }, mods);
    }

    // A line typed into the command line and entered.
    void typeCommand (const juce::String& line)
    {
        auto& entry = window().getConsolePanel().getEntryField();
        entry.setText (line, false);
        entry.returnPressed();
    }

    static void expectEverywhere (const Numbers& devices)
    {
        auto& browser = *getDevicesWindow();
        for (auto view : { DevicesWindow::treeView, DevicesWindow::planView, DevicesWindow::gridView })
            EXPECT_EQ (browser.getView (view).getSelectedDeviceNumbers(), devices) << "view " << (int) view;
        Numbers ids;
        for (int d : devices)
        {
            PatchedFixtureModel row;
            row.findByDeviceNumber (d);
            ids.push_back (row.getId());
        }
        EXPECT_EQ (getSelectedPatchedFixtureIds(), ids);
    }
};
