/*
 * Creates the programmer window with its engine layer and panel, and takes them apart again in an
 * order that leaves no pointer to a deleted layer. The constructor makes the layer first, because
 * the panel is built on it, then loads the look; a reset swaps the layer while the same panel
 * lives on. The free functions look the window up at each call and do nothing, or return null,
 * false or an empty result, when there is none.
 */
#include "editors/ProgrammerWindow.h"
#include "app/ToolWindows.h"
#include "editors/DeviceSelection.h"
#include "editors/ProgrammerPanel.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/scripting/PythonEngine.h"
#include "engine/EngineLocks.h"
#include "triggers/PendraComms.h"

ProgrammerWindow* getProgrammerWindow()
{
    return dynamic_cast<ProgrammerWindow*> (programmerWindow);
}

ProgrammerPanel* getOpenProgrammerPanel()
{
    auto* window = getProgrammerWindow();
    return window != nullptr ? &window->getPanel() : nullptr;
}

ProgrammerWindow::ProgrammerWindow (int lookId)
    : SnapWindow (3, TRANS ("Programmer"))
{
    layer = createLayer();
    panel = new ProgrammerPanel (layer);
    panel->setSize (800, 500);
    panel->setVisible (true);
    setContentOwned (panel, false);
    setVisible (true);
    loadLook (lookId, false);
    // Not registered yet: the selection is handed to this panel itself.
    programmerFollowsSelection (*panel);
}

ProgrammerWindow::~ProgrammerWindow()
{
    // The answer is ignored: at this point the window goes whatever the user chose.
    panel->askToSaveChanges (false);
    PendraComms::setProgrammerSelection (nullptr, {});
    // deleteLayer still calls the panel, which the window owns through setContentOwned and which
    // is therefore alive throughout this body.
    deleteLayer();
    if (auto* main = getToolWindowHost(); main != nullptr && ! main->isClosing())
        main->programmerWindowClosed (this);
}

DmxEngineLayer* ProgrammerWindow::createLayer()
{
    auto* engine = DmxEngine::getInstance();
    auto* newLayer = new DmxEngineLayer (engine);
    {
        // The lock covers just the change of state and is released before addLayer; the layer is
        // already running when it enters the engine's list.
        const ScopedRankedLock sl (getEngineLayerLock());
        newLayer->setStopped (false);
    }
    engine->addLayer (newLayer);
    return newLayer;
}

void ProgrammerWindow::deleteLayer()
{
    if (layer == nullptr)
        return;
    panel->setLayer (nullptr); // no Program surface writes into it from here on
    // Python and the engine are asked for without creating them, so closing the window during
    // shutdown cannot bring either back to life.
    if (auto* python = PythonEngine::getInstanceWithoutCreating())
        python->forgetLayer (layer);
    layer->stop();
    if (auto* engine = DmxEngine::getInstanceWithoutCreating())
        engine->removeLayer (layer);
    delete layer;
    // Null makes a second call return at once and lets loadLook skip its stop().
    layer = nullptr;
}

void ProgrammerWindow::closeButtonPressed()
{
    if (panel->askToSaveChanges (false))
        closeToolWindow (this);
}

void ProgrammerWindow::loadLook (int lookId, bool askToSaveFirst)
{
    if (askToSaveFirst && ! panel->askToSaveChanges (false))
        return;
    // The old look stops playing only after the save question has passed; a cancel above leaves it
    // running.
    if (layer != nullptr)
        layer->stop();
    panel->loadLook (lookId);
}

void ProgrammerWindow::resetLayer()
{
    // Between these calls the panel has no layer. The new one must reach it before the device
    // selection is applied again.
    deleteLayer();
    layer = createLayer();
    panel->setLayer (layer);
    programmerFollowsSelection (*panel);
}

void registerProgrammerWindow()
{
    ToolWindowMaker maker;
    maker.create = [] (int lookId) -> SnapWindow* { return new ProgrammerWindow (lookId); };
    maker.mayClose = [] (SnapWindow* window) {
        // A null window, or one of another type, answers true and so never blocks closing.
        auto* programmer = dynamic_cast<ProgrammerWindow*> (window);
        return programmer == nullptr || programmer->getPanel().askToSaveChanges (false);
    };
    maker.reopen = [] (SnapWindow* window, int lookId) {
        if (auto* programmer = dynamic_cast<ProgrammerWindow*> (window))
            programmer->loadLook (lookId, true);
    };
    setToolWindowMaker (ToolWindowKind::programmer, maker);
}

void resetProgrammerLayer()
{
    if (auto* window = getProgrammerWindow())
        window->resetLayer();
}

DimmerLevelResult programmerSetDimmerLevel (bool percent, bool add, bool subtract, double level)
{
    if (auto* window = getProgrammerWindow())
        return window->getPanel().setDimmerLevel (percent, add, subtract, level);
    return {};
}

bool programmerSaveAsNewLookByName (const String& name, bool isPalette)
{
    auto* window = getProgrammerWindow();
    return window != nullptr && window->getPanel().saveAsNewLookByName (name, isPalette);
}

bool programmerSaveAsNewLookByNumber (int number, bool isPalette)
{
    auto* window = getProgrammerWindow();
    return window != nullptr && window->getPanel().saveAsNewLookByNumber (number, isPalette);
}
