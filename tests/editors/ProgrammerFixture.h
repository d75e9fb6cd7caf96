// A main window on a real show patched with the shipped fixtures, a device
// browser holding the selection, and helpers to open the programmer and read
// the engine's output after a merge.
#pragma once

#include "../app/MainWindowFixture.h"
#include "database/FixtureLibraryHelpers.h"
#include "database/PatchedFixtureModel.h"
#include "editors/AttributePanel.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicesWindow.h"
#include "editors/ProgrammerPanel.h"
#include "editors/ProgrammerWindow.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "fixtures/FixtureProxyFactory.h"

struct ProgrammerFixture : MainWindowFixture
{
    // Device number, shipped fixture mode, first channel (0-based, universe 1).
    struct Patch
    {
        int device, mode, channel;
    };
    static constexpr int parRgb5 = 900003;   // dimmer, red, green, blue, strobe
    static constexpr int spot = 900007;      // 16-bit pan/tilt, dimmer at offset 5
    static constexpr int washCmy = 900006;   // dimmer, shutter, cyan, magenta, yellow ...
    static constexpr int dimmerPack = 900001;
    static constexpr int genericDimmer = -1;

    ProgrammerFixture()
    {
        buildFixtureLibrary (library);
        registerProgrammerWindow();
        createWindow();
        show = newShowFile ("Programmer.lsf");
        EXPECT_TRUE (window().openShow (show));
        const Patch patch[] = { { 1, parRgb5, 0 }, { 2, parRgb5, 10 }, { 3, spot, 20 },
                                { 4, genericDimmer, 40 }, { 5, washCmy, 50 }, { 6, dimmerPack, 60 } };
        for (auto& p : patch)
            PatchedFixtureModel().create (p.mode, 0, p.channel, p.device, "Dev " + juce::String (p.device));
        FixtureProxyFactory::getInstance()->reload();
        highlightMode = false;
        dialogs->clear();
    }

    ~ProgrammerFixture() override
    {
        closeDevicesWindow();
        deleteWindow();
        highlightMode = false;
    }

    DevicesWindow& openDevicesWindow()
    {
        if (devicesWindow == nullptr)
            devicesWindow = new DevicesWindow();
        return *getDevicesWindow();
    }

    void closeDevicesWindow()
    {
        delete devicesWindow;
        devicesWindow = nullptr;
    }

    ProgrammerWindow& openProgrammer (int lookId = -1)
    {
        window().openProgrammerWindow (lookId);
        return *getProgrammerWindow();
    }

    ProgrammerPanel& panel() { return getProgrammerWindow()->getPanel(); }

    void select (const std::vector<int>& devices)
    {
        openDevicesWindow().setSelectedDeviceNumbers (devices, false, false);
    }

    static DmxEngine& engine() { return *DmxEngine::getInstance(); }

    // The output of channel (0-based, universe 1) after one more merge.
    static int output (int channel)
    {
        engine().mergeLayers();
        return engine().getOutput()[(size_t) channel];
    }

    // Presses at from, moves to each point and releases at the last, through the window's peer.
    // The loop runs only before and after, unless heldUntil is given: then it runs while the
    // button is down until that holds. Otherwise the press and the release come with no time
    // between, as a touchpad's tap sends them; and between the events the display's real
    // pointer and keyboard state could end the synthesized press or replace its modifiers.
    static void gesture (juce::Component& target, std::vector<juce::Point<int>> points, juce::ModifierKeys mods = {},
                         std::function<bool()> heldUntil = {})
    {
        using namespace juce;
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
        if (heldUntil)
        {
            ModifierKeys::currentModifiers = mods.withFlags (ModifierKeys::leftButtonModifier);
            EXPECT_TRUE (JuceTestEnvironment::runUntil (heldUntil)) << "while the button is down";
        }
        send (points.back(), false);
        ModifierKeys::currentModifiers = {};
        JuceTestEnvironment::runFor (5);
    }

    static int rowCount (const juce::String& sql)
    {
        return HalvixDatabase::getInstance()->execQuery (sql).getIntField (0);
    }

    juce::File library = folder.file ("Fixtures.lsf");
    ScopedFixtureLibrary useLibrary { library };
    juce::File show;
};
