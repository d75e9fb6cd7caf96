// Seeded random press sequences over the editors' press owners (plan icons,
// the plan's and the grid view's rubber band, the timeline's handles), played
// with real mouse and key events through the window's peer, real boxes and
// notices, the command line or the playing list changing the selection, and
// the views rebuilt. After every step the owner checks what must hold whatever
// the order: after Escape, a box or a notice nothing more moves or is chosen
// until the next press, a release after it stores nothing, a cancel leaves the
// show file and the screen as the press found them, only the left button moves
// anything, a press moves only what it took, and a finished press leaves no
// drag or band.
#include "DeviceBrowserFixture.h"
#include "support/PeerMouse.h"
#include "support/PressSequence.h"
#include "core/DialogService.h"
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "editors/CuelistComponent.h"
#include "editors/CuelistWindow.h"
#include "editors/AvailableDeviceTree.h"
#include "editors/DevicePhysical.h"
#include "editors/LibraryTree.h"
#include "editors/LibraryWindow.h"
#include "editors/PatchPanel.h"
#include "editors/PatchWindow.h"
#include "editors/Timeline.h"

#include <functional>
#include <memory>

namespace
{
struct EditorPresses;

// What every editor owner shares: the hands on one window, and the checks that hold for all.
struct EditorOwner : PressOwner
{
    EditorOwner (EditorPresses& f, Component& w) : fixture (f), window (w), mouse (w) {}

    std::vector<PressAct> acts() const override
    {
        return { PressAct::leftPress, PressAct::rightPress, PressAct::secondButton, PressAct::moveShort,
                 PressAct::moveFar, PressAct::moveFar, PressAct::escape, PressAct::box, PressAct::notice,
                 PressAct::selectionChange, PressAct::rebuild, PressAct::release, PressAct::release };
    }

    void act (PressAct a, const PressModel& m, std::mt19937& rng) override
    {
        actBefore = { stored(), screen() };
        switch (a)
        {
            case PressAct::leftPress:
            case PressAct::rightPress:
                if (m.held)
                    break;
                at = pressPoint (rng);
                mouse.sendButtons (at, 0);
                beforePress();
                pressFound = { stored(), screen() };
                buttons = a == PressAct::leftPress ? ModifierKeys::leftButtonModifier : ModifierKeys::rightButtonModifier;
                ended = selectionMoved = false;
                mouse.sendButtons (at, buttons);
                afterPress();
                break;
            case PressAct::secondButton:
                if (! m.held)
                    break;
                mouse.sendButtons (at, buttons | otherButton());
                mouse.sendButtons (at, buttons);
                break;
            case PressAct::moveShort:
                at += { 2, 1 };
                mouse.sendButtons (at, m.held ? buttons : 0);
                break;
            case PressAct::moveFar:
                at = farPoint (rng);
                mouse.sendButtons (at, m.held ? buttons : 0);
                break;
            case PressAct::escape:
                window.getPeer()->handleKeyPress (KeyPress (KeyPress::escapeKey));
                ended = ended || m.held;
                // Without a drag Escape brings the main window forward: the drags' targets are found on the screen.
                window.toFront (false);
                break;
            case PressAct::box:
                getDialogService().showMessage (DialogService::Icon::none, "Box", "up");
                ended = ended || m.held;
                break;
            case PressAct::notice:
                getDialogService().showNotice ("Could not find media file", "gone.wav");
                ended = ended || m.held;
                break;
            case PressAct::selectionChange:
                changeSelection (rng);
                selectionMoved = true;
                break;
            case PressAct::rebuild:
                rebuild();
                ended = ended || (m.held && rebuildEndsThePress());
                selectionMoved = true; // a rebuild may select again
                break;
            case PressAct::release:
                if (m.held)
                {
                    beforeRelease();
                    mouse.sendButtons (at, 0);
                    afterRelease();
                }
                break;
            default:
                break;
        }
    }

