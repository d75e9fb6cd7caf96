#include "editors/DeviceSelection.h"
#include "database/GroupModel.h"
#include "database/PatchedFixtureModel.h"
#include "editors/DevicesWindow.h"
#include "editors/ProgrammerPanel.h"
#include "editors/ProgrammerWindow.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "fixtures/FixtureProxy.h"
#include "fixtures/FixtureProxyFactory.h"

bool highlightMode = false;
DmxEngineLayer* highlightLayer = nullptr;

std::vector<int> getSelectedPatchedFixtureIds()
{
    if (auto* window = getDevicesWindow())
        return window->getSelectedPatchedFixtureIds();
    return {};
}

void selectDeviceGroup (int groupId)
{
    auto* window = getDevicesWindow();
    if (window == nullptr)
        return;
    window->currentGroupId = groupId;
    window->setSelectedDeviceNumbers (GroupModel (groupId).getDeviceNumbers(), false, false);
}

void clearDeviceSelection (bool quiet)
{
    auto* window = getDevicesWindow();
    if (window == nullptr)
        return;
    window->currentGroupId = -1;
    for (auto index : { DevicesWindow::treeView, DevicesWindow::planView, DevicesWindow::gridView })
        window->getView (index).clearSelection();
    if (! quiet)
        programmerFollowsSelection();
    updateHighlightLayer();
}

namespace
{
// Creates a library group of the selection; the Groups announcement tells the library window.
bool recordSelectionAsGroup (const String& name, int number)
{
    auto* window = getDevicesWindow();
    if (window == nullptr)
        return false;
    GroupModel group;
    group.create (true, name, {}, window->getSelectedDeviceNumbers(), number);
    return true;
}
} // namespace

bool recordSelectionAsGroupByName (const String& name)
{
    // Only library groups count: the private group of a tweak may bear any name ("Palette filter").
    if (getDevicesWindow() == nullptr || GroupModel().findLibraryGroupByName (name))
        return false;
    return recordSelectionAsGroup (name, -1);
}

bool recordSelectionAsGroupByNumber (int number)
{
    if (getDevicesWindow() == nullptr || GroupModel().findLibraryGroupByNumber (number))
        return false;
    return recordSelectionAsGroup ("Group " + String (number), number);
}

namespace
{
// Set once an update with highlight mode off has put the layer below every other.
bool highlightAtBottom = false;

// The layer is in the engine's stack only while it lights a channel: an empty highlight
// is no show content, and a layer left over from a selection made the close, open and
// quit questions ("This will stop all active cues & cuelists!") come up with nothing playing.
void listHighlightLayer (DmxEngine& engine)
{
    int driven = 0;
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        highlightLayer->forEachDrivenChannel ([&driven] (int) { ++driven; });
    }
    const bool listed = engine.containsLayer (highlightLayer);
    if (driven == 0 && listed)
    {
        engine.removeLayer (highlightLayer);
    }
    else if (driven > 0 && ! listed)
    {
        engine.addLayer (highlightLayer);
        if (highlightAtBottom)
            engine.moveLayerToBottom (highlightLayer);
    }
}
} // namespace

void updateHighlightLayer()
{
    auto* engine = DmxEngine::getInstance();
    if (highlightLayer == nullptr)
    {
        highlightLayer = new DmxEngineLayer (engine);
        {
            const ScopedRankedLock sl (getEngineLayerLock());
            highlightLayer->setStopped (false);
        }
        engine->setHighlightLayer (highlightLayer);
    }
    highlightLayer->stop();
    highlightLayer->clear();

    if (! highlightMode)
    {
        highlightAtBottom = true;
        listHighlightLayer (*engine);
        return;
    }
    if (auto* window = getDevicesWindow())
    {
        auto* factory = FixtureProxyFactory::getInstance();
        for (int number : window->getSelectedDeviceNumbers())
        {
            PatchedFixtureModel row;
            row.findByDeviceNumber (number);
            auto* fixture = row.getId() > 0 ? factory->getFixtureProxy (row.getId()) : nullptr;
            if (fixture == nullptr)
                continue;
            for (auto* attribute : fixture->attributes)
                attribute->applyHighlight (highlightLayer);
        }
    }
    listHighlightLayer (*engine);
}

void deleteHighlightLayer()
{
    if (highlightLayer == nullptr)
        return;
    if (auto* engine = DmxEngine::getInstanceWithoutCreating())
    {
        engine->setHighlightLayer (nullptr);
        engine->removeLayer (highlightLayer);
    }
    delete highlightLayer;
    highlightLayer = nullptr;
    highlightAtBottom = false;
}

void programmerFollowsSelection()
{
    if (auto* programmer = getOpenProgrammerPanel())
        programmerFollowsSelection (*programmer);
}

void programmerFollowsSelection (ProgrammerPanel& programmer)
{
    // A closed browser selects nothing: the programmer lets go of what it showed selected.
    programmer.rebuildAttributeEditors();
    programmer.showTweakOfSelection();
}

void refreshDeviceBrowserViews()
{
    auto* window = getDevicesWindow();
    if (window == nullptr)
        return;
    // Each view keeps its selection of the devices still patched, in its order: a patch
    // edit takes out only what it deleted, and the highlight follows the rest.
    for (auto index : { DevicesWindow::treeView, DevicesWindow::planView, DevicesWindow::gridView })
    {
        auto& view = window->getView (index);
        const auto selected = view.getSelectedDeviceNumbers();
        view.rebuild();
        view.selectDevices (selected, false);
    }
}

void setCurrentDeviceGroup (int groupId)
{
    if (auto* window = getDevicesWindow())
        window->currentGroupId = groupId;
}

int getCurrentDeviceGroup()
{
    if (auto* window = getDevicesWindow())
        return window->currentGroupId;
    return -1;
}
