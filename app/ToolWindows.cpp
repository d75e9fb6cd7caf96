/*
 * Holds the registry that lets tool windows be made, told of saves and closed without knowing each
 * other. Subsystems install their makers and notices per kind; open windows sit in seven global
 * pointers reached through toolWindowSlot. Closing moves a window from its slot to a list of weak
 * pointers, so that a kind can be closed yet still occupied until the window is really deleted.
 */
#include "app/ToolWindows.h"
#include "app/ShellWindow.h"
#include "app/SnapWindow.h"
#include "core/DialogService.h"
#include "database/HalvixDatabase.h"

#include <algorithm>
#include <array>
#include <vector>

SnapWindow* libraryWindow = nullptr;
SnapWindow* devicesWindow = nullptr;
SnapWindow* programmerWindow = nullptr;
SnapWindow* cuelistWindow = nullptr;
SnapWindow* showControlWindow = nullptr;
SnapWindow* dmxMonitorWindow = nullptr;
SnapWindow* patchWindow = nullptr;

namespace
{
// Indexed by the enum value: the seven button kinds, then preferences (7) and gx2Show (8). Being a
// local static, the table exists from its first use, whatever the order in which other globals are
// built.
std::array<ToolWindowMaker, 9>& makers()
{
    static std::array<ToolWindowMaker, 9> table;
    return table;
}

std::array<SavedWorkNotices, 9>& notices()
{
    static std::array<SavedWorkNotices, 9> table;
    return table;
}

// The windows closed under a box, by kind, until they are deleted.
std::array<std::vector<Component::SafePointer<SnapWindow>>, toolWindowButtonCount>& closingWindows()
{
    static std::array<std::vector<Component::SafePointer<SnapWindow>>, toolWindowButtonCount> table;
    return table;
}

// The member pointer picks which notice to send: toolWindowsLookSaved (12) calls lookSaved (12)
// for each open kind that installed one. The loop stops before preferences and gx2Show, which have
// no slot.
void tellOpenWindows (std::function<void (int)> SavedWorkNotices::*notice, int id)
{
    for (int k = 0; k < toolWindowButtonCount; ++k)
        if (auto& told = notices()[(size_t) k].*notice; told && toolWindowSlot ((ToolWindowKind) k) != nullptr)
            told (id);
}
} // namespace

// Returns a reference, so callers can fill or clear the slot as well as read it.
SnapWindow*& toolWindowSlot (ToolWindowKind kind)
{
    switch (kind)
    {
        case ToolWindowKind::library:     return libraryWindow;
        case ToolWindowKind::devices:     return devicesWindow;
        case ToolWindowKind::programmer:  return programmerWindow;
        case ToolWindowKind::cuelist:     return cuelistWindow;
        case ToolWindowKind::showControl: return showControlWindow;
        case ToolWindowKind::dmxOutput:   return dmxMonitorWindow;
        case ToolWindowKind::patch:       return patchWindow;
        case ToolWindowKind::preferences:
        case ToolWindowKind::gx2Show:     break;
    }
    jassertfalse;
    static SnapWindow* none = nullptr;
    return none;
}

void setToolWindowMaker (ToolWindowKind kind, ToolWindowMaker maker)
{
    makers()[(size_t) kind] = std::move (maker);
}

const ToolWindowMaker& getToolWindowMaker (ToolWindowKind kind)
{
    return makers()[(size_t) kind];
}

// Asks in enum order and stops at the first refusal, so later windows are not asked. Nothing is
// closed here, and a kind without a mayClose counts as agreeing.
bool toolWindowsMayClose()
{
    for (int k = 0; k < toolWindowButtonCount; ++k)
    {
        const auto kind = (ToolWindowKind) k;
        auto& mayClose = getToolWindowMaker (kind).mayClose;
        if (auto* open = toolWindowSlot (kind); open != nullptr && mayClose && ! mayClose (open))
            return false;
    }
    return true;
}

void setSavedWorkNotices (ToolWindowKind kind, SavedWorkNotices told)
{
    notices()[(size_t) kind] = std::move (told);
}

SnapWindow* getToolWindow (ToolWindowKind kind)
{
    return toolWindowSlot (kind);
}

ToolWindowHost* getToolWindowHost()
{
    return dynamic_cast<ToolWindowHost*> (mainWindow);
}

bool refusedWithoutShow()
{
    if (HalvixDatabase::getInstance()->isOpen())
        return false;
    getDialogService().showMessage (DialogService::Icon::none, TRANS ("No show found!"),
                                    TRANS ("Open or create a show first (from the File menu), or drag a show file onto the main window."));
    return true;
}

bool toolWindowMayOpen (ToolWindowKind kind)
{
    if (refusedWithoutShow())
        return false;
    // An open window passes without asking the host's rule, since nothing new would open.
    if (getToolWindow (kind) != nullptr)
        return true;
    auto* main = getToolWindowHost();
    return main == nullptr || main->mayOpenToolWindow (kind);
}

void toolWindowsLookSaved (int lookId)
{
    tellOpenWindows (&SavedWorkNotices::lookSaved, lookId);
}

void toolWindowsCuelistSaved (int cuelistId)
{
    tellOpenWindows (&SavedWorkNotices::cuelistSaved, cuelistId);
}

void closeToolWindow (SnapWindow* window)
{
    if (window == nullptr)
        return;
    // A window found in no slot skips the bookkeeping and is only deleted below.
    for (int k = 0; k < toolWindowButtonCount; ++k)
    {
        const auto kind = (ToolWindowKind) k;
        if (toolWindowSlot (kind) != window)
            continue;
        // The host is told while the slot still holds the window.
        if (auto* host = getToolWindowHost())
            host->toolWindowClosed (kind, window);
        toolWindowSlot (kind) = nullptr;
        auto& closing = closingWindows()[(size_t) k];
        // Weak pointers turn null once their windows are deleted; dropping them keeps the list
        // from growing with every close.
        closing.erase (std::remove (closing.begin(), closing.end(), nullptr), closing.end());
        closing.emplace_back (window);
    }
    // Comes last because it may delete the window at once; its entry in the closing list then
    // reads null, and isToolWindowClosing returns false.
    deleteAfterModalLoops (window);
}

bool isToolWindowClosing (ToolWindowKind kind)
{
    // Preferences and gx2Show lie beyond the end of the seven-entry table.
    if ((int) kind >= toolWindowButtonCount)
        return false;
    auto& closing = closingWindows()[(size_t) kind];
    return std::any_of (closing.begin(), closing.end(), [] (auto& w) { return w != nullptr; });
}