    void check (PressAct a, const PressModel& before, const PressModel& after) override
    {
        const bool move = a == PressAct::moveShort || a == PressAct::moveFar || a == PressAct::secondButton
                          || a == PressAct::release;
        const bool stopped = before.held && (endedBeforeAct || (leftOnly() && ! before.leftHeld));
        if (move && stopped)
        {
            EXPECT_EQ (stored(), actBefore.stored) << "the held mouse stores nothing after an end";
            // The selection moved elsewhere may redraw the owner at any time.
            if (! selectionMovedSincePress())
            {
                EXPECT_EQ (screen(), actBefore.screen) << "the held mouse moves or chooses nothing after an end";
            }
        }
        const bool cancel = (a == PressAct::escape || a == PressAct::box || a == PressAct::notice) && before.held && ! endedBeforeAct;
        if (cancel && cancelPutsBack())
        {
            EXPECT_EQ (stored(), pressFound.stored) << "a cancel leaves the show file as the press found it";
            if (! selectionMovedSincePress())
            {
                EXPECT_EQ (screen(), pressFound.screen) << "a cancel leaves the screen as the press found it";
            }
        }
        if (after.held)
        {
            checkTaken();
        }
        else
        {
            EXPECT_FALSE (inProgress()) << "no gesture is left without a held button";
        }
        if (before.held && ! after.held)
            checkAfterRelease();
        if (before.held && ! after.held && (endedBeforeAct || (leftOnly() && ! before.leftHeld)) && cancelPutsBack())
        {
            EXPECT_EQ (stored(), pressFound.stored) << "a press that was ended or not of the left button stores nothing";
        }
        endedBeforeAct = ended && after.held;
    }

    void finish (const PressModel& m) override
    {
        if (m.held)
        {
            beforeRelease();
            mouse.sendButtons (at, 0);
            afterRelease();
        }
        EXPECT_FALSE (inProgress());
        // A drag image dismissed glides back: nothing of the sequence outlives it.
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([] { return ! Desktop::getInstance().getAnimator().isAnimating(); }));
        endedBeforeAct = ended = false;
    }

    int otherButton() const
    {
        return buttons == ModifierKeys::leftButtonModifier ? ModifierKeys::rightButtonModifier : ModifierKeys::leftButtonModifier;
    }

    // What the owner stores in the show, and what it shows of it (or of its choice), as text.
    virtual std::string stored() const = 0;
    virtual std::string screen() const = 0;
    virtual Point<int> pressPoint (std::mt19937& rng) = 0;
    virtual Point<int> farPoint (std::mt19937& rng) = 0;
    virtual void beforePress() {}
    virtual void afterPress() {}
    virtual void beforeRelease() {}
    virtual void afterRelease() {}
    virtual void changeSelection (std::mt19937& rng) = 0;
    virtual void rebuild() = 0;
    virtual bool rebuildEndsThePress() const = 0;
    // A drag that moves: a cancel puts it back, and only the left button drags.
    virtual bool cancelPutsBack() const = 0;
    virtual bool leftOnly() const { return cancelPutsBack(); }
    // While held: nothing the press did not take has moved; after the release: what it stored is what it took.
    virtual void checkTaken() {}
    virtual void checkAfterRelease() {}
    virtual bool inProgress() const = 0;
    // The selection moved since the press, by an act of the sequence or by the show on its own.
    virtual bool selectionMovedSincePress() const { return selectionMoved; }

    EditorPresses& fixture;
    Component& window;
    Mouse mouse;
    Point<int> at;
    int buttons = 0;
    bool ended = false, endedBeforeAct = false, selectionMoved = false;
    struct State
    {
        std::string stored, screen;
    };
    State pressFound, actBefore;
};

// A tree lays its rows out later, after an item opens or the tree is rebuilt: waits until the
// item's row is shown where its position says, and gives the point of the tree to press it.
Point<int> shownRow (TreeView& tree, TreeViewItem& item)
{
    Rectangle<int> row;
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] {
        tree.scrollToKeepItemVisible (&item);
        row = item.getItemPosition (true).withHeight (item.getItemHeight());
        return tree.getItemAt (row.getCentreY()) == &item;
    })) << "the tree shows the item's row";
    return { row.getX() + 10, row.getCentreY() };
}

