#include "editors/PatchFollower.h"
#include "app/ToolWindows.h"
#include "database/HalvixDatabase.h"
#include "editors/DeviceSelection.h"
#include "editors/PatchWindow.h"
#include "fixtures/FixtureProxyFactory.h"

namespace
{
bool reloading = false;
bool libraryChangedDuringReload = false;
} // namespace

PatchFollower::PatchFollower()
{
    HalvixDatabase::getInstance()->addObserver (this);
}

PatchFollower::~PatchFollower()
{
    HalvixDatabase::getInstance()->removeObserver (this);
}

void PatchFollower::dbChanged (const char* table, int, int)
{
    if (String (table) == "PatchedFixtures")
        followPatchChange (false);
}

void followPatchChange (bool libraryChanged)
{
    if (reloading)
    {
        libraryChangedDuringReload = libraryChangedDuringReload || libraryChanged;
        return;
    }

    {
        const ScopedValueSetter<bool> guard (reloading, true);
        libraryChangedDuringReload = libraryChanged;
        auto& factory = *FixtureProxyFactory::getInstance();
        // A library change may make unknown fixtures known or leave some to import: that
        // asks; a patch edit rebuilds without asking and without a black frame.
        if (libraryChanged)
            factory.reload();
        else
            factory.followEdit();
    }

    // The views keep PatchedFixtureIDs only, so they are rebuilt after the reload and hold no deleted proxy.
    if (libraryChangedDuringReload)
        if (auto* window = dynamic_cast<PatchWindow*> (patchWindow))
            window->rebuildLibraryViews();
    libraryChangedDuringReload = false;
    refreshDeviceBrowserViews();
    // The highlight lights what is selected and patched now: a deleted or moved device
    // leaves nothing lit where it was.
    if (highlightMode)
        updateHighlightLayer();
}
