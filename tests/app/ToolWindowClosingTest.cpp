// Tool windows asked to close while a box or menu of their own is up: by the
// main window's button, their remote action, their own close button, or the
// show closing. The box stays the caller's: the window is hidden and
// unregistered at once (the show closes after the box), carries on until its
// handler has returned, and is deleted then. Run under AddressSanitizer too.
#include "../editors/ProgrammerFixture.h"
#include "app/DmxMonitorWindow.h"
#include "app/PopupMenuChooser.h"
#include "core/ModalLoops.h"
#include "database/EffectModel.h"
#include "editors/AvailableDeviceTree.h"
#include "editors/CuelistWindow.h"
#include "editors/LibraryWindow.h"
#include "editors/PatchPanel.h"
#include "editors/PatchWindow.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/SnapshotPanel.h"
#include "support/MacrosFolder.h"
#include "triggers/HalvixEventHandler.h"
#include "events/PendraEvent.h"

namespace
{
template <typename Type>
Type* findComponent (Component& parent, const std::function<bool (Type&)>& matches = {})
{
    for (auto* c : parent.getChildren())
    {
        if (auto* t = dynamic_cast<Type*> (c); t != nullptr && (! matches || matches (*t)))
            return t;
        if (auto* t = findComponent<Type> (*c, matches))
            return t;
    }
    return nullptr;
}

Button* findButton (Component& parent, const String& text)
{
    return findComponent<Button> (parent, [&text] (Button& b) { return b.getButtonText() == text; });
}

enum class CloseBy { mainWindowButton, remoteAction, ownCloseButton, closingTheShow };

const char* name (CloseBy way)
{
    switch (way)
    {
        case CloseBy::mainWindowButton: return "main window's button";
        case CloseBy::remoteAction:     return "remote action";
        case CloseBy::ownCloseButton:   return "own close button";
        case CloseBy::closingTheShow:   break;
    }
    return "closing the show";
}

struct ToolWindowClosing : MacrosFolder, ProgrammerFixture
{
    ToolWindowClosing()
    {
        registerDmxMonitorWindow();
        registerCuelistWindow();
        registerPatchWindow();
        registerLibraryWindow();
        registerShowControlWindow();
        registerDevicesWindow();
        PythonEngine::getInstance()->setRunTimeoutMs (5000);
        // The questions before stopping playback are not what these tests close through.
        getShellServices().engineHasLayers = [] { return false; };
    }

    ~ToolWindowClosing() override { setPopupMenuChooser ({}); }

    SnapWindow* open (ToolWindowKind kind)
    {
        auto& button = window().getButton (kind);
        if (! button.getToggleState())
            button.setToggleState (true, sendNotificationSync);
        return registered (kind);
    }

    static SnapWindow* registered (ToolWindowKind kind) { return getToolWindow (kind); }

    // The remote actions "Show/hide ..." of the seven buttons, in the buttons' order.
    static int remoteAction (ToolWindowKind kind)
    {
        static const int actions[] = { 3, 4, 5, 6, 9, 8, 7 };
        return actions[(size_t) kind];
    }

    void close (ToolWindowKind kind, SnapWindow& tool, CloseBy way)
    {
        switch (way)
        {
            case CloseBy::mainWindowButton: window().getButton (kind).triggerClick(); JuceTestEnvironment::runFor (30); break;
            case CloseBy::remoteAction:     HalvixEventHandler::performAction ({}, remoteAction (kind), 1.0f); break;
            case CloseBy::ownCloseButton:   tool.closeButtonPressed(); break;
            case CloseBy::closingTheShow:   window().closeShowCommand(); break;
        }
    }

    // The next box (or menu) runs during: once, not again in the boxes it opens.
    void duringNextBox (std::function<void()> during)
    {
        auto pending = std::make_shared<std::function<void()>> (std::move (during));
        dialogs->whileShown = [pending] {
            auto run = std::move (*pending);
            *pending = nullptr;
            if (run)
                run();
        };
        setPopupMenuChooser ([this, pending] (const PopupMenu&) {
            if (auto run = std::move (*pending))
            {
                *pending = nullptr;
                run();
            }
            return chosenMenuItem;
        });
    }

    // The patch window's library tree: the first fixture mode, selected.
    static TreeView& selectFirstMode (PatchWindow& patch)
    {
        auto& tree = patch.getTreeAndSlider().tree;
        TreeViewItem* item = tree.getRootItem();
        while (item != nullptr && ! (dynamic_cast<AvailableTreeItem*> (item) != nullptr && dynamic_cast<AvailableTreeItem*> (item)->isMode))
        {
            item->setOpen (true);
            item = item->getNumSubItems() > 0 ? item->getSubItem (0) : nullptr;
        }
        if (item != nullptr)
            item->setSelected (true, true);
        return tree;
    }