struct OwnerCase
{
    const char* name;
    std::function<std::unique_ptr<EditorOwner> (EditorPresses&)> make;
};

struct EditorPresses : DeviceBrowser, ::testing::WithParamInterface<OwnerCase>
{
    ~EditorPresses() override
    {
        delete cuelistEditor;
        cuelistWindow = nullptr;
        delete patchEditor;
        patchWindow = nullptr;
        delete library;
        libraryWindow = nullptr;
    }

    PatchWindow& openPatchWindow()
    {
        patchEditor = new PatchWindow();
        patchWindow = patchEditor;
        patchEditor->setBounds (40, 40, 1400, 860);
        JuceTestEnvironment::runFor (50);
        return *patchEditor;
    }

    // Four cue looks, two in folder "F1", one in "F2", one in none, in an open library window.
    LibraryWindow& openLibraryWindow()
    {
        const std::pair<const char*, const char*> looks[] = { { "A", "F1" }, { "B", "F2" }, { "C", "" }, { "D", "F1" } };
        for (auto& [name, folderName] : looks)
        {
            LookModel look;
            look.create (name, folderName, false, -1);
            lookIds.push_back (look.getId());
        }
        if (libraryWindow == nullptr)
        {
            library = new LibraryWindow();
            libraryWindow = library;
        }
        auto& window = *dynamic_cast<LibraryWindow*> (libraryWindow);
        window.setBounds (40, 40, 500, 700);
        window.getPanel().getTree().rebuild (0);
        JuceTestEnvironment::runFor (50);
        return window;
    }

    static DevicePhysical& plan() { return devicesPhysicalPanel->getPlan(); }

    static int fixtureId (int device)
    {
        PatchedFixtureModel row;
        row.findByDeviceNumber (device);
        return row.getId();
    }

    // Eight icons to a row, 50 apart, rows 70 apart, from 20, 20.
    static void placeIconsInRows()
    {
        StringArray rows;
        for (int device = 1; device <= 48; ++device)
            rows.add (String (fixtureId (device)) + "|" + String (20 + 50 * ((device - 1) % 8)) + "|"
                      + String (20 + 70 * ((device - 1) / 8)));
        ThingModel::setValues ("DevGridPos", rows);
        plan().rebuild();
    }

    static std::string selectionText (DevicesWindow::ViewIndex view)
    {
        String text;
        for (int d : getDevicesWindow()->getView (view).getSelectedDeviceNumbers())
            text << d << " ";
        return text.toStdString();
    }

    // A cue list of three cues, open in its editor with the first cue's fade-in column selected.
    CuelistWindow& openCuelistEditor()
    {
        LookModel look;
        look.create ("Red", "", false, -1);
        CuelistModel list;
        list.create ("Songs", "", -1);
        for (int i = 1; i <= 3; ++i)
        {
            CueModel cue;
            cue.create (list.getId(), look.getId());
            cue.setIntColumn ("NumberMajor", i, 1);
        }
        cuelistEditor = new CuelistWindow (list.getId(), engine());
        cuelistWindow = cuelistEditor;
        cuelistEditor->setBounds (50, 50, 1000, 700);
        JuceTestEnvironment::runFor (20);
        cuelistEditor->getComponent().getTable().selectRow (0);
        cuelistEditor->getComponent().clickCell (0, 6);
        return *cuelistEditor;
    }

    CuelistWindow* cuelistEditor = nullptr;
    PatchWindow* patchEditor = nullptr;
    LibraryWindow* library = nullptr;
    std::vector<int> lookIds;
};

// Layout mode: a press on an icon drags the icons it took.
struct PlanIcons : EditorOwner
{
    explicit PlanIcons (EditorPresses& f) : EditorOwner (f, *getDevicesWindow())
    {
        DeviceBrowser::showTab ("Physical");
        EditorPresses::placeIconsInRows();
        plan().savePositions();
        plan().setLayoutMode (true);
    }
    ~PlanIcons() override { plan().setLayoutMode (false); }

    static DevicePhysical& plan() { return EditorPresses::plan(); }
    std::string name() const override { return "plan icons"; }

