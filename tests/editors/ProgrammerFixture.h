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
        {
            devicesWindow = new DevicesWindow();
            // An open programmer attaches, as bringing it to the front does.
            if (auto* programmer = getProgrammerWindow())
                setDeviceBrowserProgrammer (&programmer->getPanel());
        }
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

    static int rowCount (const juce::String& sql)
    {
        return HalvixDatabase::getInstance()->execQuery (sql).getIntField (0);
    }

    juce::File library = folder.file ("Fixtures.lsf");
    ScopedFixtureLibrary useLibrary { library };
    juce::File show;
};