    // Drags the selected mode over the grid's first channel and drops it: the "Device number" box.
    static void dropFirstMode (PatchWindow& patch)
    {
        auto& grid = patch.getGrid();
        auto& tree = selectFirstMode (patch);
        // The mode taken as a press on the item takes it.
        patch.getTreeAndSlider().takeDraggedMode (dynamic_cast<AvailableTreeItem*> (tree.getSelectedItem (0))->fixtureModeId);
        const DragAndDropTarget::SourceDetails details { "AvailableDevice", &tree, grid.getCellBounds (0).getCentre().toInt() };
        ASSERT_TRUE (grid.isInterestedInDragSource (details));
        grid.itemDragMove (details);
        grid.itemDropped (details);
    }

    int chosenMenuItem = 0;
};

// A box or menu a tool window's handler runs, started as the operator starts it.
struct HeldOpen
{
    ToolWindowKind kind;
    const char* what;
    std::function<void (ToolWindowClosing&, SnapWindow&)> start;
};

const HeldOpen heldOpen[] = {
    { ToolWindowKind::library, "the \"new\" menu",
      [] (ToolWindowClosing&, SnapWindow& w) { findButton (w, "new")->triggerClick(); } },
    { ToolWindowKind::devices, "the \"save group\" box",
      [] (ToolWindowClosing&, SnapWindow& w) { findButton (w, "save group")->triggerClick(); } },
    { ToolWindowKind::programmer, "the recorder's \"add effect\" menu",
      [] (ToolWindowClosing&, SnapWindow& w) { findButton (w, "add effect")->triggerClick(); } },
    { ToolWindowKind::programmer, "the recorder's \"reset...\" box",
      [] (ToolWindowClosing&, SnapWindow& w) { findButton (w, "reset...")->triggerClick(); } },
    { ToolWindowKind::cuelist, "the \"save as cuelist...\" box",
      [] (ToolWindowClosing&, SnapWindow& w) { findButton (w, "save as cuelist...")->triggerClick(); } },
    { ToolWindowKind::showControl, "the snapshot tab's name box",
      [] (ToolWindowClosing&, SnapWindow& w) { findComponent<SnapshotPanel> (w)->popupMenuClickOnTab (0, {}); } },
    { ToolWindowKind::patch, "the drop's \"Device number of the first fixture?\" box",
      [] (ToolWindowClosing&, SnapWindow& w) { ToolWindowClosing::dropFirstMode (dynamic_cast<PatchWindow&> (w)); } },
};
} // namespace

TEST_F (ToolWindowClosing, everyToolWindowClosedUnderItsOwnBoxGoesOnceTheBoxHasReturned)
{
    const CloseBy ways[] = { CloseBy::mainWindowButton, CloseBy::remoteAction, CloseBy::ownCloseButton, CloseBy::closingTheShow };
    for (auto& held : heldOpen)
    {
        for (auto way : ways)
        {
            SCOPED_TRACE (String (held.what) + " closed by its " + name (way));
            if (! HalvixDatabase::getInstance()->isOpen())
            {
                ASSERT_TRUE (window().openShow (show));
            }
            auto* tool = open (held.kind);
            ASSERT_NE (tool, nullptr);
            Component::SafePointer<SnapWindow> alive (tool);
            dialogs->clear();

            bool heldOpenWhileClosed = false, goneFromRegistry = false, hidden = false;
            duringNextBox ([&] {
                heldOpenWhileClosed = isModalLoopRunning();
                close (held.kind, *tool, way);
                goneFromRegistry = registered (held.kind) == nullptr;
                hidden = alive != nullptr && ! alive->isVisible();
                // Whatever closes it, the window outlives its box.
                EXPECT_NE (alive, nullptr);
            });
            held.start (*this, *tool);
            EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return alive == nullptr; }));
            EXPECT_TRUE (heldOpenWhileClosed);
            EXPECT_FALSE (isModalLoopRunning());
            EXPECT_EQ (registered (held.kind), nullptr);
            EXPECT_FALSE (window().getButton (held.kind).getToggleState());
            if (way == CloseBy::closingTheShow)
                EXPECT_FALSE (HalvixDatabase::getInstance()->isOpen());
            else
                EXPECT_TRUE (goneFromRegistry && hidden);
        }
    }
}