    std::string stored() const override { return ThingModel::getValues ("DevGridPos").joinIntoString (";").toStdString(); }
    std::string screen() const override
    {
        String text;
        for (auto* icon : plan().getIcons())
            text << icon->deviceNumber << ":" << icon->x << "," << icon->y << " ";
        return text.toStdString();
    }
    Point<int> pressPoint (std::mt19937& rng) override
    {
        const auto& icons = plan().getIcons();
        return mouse.at (plan(), icons[rng() % 16]->pixelBox().getCentre());
    }
    Point<int> farPoint (std::mt19937& rng) override
    {
        return at + Point<int> ((int) (rng() % 200) - 100, (int) (rng() % 200) - 100);
    }
    void beforePress() override { plan().savePendingPositions(); }
    void afterPress() override
    {
        taken.clear();
        for (auto* icon : plan().getSelection())
            taken.push_back (icon->deviceNumber);
        placesAtPress.clear();
        for (auto* icon : plan().getIcons())
            placesAtPress.push_back ({ icon->x, icon->y });
    }
    void changeSelection (std::mt19937& rng) override
    {
        fixture.typeCommand (String (1 + (int) (rng() % 16)));
    }
    void rebuild() override { refreshDeviceBrowserViews(); }
    bool rebuildEndsThePress() const override { return true; }
    bool cancelPutsBack() const override { return true; }
    void checkTaken() override
    {
        const auto& icons = plan().getIcons();
        ASSERT_EQ (icons.size(), placesAtPress.size());
        for (size_t i = 0; i < icons.size(); ++i)
        {
            if (std::find (taken.begin(), taken.end(), icons[i]->deviceNumber) == taken.end())
            {
                EXPECT_EQ (Point<int> (icons[i]->x, icons[i]->y), placesAtPress[i])
                    << "device " << icons[i]->deviceNumber << " moved, which the press did not take";
            }
        }
    }
    bool inProgress() const override { return plan().isDraggingIcons() || plan().isBandActive(); }

    std::vector<int> taken;
    std::vector<Point<int>> placesAtPress;
};

// A press on an empty spot draws a rubber band: of the plan, or of the grid view.
struct Band : EditorOwner
{
    Band (EditorPresses& f, bool inGrid) : EditorOwner (f, *getDevicesWindow()), grid (inGrid)
    {
        DeviceBrowser::showTab (grid ? "Grid" : "Physical");
        if (! grid)
            EditorPresses::placeIconsInRows();
    }

    Component& view() const
    {
        return grid ? static_cast<Component&> (DeviceBrowser::grid()) : static_cast<Component&> (EditorPresses::plan());
    }
    DevicesWindow::ViewIndex viewIndex() const { return grid ? DevicesWindow::gridView : DevicesWindow::planView; }
    std::string name() const override { return grid ? "grid view band" : "plan band"; }

    std::string stored() const override { return {}; }
    std::string screen() const override { return EditorPresses::selectionText (viewIndex()); }
    Point<int> pressPoint (std::mt19937& rng) override
    {
        // Beside a cell of the grid's left column, or in a gap between the plan's icons.
        if (grid)
            return mouse.at (view(), { 5, DeviceBrowser::centreOfCell (1 + 10 * (int) (rng() % 4)).y });
        return mouse.at (view(), { 62 + 50 * (int) (rng() % 7), 72 + 70 * (int) (rng() % 5) });
    }
    Point<int> farPoint (std::mt19937& rng) override
    {
        const int device = 1 + (int) (rng() % 40);
        if (grid)
            return mouse.at (view(), DeviceBrowser::centreOfCell (device));
        for (auto* icon : EditorPresses::plan().getIcons())
            if (icon->deviceNumber == device)
                return mouse.at (view(), icon->pixelBox().getCentre());
        return at;
    }
    void changeSelection (std::mt19937& rng) override
    {
        fixture.typeCommand (String (1 + (int) (rng() % 40)));
    }
    void rebuild() override { refreshDeviceBrowserViews(); }
    bool rebuildEndsThePress() const override { return true; }
    bool cancelPutsBack() const override { return false; }
    bool inProgress() const override
    {
        return grid ? DeviceBrowser::grid().isBandActive() : EditorPresses::plan().isBandActive();
    }
    void finish (const PressModel& m) override
    {
        EditorOwner::finish (m);
        // The release tells every view what the band chose.
        for (auto other : { DevicesWindow::treeView, DevicesWindow::planView, DevicesWindow::gridView })
            EXPECT_EQ (EditorPresses::selectionText (other), screen()) << "view " << (int) other;
    }

