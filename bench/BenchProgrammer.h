/*
    What the window benchmarks set up around the engine: a plain layer started
    and on the engine's stack, as a window's own layer is, and a programmer
    panel on such a layer beside a device browser to select in. Message thread.
*/
#pragma once

#include "app/ToolWindows.h"
#include "editors/DevicesWindow.h"
#include "editors/ProgrammerPanel.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"

inline void startOnEngine (DmxEngine& engine, DmxEngineLayer& layer)
{
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        layer.setStopped (false);
    }
    engine.addLayer (&layer);
}

// Gone before the engine: the browser first, then the layer off the engine's stack.
struct ProgrammerOnLayer
{
    explicit ProgrammerOnLayer (DmxEngine& e) : engine (e)
    {
        startOnEngine (engine, layer);
        devicesWindow = browser;
        panel.setSize (900, 600);
        panel.loadLook (-1);
    }

    ~ProgrammerOnLayer()
    {
        devicesWindow = nullptr;
        delete browser;
        engine.removeLayer (&layer);
    }

    DmxEngine& engine;
    DmxEngineLayer layer { &engine };
    DevicesWindow* browser = new DevicesWindow();
    ProgrammerPanel panel { &layer };

    JUCE_DECLARE_NON_COPYABLE (ProgrammerOnLayer)
};