// A window closed under its box still holds what its kind holds (show control's
// engine layers and event observers, the programmer's links, the DMX monitor):
// the same kind opened again meanwhile opens once the closed one is gone.
TEST_F (ToolWindowClosing, aKindClosedUnderItsBoxAndOpenedAgainOpensOnceTheClosedOneIsGone)
{
    enum class OpenBy { mainWindowButton, remoteAction };
    const CloseBy ways[] = { CloseBy::mainWindowButton, CloseBy::remoteAction, CloseBy::ownCloseButton };
    for (auto& held : heldOpen)
    {
        for (auto way : ways)
        {
            for (auto openBy : { OpenBy::mainWindowButton, OpenBy::remoteAction })
            {
                SCOPED_TRACE (String (held.what) + " closed by its " + name (way) + ", opened again by its "
                              + (openBy == OpenBy::remoteAction ? "remote action" : "main window's button"));
                auto* tool = open (held.kind);
                ASSERT_NE (tool, nullptr);
                Component::SafePointer<SnapWindow> alive (tool);
                dialogs->clear();

                bool twoAtOnce = true;
                duringNextBox ([&] {
                    close (held.kind, *tool, way);
                    if (openBy == OpenBy::mainWindowButton)
                        window().getButton (held.kind).triggerClick();
                    else
                        HalvixEventHandler::performAction ({}, remoteAction (held.kind), 1.0f);
                    JuceTestEnvironment::runFor (30);
                    twoAtOnce = registered (held.kind) != nullptr;
                });
                held.start (*this, *tool);
                EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return alive == nullptr && registered (held.kind) != nullptr; }));
                EXPECT_FALSE (twoAtOnce);
                auto* again = registered (held.kind);
                ASSERT_NE (again, nullptr);
                EXPECT_TRUE (again->isVisible());
                EXPECT_TRUE (window().getButton (held.kind).getToggleState());

                Component::SafePointer<SnapWindow> second (again);
                close (held.kind, *again, CloseBy::ownCloseButton);
                EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return second == nullptr; }));
            }
        }
    }
}

// Found through the running program: the programmer closed while the
// recorder's effect menu is up, and the chosen effect added after.
TEST_F (ToolWindowClosing, theProgrammerClosedUnderTheRecordersEffectMenuGoesAfterTheChosenEffectIsAdded)
{
    select ({ 1, 2, 3, 5 });
    auto* programmer = open (ToolWindowKind::programmer);
    ASSERT_NE (programmer, nullptr);
    Component::SafePointer<SnapWindow> alive (programmer);
    chosenMenuItem = 1; // the menu's first script: Effects > More > Deep
    bool liveUnderTheMenu = false;
    duringNextBox ([&] {
        window().getButton (ToolWindowKind::programmer).triggerClick();
        JuceTestEnvironment::runFor (30);
        liveUnderTheMenu = alive != nullptr;
    });
    findButton (*programmer, "add effect")->triggerClick();
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return alive == nullptr; }));
    EXPECT_TRUE (liveUnderTheMenu);
    EXPECT_EQ (programmerWindow, nullptr);
    // The effect was added to a live programmer: no box about its rows, only the
    // question about the unsaved effect as the programmer closes.
    for (const auto& box : dialogs->boxes())
        EXPECT_EQ (box.title, "Programmer contents not yet saved") << box.text;
}

// A level typed while the programmer closed under its box waits to be deleted
// runs once that one is gone, in a new programmer.
TEST_F (ToolWindowClosing, aLevelTypedWhileTheClosedProgrammerWaitsRunsOnceItIsGone)
{
    open (ToolWindowKind::devices);
    auto* programmer = open (ToolWindowKind::programmer);
    ASSERT_NE (programmer, nullptr);
    Component::SafePointer<SnapWindow> alive (programmer);
    auto& panel = window().getConsolePanel();
    dialogs->clear();
    panel.timerCallback();
    const auto before = consoleText();

    bool openUnderTheBox = true;
    duringNextBox ([&] {
        close (ToolWindowKind::programmer, *programmer, CloseBy::mainWindowButton);
        panel.getEntryField().setText ("1 @ 40", false);
        panel.getEntryField().returnPressed();
        openUnderTheBox = registered (ToolWindowKind::programmer) != nullptr;
    });
    findButton (*programmer, "reset...")->triggerClick();

    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return alive == nullptr && output (0) == 102; }));
    EXPECT_FALSE (openUnderTheBox);
    EXPECT_NE (getProgrammerWindow(), nullptr);
    panel.timerCallback();
    const auto logged = consoleText().substring (before.length());
    EXPECT_TRUE (logged.contains ("1 @ 40\n")) << logged;
    EXPECT_FALSE (logged.contains ("Error")) << logged;
}

// The default mapping: Program surface key 6 is "Show/hide patch window".
TEST_F (ToolWindowClosing, aSurfaceKeyClosesThePatchWindowUnderItsDeviceNumberBoxOnceTheBoxHasReturned)
{
    auto* tool = open (ToolWindowKind::patch);
    ASSERT_NE (tool, nullptr);
    Component::SafePointer<SnapWindow> alive (tool);
    const int patchedBefore = rowCount ("SELECT count(*) FROM PatchedFixtures");
    duringNextBox ([&] {
        PendraEvent key (7, PendraElementType::key);
        key.keys.push_back ({ 0, 6, 1 });
        HalvixEventHandler::getInstance()->pendraEventReceived (key);
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([] { return patchWindow == nullptr; }));
        EXPECT_NE (alive, nullptr);
    });
    dialogs->answerFields ({ "101" });
    dropFirstMode (dynamic_cast<PatchWindow&> (*tool));
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return alive == nullptr; }));
    EXPECT_EQ (patchWindow, nullptr);
    EXPECT_FALSE (window().getButton (ToolWindowKind::patch).getToggleState());
    // The answered box was the operator's: its patch is kept.
    EXPECT_EQ (rowCount ("SELECT count(*) FROM PatchedFixtures"), patchedBefore + 1);
}