    const bool grid;
};

// The cue list editor's timeline: a press on a fade handle of the selected cue drags its time.
struct TimelineHandles : EditorOwner
{
    explicit TimelineHandles (EditorPresses& f) : TimelineHandles (f, f.openCuelistEditor()) {}
    TimelineHandles (EditorPresses& f, CuelistWindow& w) : EditorOwner (f, w), editor (w) {}

    Timeline& timeline() const { return *editor.getPanel().timeline; }
    std::string name() const override { return "timeline handles"; }

    std::string cueTimes (int row) const
    {
        String text;
        for (auto& [column, value] : CuelistModel (editor.getComponent().getWorkingCopyId()).getCues()[(size_t) row].getTimings())
            text << column << "=" << value << " ";
        return text.toStdString();
    }
    std::string stored() const override
    {
        std::string text;
        for (int row = 0; row < 3; ++row)
            text += cueTimes (row) + "; ";
        return text;
    }
    std::string screen() const override
    {
        (void) timeline().createComponentSnapshot (timeline().getLocalBounds()); // painting places the handles
        String text;
        for (int k = 0; k < 3; ++k)
            text << timeline().getHandle (k).toString() << "; ";
        return text.toStdString();
    }
    Point<int> pressPoint (std::mt19937& rng) override
    {
        (void) timeline().createComponentSnapshot (timeline().getLocalBounds());
        return mouse.at (timeline(), timeline().getHandle ((int) (rng() % 3)).getCentre());
    }
    Point<int> farPoint (std::mt19937& rng) override { return at + Point<int> ((int) (rng() % 120) - 40, 0); }
    int selectedRow() const
    {
        auto& table = editor.getComponent().getTable();
        return table.getNumSelectedRows() == 1 ? table.getSelectedRow (0) : -1;
    }
    // Read with nothing between it and the mouse-down: the playing list may move the selection
    // whenever the message loop runs.
    void beforePress() override { pressedRow = selectedRow(); }
    // A list played by an earlier step goes on and moves the selection when its cue changes.
    bool selectionMovedSincePress() const override { return selectionMoved || selectedRow() != pressedRow; }
    void afterPress() override
    {
        timesAtPress.clear();
        for (int row = 0; row < 3; ++row)
            timesAtPress.push_back (cueTimes (row));
    }
    void changeSelection (std::mt19937& rng) override
    {
        // The playing list moves the editor's selection.
        const int row = (int) (rng() % 3);
        auto& table = editor.getComponent().getTable();
        editor.getLayer().jumpToCue ((unsigned) row, false);
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return table.isRowSelected (row) && table.getNumSelectedRows() == 1; }));
    }
    // The list loaded into the layer again; the editor then follows the layer's cue, later.
    void rebuild() override { editor.getComponent().reload (false); }
    bool rebuildEndsThePress() const override { return false; }
    bool cancelPutsBack() const override { return true; }
    void checkTaken() override
    {
        for (int row = 0; row < 3; ++row)
        {
            if (row != pressedRow)
            {
                EXPECT_EQ (cueTimes (row), timesAtPress[(size_t) row]) << "cue row " << row << ", which the press did not take";
            }
        }
    }
    bool inProgress() const override { return timeline().isDragging(); }

    CuelistWindow& editor;
    int pressedRow = -1;
    std::vector<std::string> timesAtPress;
};

