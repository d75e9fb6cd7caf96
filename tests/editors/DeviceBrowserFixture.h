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

    // Presses at from, moves to each point and releases at the last, through the window's peer.
    // The loop runs only before and after: between the events the display's real pointer and
    // keyboard state could end the synthesized press or replace its modifiers.
    static void gesture (Component& target, std::vector<Point<int>> points, ModifierKeys mods = {})
    {
        JuceTestEnvironment::runFor (5);
        auto* top = target.getTopLevelComponent();
        auto send = [&] (Point<int> p, bool down) {
            ModifierKeys::currentModifiers = mods;
            top->getPeer()->handleMouseEvent (MouseInputSource::InputSourceType::mouse,
                                              top->getLocalPoint (&target, p).toFloat(),
                                              down ? mods.withFlags (ModifierKeys::leftButtonModifier) : mods,
                                              MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation,
                                              Time::currentTimeMillis());
        };
        send (points.front(), false); // a move first: a press left over from the display is ended here
        for (auto& p : points)
            send (p, true);
        send (points.back(), false);
        ModifierKeys::currentModifiers = {};
        JuceTestEnvironment::runFor (5);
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