// A fixture mode dragged from the patch window's library tree onto the patch grid.
struct PatchDrags : EditorOwner
{
    explicit PatchDrags (EditorPresses& f) : PatchDrags (f, f.openPatchWindow()) {}
    PatchDrags (EditorPresses& f, PatchWindow& w) : EditorOwner (f, w), patch (w)
    {
        collectModes (*tree().getRootItem());
        for (int mode : std::vector<int> (modes.begin(), modes.begin() + std::min<size_t> (3, modes.size())))
            for (auto* parent = findMode (mode)->getParentItem(); parent != nullptr; parent = parent->getParentItem())
                parent->setOpen (true);
        JuceTestEnvironment::runFor (20);
    }

    TreeView& tree() const { return patch.getTreeAndSlider().tree; }
    PatchPanelGrid& grid() const { return patch.getGrid(); }
    std::string name() const override { return "patch drags"; }

    void collectModes (TreeViewItem& parent)
    {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
            if (auto* item = dynamic_cast<AvailableTreeItem*> (parent.getSubItem (i)))
            {
                if (item->isMode)
                    modes.push_back (item->fixtureModeId);
                else
                    collectModes (*item);
            }
    }
    // Looked up afresh: a rebuild of the tree deletes its items.
    AvailableTreeItem* findMode (int mode) const
    {
        std::function<AvailableTreeItem* (TreeViewItem&)> search = [&] (TreeViewItem& parent) -> AvailableTreeItem* {
            for (int i = 0; i < parent.getNumSubItems(); ++i)
                if (auto* item = dynamic_cast<AvailableTreeItem*> (parent.getSubItem (i)))
                {
                    if (item->isMode && item->fixtureModeId == mode)
                        return item;
                    if (auto* found = search (*item))
                        return found;
                }
            return nullptr;
        };
        return search (*tree().getRootItem());
    }

    std::string stored() const override
    {
        String text;
        for (auto& row : PatchedFixtureModel::getAll ("DeviceNumber"))
            text << row.getDeviceNumber() << ":" << row.getFixtureModeId() << "@" << row.getAddressText() << " ";
        return text.toStdString();
    }
    std::string screen() const override { return "hover " + std::to_string (grid().getHoverStart()); }
    Point<int> pressPoint (std::mt19937& rng) override
    {
        pressedMode = modes[rng() % std::min<size_t> (3, modes.size())];
        auto* item = findMode (pressedMode);
        for (auto* parent = item->getParentItem(); parent != nullptr; parent = parent->getParentItem())
            parent->setOpen (true);
        return mouse.at (tree(), shownRow (tree(), *item));
    }
    void afterPress() override
    {
        // A tree of one choice chooses the pressed row at the mouse-down.
        auto* item = findMode (pressedMode);
        EXPECT_TRUE (item != nullptr && item->isSelected()) << "the press fell on the row of mode " << pressedMode;
    }
    Point<int> farPoint (std::mt19937& rng) override
    {
        if (rng() % 4 == 0)
            return mouse.at (tree(), { 40, 20 + (int) (rng() % 200) });
        return mouse.at (grid(), grid().getCellBounds ((int) (rng() % 256)).getCentre().toInt());
    }
    void beforeRelease() override
    {
        fixture.dialogs->clear();
        fixture.dialogs->answerFields ({ String (nextDevice++) });
    }
    void afterRelease() override
    {
        fixture.dialogs->clear();
        // The framework's drag image leaves after the release (a drop nowhere glides back first).
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return ! inProgress(); }));
    }
    void changeSelection (std::mt19937& rng) override
    {
        if (auto* item = findMode (modes[rng() % modes.size()]))
            item->setSelected (true, true);
    }
    void rebuild() override { patch.rebuildLibraryViews(); }
    bool rebuildEndsThePress() const override { return false; }
    bool cancelPutsBack() const override { return true; }
    void checkAfterRelease() override
    {
        const auto rows = PatchedFixtureModel::getAll ("DeviceNumber");
        for (auto& row : rows)
        {
            if (row.getDeviceNumber() >= firstDevice && row.getDeviceNumber() == nextDevice - 1)
            {
                EXPECT_EQ (row.getFixtureModeId(), pressedMode) << "the drop patched another mode than the press took";
            }
        }
    }
    bool inProgress() const override
    {
        return DragAndDropContainer::findParentDragContainerFor (&tree())->isDragAndDropActive() || grid().getHoverStart() != -1;
    }

    PatchWindow& patch;
    std::vector<int> modes;
    int pressedMode = 0;
    static constexpr int firstDevice = 200;
    int nextDevice = firstDevice;
};

// Cue looks dragged between the library window's folders.
struct LibraryDrags : EditorOwner
{
    explicit LibraryDrags (EditorPresses& f) : LibraryDrags (f, f.openLibraryWindow()) {}
    LibraryDrags (EditorPresses& f, LibraryWindow& w) : EditorOwner (f, w), library (w) { openAll (tree().getRoot()); }

    LibraryTree& tree() const { return library.getPanel().getTree(); }
    std::string name() const override { return "library drags"; }

    static void openAll (TreeViewItem& parent)
    {
        for (int i = 0; i < parent.getNumSubItems(); ++i)
        {
            parent.getSubItem (i)->setOpen (true);
            openAll (*parent.getSubItem (i));
        }
    }
    // Every item shown, looked up afresh: a rebuild deletes them.
    std::vector<LibraryTreeItem*> items() const
    {
        std::vector<LibraryTreeItem*> all;
        std::function<void (TreeViewItem&)> add = [&] (TreeViewItem& parent) {
            for (int i = 0; i < parent.getNumSubItems(); ++i)
                if (auto* item = dynamic_cast<LibraryTreeItem*> (parent.getSubItem (i)))
                {
                    all.push_back (item);
                    add (*item);
                }
        };
        add (tree().getRoot());
        return all;
    }
    Point<int> rowOf (LibraryTreeItem& item) const
    {
        const auto row = item.getItemPosition (true);
        return mouse.at (tree(), { row.getX() + 10, row.getY() + item.getItemHeight() / 2 });
    }
    LibraryTreeItem* look (int id) const
    {
        for (auto* item : items())
            if (item->getKind() == LibraryTreeItem::cueItem && item->getId() == id)
                return item;
        return nullptr;
    }

    std::string folders() const
    {
        String text;
        for (int id : fixture.lookIds)
            text << id << ":" << LookModel (id).getStringColumn ("Folder") << " ";
        return text.toStdString();
    }
    std::string stored() const override { return folders(); }
    std::string screen() const override { return {}; }
    Point<int> pressPoint (std::mt19937& rng) override
    {
        openAll (tree().getRoot());
        auto* item = look (fixture.lookIds[rng() % fixture.lookIds.size()]);
        return item != nullptr ? mouse.at (tree(), shownRow (tree(), *item)) : at;
    }
    Point<int> farPoint (std::mt19937& rng) override
    {
        const auto all = items();
        return all.empty() ? at : rowOf (*all[rng() % all.size()]);
    }
    void afterPress() override
    {
        taken.clear();
        for (auto* item : tree().getSelectedLibraryItems())
            taken.push_back (item->getId());
        foldersAtPress.clear();
        for (int id : fixture.lookIds)
            foldersAtPress.add (LookModel (id).getStringColumn ("Folder"));
    }
    void afterRelease() override
    {
        // The framework's drag image leaves after the release (a drop nowhere glides back first).
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return ! inProgress(); }));
    }
    void changeSelection (std::mt19937& rng) override { selectCueInLibrary (fixture.lookIds[rng() % fixture.lookIds.size()]); }
    void rebuild() override { refreshLibraryTree(); }
    bool rebuildEndsThePress() const override { return false; }
    bool cancelPutsBack() const override { return true; }
    void checkAfterRelease() override
    {
        for (size_t i = 0; i < fixture.lookIds.size(); ++i)
        {
            const int id = fixture.lookIds[i];
            if (std::find (taken.begin(), taken.end(), id) == taken.end())
            {
                EXPECT_EQ (LookModel (id).getStringColumn ("Folder"), foldersAtPress[i])
                    << "look " << id << " moved, which the press did not take";
            }
        }
    }
    bool inProgress() const override { return DragAndDropContainer::findParentDragContainerFor (&tree())->isDragAndDropActive(); }

    LibraryWindow& library;
    std::vector<int> taken;
    StringArray foldersAtPress;
};

TEST_P (EditorPresses, randomPressSequencesEndAndActOnWhatThePressTook)
{
    Desktop::setMousePosition ({ 1599, 999 }); // the display's own pointer stays out of the way
    auto owner = GetParam().make (*this);
    presssequence::runSeeds (*owner, randomseeds::seeds ({ 1, 17, 99, 2024, 2517551858u, 3044887988u }), 25);
}

// A second button during a press starts no press of its own: the display reports one
// press from the first button down to the last one up, whatever the buttons do between.
// A right press that the left button takes over (the right let go, the left held on)
// moves nothing; nor does a left press that Escape ended, whatever the buttons do next.
TEST_P (EditorPresses, aSecondButtonStartsNoPressAndEndsNoInterruption)
{
    Desktop::setMousePosition ({ 1599, 999 });
    auto owner = GetParam().make (*this);
    constexpr int left = ModifierKeys::leftButtonModifier, right = ModifierKeys::rightButtonModifier;
    struct Hands
    {
        const char* name;
        PressAct press;
        std::vector<PressAct> before; // what the hands do before the buttons change
        std::vector<int> buttons;     // the buttons held, one event each, after it
    };
    const Hands cases[] = {
        { "right press taken over by the left button", PressAct::rightPress, {}, { right | left, left } },
        { "left press ended by Escape before it moved", PressAct::leftPress, { PressAct::moveShort, PressAct::escape },
          { left | right, right, right | left, left } },
        { "left press ended by Escape while it moved", PressAct::leftPress, { PressAct::moveFar, PressAct::escape },
          { left | right, right, right | left, left } },
    };
    std::mt19937 rng (7);
    for (auto& hands : cases)
    {
        if (hands.press == PressAct::rightPress && ! owner->leftOnly())
            continue; // a band of either button chooses
        SCOPED_TRACE (hands.name);
        PressModel model;
        owner->act (hands.press, model, rng);
        model = presssequence::next (model, hands.press);
        for (auto a : hands.before)
        {
            owner->act (a, model, rng);
            model = presssequence::next (model, a);
        }
        const auto stored = owner->stored();
        const auto screen = owner->screen();
        for (int buttons : hands.buttons)
            owner->mouse.sendButtons (owner->at, buttons);
        for (int step = 0; step < 3; ++step)
        {
            owner->at = owner->farPoint (rng);
            owner->mouse.sendButtons (owner->at, left);
            EXPECT_EQ (owner->stored(), stored) << "the held left button stores nothing";
            EXPECT_EQ (owner->screen(), screen) << "the held left button moves or chooses nothing";
        }
        owner->beforeRelease();
        owner->mouse.sendButtons (owner->at, 0);
        owner->afterRelease();
        EXPECT_EQ (owner->stored(), stored) << "the release stores nothing";
        EXPECT_FALSE (owner->inProgress());
        owner->finish ({});
    }
}

INSTANTIATE_TEST_SUITE_P (
    Owners, EditorPresses,
    ::testing::Values (
        OwnerCase { "planIcons", [] (EditorPresses& f) -> std::unique_ptr<EditorOwner> { return std::make_unique<PlanIcons> (f); } },
        OwnerCase { "planBand", [] (EditorPresses& f) -> std::unique_ptr<EditorOwner> { return std::make_unique<Band> (f, false); } },
        OwnerCase { "gridBand", [] (EditorPresses& f) -> std::unique_ptr<EditorOwner> { return std::make_unique<Band> (f, true); } },
        OwnerCase { "timelineHandles", [] (EditorPresses& f) -> std::unique_ptr<EditorOwner> { return std::make_unique<TimelineHandles> (f); } },
        OwnerCase { "patchDrags", [] (EditorPresses& f) -> std::unique_ptr<EditorOwner> { return std::make_unique<PatchDrags> (f); } },
        OwnerCase { "libraryDrags", [] (EditorPresses& f) -> std::unique_ptr<EditorOwner> { return std::make_unique<LibraryDrags> (f); } }),
    [] (const ::testing::TestParamInfo<OwnerCase>& info) { return std::string (info.param.name); });
} // namespace
