// The device browser's "Physical" plan on a show of 48 patched fixtures:
// icons from the patch and the stored rows, selection by click, Shift, Ctrl
// and rubber band reaching every view and the programmer, layout-mode drags
// (that follow the pointer while the view scrolls and that Escape or a box
// puts back) and arrangements stored in the show, zoom, the beam properties, the
// background picture, live-output monitoring and a patch change while open.
#include "DeviceBrowserFixture.h"
#include "support/PeerMouse.h"
#include "support/SceneLook.h"
#include "app/GuiPalette.h"
#include "app/PopupMenuChooser.h"
#include "core/DialogService.h"
#include "core/OutsideText.h"
#include "editors/BeamWindow.h"
#include "editors/DevicePhysical.h"
#include "editors/PatchWindow.h"
#include "editors/ProgrammerWindow.h"
#include "editors/AttributePanel.h"
#include "engine/DmxEngineLayer.h"
#include "engine/LiveOutputLayer.h"

#include <map>

namespace
{
struct DevicePlan : DeviceBrowser
{
    DevicePlan() { showTab ("Physical"); }
    ~DevicePlan() override { setPopupMenuChooser ({}); }

    static DevicePhysical& plan() { return devicesPhysicalPanel->getPlan(); }

    static int fixtureId (int device)
    {
        PatchedFixtureModel row;
        row.findByDeviceNumber (device);
        return row.getId();
    }

    static DeviceIcon& icon (int device)
    {
        for (auto* i : plan().getIcons())
            if (i->deviceNumber == device)
                return *i;
        ADD_FAILURE() << "no icon " << device;
        return *plan().getIcons().front();
    }

    static Point<int> centreOf (int device) { return icon (device).pixelBox().getCentre(); }

    // Eight icons to a row, stored as position-only rows, then read back by a rebuild.
    static void placeIconsInRows()
    {
        StringArray rows;
        for (int device = 1; device <= 48; ++device)
            rows.add (String (fixtureId (device)) + "|" + String (20 + 50 * ((device - 1) % 8)) + "|"
                      + String (20 + 70 * ((device - 1) / 8)));
        ThingModel::setValues ("DevGridPos", rows);
        plan().rebuild();
    }

    // The stored row of a device, without its ThingID.
    static String storedRow (int device)
    {
        for (auto& entry : ThingModel::getValues ("DevGridPos"))
        {
            const auto row = entry.fromFirstOccurrenceOf ("|", false, false);
            if (row.upToFirstOccurrenceOf ("|", false, false).getIntValue() == fixtureId (device))
                return row;
        }
        return {};
    }

    // The next "edit mode" click picks this menu item; the menu's items are kept for inspection.
    void chooseFromLayoutMenu (int id)
    {
        setPopupMenuChooser ([id, this] (const PopupMenu& menu)
        {
            menuItems.clear();
            collect (menu);
            return id;
        });
        devicesPhysicalPanel->editButton->triggerClick();
        JuceTestEnvironment::runFor (10);
    }

    void collect (const PopupMenu& menu)
    {
        for (PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            if (item.subMenu != nullptr)
                collect (*item.subMenu);
            else
                menuItems.push_back (item);
        }
    }

    bool isEnabled (int id) const
    {
        for (auto& item : menuItems)
            if (item.itemID == id)
                return item.isEnabled;
        return false;
    }

    std::vector<PopupMenu::Item> menuItems;
};
} // namespace

TEST_F (DevicePlan, listsEveryPatchedDeviceAndItsGesturesSelectForEveryViewAndTheProgrammer)
{
    ASSERT_EQ (plan().getIcons().size(), 48u);
    for (int device = 1; device <= 48; ++device)
    {
        EXPECT_EQ (plan().getIcons()[(size_t) device - 1]->deviceNumber, device);
        EXPECT_EQ (plan().getIcons()[(size_t) device - 1]->patchedFixtureId, fixtureId (device));
    }
    openProgrammer();
    placeIconsInRows();
    const auto shift = ModifierKeys (ModifierKeys::shiftModifier);
    const auto ctrl = ModifierKeys (ModifierKeys::ctrlModifier);
    auto programmerSelection = [this] { return panel().getAttributePanel().getLastSelection(); };

    struct Step
    {
        std::vector<Point<int>> points;
        ModifierKeys mods;
        Numbers expected;
    };
    const auto c1 = centreOf (1), c2 = centreOf (2);
    const Step steps[] = {
        { { centreOf (3) }, {}, { 3 } },
        { { centreOf (6) }, shift, { 3, 4, 5, 6 } },
        { { centreOf (5) }, ctrl, { 3, 4, 6 } },
        { { centreOf (20) }, {}, { 20 } },
        // A band from the empty corner across the first two icons.
        { { { 5, 5 }, c1, c2 }, {}, { 1, 2 } },
        { { { 5, 5 } }, {}, {} },
    };
    for (auto& step : steps)
    {
        gesture (plan(), step.points, step.mods);
        expectEverywhere (step.expected);
        Numbers ids;
        for (int d : step.expected)
            ids.push_back (fixtureId (d));
        EXPECT_EQ (programmerSelection(), ids);
    }
    EXPECT_EQ (getCurrentDeviceGroup(), -1);
}

TEST_F (DevicePlan, storedRowsPlaceTheIconsAndSetColourAndBeamOnlyWhenComplete)
{
    ThingModel::setValues ("DevGridPos", { String (fixtureId (1)) + "|100|200",
                                           String (fixtureId (2)) + "|30|40|10|20|30|90|50|45",
                                           "999999|1|1", "abc|7|7", String (fixtureId (3)) + "|60" });
    plan().rebuild();

    struct Expected
    {
        int device, x, y, red, green, blue, direction, distance, width;
    };
    const Expected expected[] = {
        { 1, 100, 200, 255, 255, 255, 0, 0, 10 },
        { 2, 30, 40, 10, 20, 30, 90, 50, 45 },
    };
    for (auto& e : expected)
    {
        auto& i = icon (e.device);
        EXPECT_EQ ((std::array<int, 8> { i.x, i.y, i.red, i.green, i.blue, i.direction, i.distance, i.beamWidth }),
                   (std::array<int, 8> { e.x, e.y, e.red, e.green, e.blue, e.direction, e.distance, e.width }))
            << "device " << e.device;
    }
    // A row without y places nothing: device 3 gets a free place like the devices without rows.
    for (auto* other : plan().getIcons())
    {
        if (other->deviceNumber != 3)
        {
            EXPECT_FALSE (icon (3).pixelExtent().intersects (other->pixelExtent())) << other->deviceNumber;
        }
    }

    // A save writes one complete row per icon; the rows naming no icon are gone.
    plan().savePositions();
    EXPECT_EQ (ThingModel::getValues ("DevGridPos").size(), 48u);
    EXPECT_EQ (storedRow (2), String (fixtureId (2)) + "|30|40|10|20|30|90|50|45");
    EXPECT_EQ (storedRow (1), String (fixtureId (1)) + "|100|200|255|255|255|0|0|10");
}

TEST_F (DevicePlan, iconsWithoutAStoredPlaceGetFreePlacesWithReadableLabels)
{
    ThingModel::setValues ("DevGridPos", { String (fixtureId (5)) + "|10|25", String (fixtureId (6)) + "|300|100" });
    plan().rebuild();
    const auto& icons = plan().getIcons();
    ASSERT_EQ (icons.size(), 48u);
    for (size_t i = 0; i < icons.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE (icons[i]->pixelExtent().intersects (icons[j]->pixelExtent()))
                << icons[i]->deviceNumber << " covers " << icons[j]->deviceNumber;
    EXPECT_EQ (icon (5).x, 10) << "stored places stay";
    EXPECT_EQ (icon (6).x, 300);
}

TEST_F (DevicePlan, oneLongNameDoesNotSpreadTheOtherNewIconsApart)
{
    PatchedFixtureModel().create (genericDimmer, 0, 400, 49, "Par RGBW 12:6 Channel 1/6 on the front truss");
    FixtureProxyFactory::getInstance()->reload();
    ThingModel::setValues ("DevGridPos", {});
    plan().rebuild();
    ASSERT_EQ (plan().getIcons().size(), 49u);
    EXPECT_EQ (icon (8).y, icon (7).y);
    EXPECT_LT (icon (8).x - icon (7).x, 100) << "neighbours with short names stay close";
    for (auto* other : plan().getIcons())
    {
        if (other->deviceNumber != 49)
        {
            EXPECT_FALSE (icon (49).pixelExtent().intersects (other->pixelExtent())) << other->deviceNumber;
        }
    }
}

// A show file's megabyte-long custom name is shown cut in every view: the plan
// keeps its size and the framework never lays out the whole name.
TEST_F (DevicePlan, aMegabyteNameIsShownCutInEveryView)
{
    PatchedFixtureModel().create (genericDimmer, 0, 400, 49, String::repeatedString ("W", 1 << 20));
    FixtureProxyFactory::getInstance()->reload();
    ThingModel::setValues ("DevGridPos", {});
    plan().rebuild();
    grid().rebuild();
    tree().rebuild();
    JuceTestEnvironment::runFor (10);

    EXPECT_LT (icon (49).pixelExtent().getWidth(), 3000);
    EXPECT_LT (plan().getWidth(), 6000);
    EXPECT_TRUE (icon (49).customName.endsWith ("..."));
    for (auto* cell : grid().getCells())
        EXPECT_LE (cell->customName.length(), maxShownOutsideChars + 3);
    ASSERT_NE (tree().findItem (49), nullptr);
    EXPECT_LE (tree().findItem (49)->text.length(), maxShownOutsideChars + 10);
    (void) plan().createComponentSnapshot ({ 0, 0, 800, 600 }); // draws the cut name
}

TEST_F (DevicePlan, layoutDragsStoreThePositionsThatAReopenedShowRestores)
{
    placeIconsInRows();
    // Outside layout mode a drag selects but moves nothing.
    gesture (plan(), { centreOf (3), centreOf (3) + Point<int> (30, 40) });
    EXPECT_EQ (Point<int> (icon (3).x, icon (3).y), Point<int> (120, 20));

    chooseFromLayoutMenu (1);
    ASSERT_TRUE (plan().isLayoutMode());
    EXPECT_TRUE (devicesPhysicalPanel->editButton->getToggleState());
    EXPECT_TRUE (devicesPhysicalPanel->getViewport().getZoomSlider().isVisible());

    // Icons 3 and 4 move together by the pointer's displacement; the others stay.
    gesture (plan(), { centreOf (4) }, ModifierKeys (ModifierKeys::shiftModifier));
    const auto from = centreOf (3);
    gesture (plan(), { from, from + Point<int> (15, 20), from + Point<int> (30, 40) });
    EXPECT_EQ (Point<int> (icon (3).x, icon (3).y), Point<int> (150, 60));
    EXPECT_EQ (Point<int> (icon (4).x, icon (4).y), Point<int> (200, 60));
    EXPECT_EQ (Point<int> (icon (5).x, icon (5).y), Point<int> (220, 20));

    // Towards the top-left they stop at 10, 10.
    gesture (plan(), { centreOf (3), centreOf (3) - Point<int> (400, 400) });
    EXPECT_EQ (Point<int> (icon (3).x, icon (3).y), Point<int> (10, 10));
    EXPECT_EQ (Point<int> (icon (4).x, icon (4).y), Point<int> (10, 10));

    // The plan's timer stores the rows within about a second.
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return storedRow (3).startsWith (String (fixtureId (3)) + "|10|10|"); }, 5000));
    EXPECT_FALSE (plan().positionsDirty);

    closeDevicesWindow();
    dialogs->answer (1); // closing the open show, should it ask
    EXPECT_TRUE (window().openShow (show));
    openDevicesWindow();
    showTab ("Physical");
    EXPECT_FALSE (plan().isLayoutMode());
    EXPECT_EQ (Point<int> (icon (3).x, icon (3).y), Point<int> (10, 10));
    EXPECT_EQ (Point<int> (icon (4).x, icon (4).y), Point<int> (10, 10));
    EXPECT_EQ (Point<int> (icon (5).x, icon (5).y), Point<int> (220, 20));

    // A drag just before the browser closes is not lost to the timer.
    chooseFromLayoutMenu (1);
    gesture (plan(), { centreOf (5), centreOf (5) + Point<int> (0, 100) });
    closeDevicesWindow();
    EXPECT_TRUE (storedRow (5).startsWith (String (fixtureId (5)) + "|220|120|")) << storedRow (5);
}

// The view scrolls under an icon drag to keep the dragged icons in sight; the icons move by
// the pointer's own move since the press, in plan units, whatever the view scrolled meanwhile:
// one icon dragged beyond the view's edge, and a rig wider than the view dragged straight up.
TEST_F (DevicePlan, draggedIconsMoveByThePointersMoveWhileTheViewScrolls)
{
    Desktop::setMousePosition ({ 1599, 999 }); // the display's own pointer stays out of the way
    chooseFromLayoutMenu (1);
    auto& view = devicesPhysicalPanel->getViewport();
    Numbers all;
    for (int device = 1; device <= 48; ++device)
        all.push_back (device);
    struct Case { const char* name; Numbers selected; int pressed; Point<int> move; };
    const Case cases[] = {
        { "one icon beyond the view's right edge", { 1 }, 1, { 825, 0 } },
        { "a rig wider than the view, straight up", all, 9, { 0, -120 } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        placeIconsInRows();
        icon (48).x = 1500;
        plan().resizeToFit();
        view.setViewPosition (0, 0);
        plan().selectDevices (c.selected, false);
        std::map<int, Point<int>> before;
        for (auto* i : plan().getIcons())
            before[i->deviceNumber] = { i->x, i->y };

        Mouse mouse (*getDevicesWindow());
        const auto from = mouse.at (plan(), centreOf (c.pressed));
        mouse.press (from);
        for (int step = 1; step <= 15; ++step)
            mouse.drag (from + c.move * step / 15);
        mouse.release (from + c.move);

        EXPECT_NE (view.getViewPosition(), Point<int>()) << "the view scrolled under the drag";
        for (auto* i : plan().getIcons())
        {
            const auto b = before[i->deviceNumber];
            const bool dragged = std::find (c.selected.begin(), c.selected.end(), i->deviceNumber) != c.selected.end();
            const auto expected = dragged ? Point<int> (jmax (10, b.x + c.move.x), jmax (10, b.y + c.move.y)) : b;
            EXPECT_EQ (Point<int> (i->x, i->y).toString(), expected.toString()) << "device " << i->deviceNumber;
        }
    }
}

// Escape or a box that comes up during an icon drag ends the drag and puts the dragged icons
// back where the press found them: moving on moves nothing, and the release stores nothing.
// What the plan's timer stores while the drag runs is where the press found them too.
TEST_F (DevicePlan, escapeOrABoxDuringAnIconDragPutsTheIconsBackAndTheReleaseStoresNothing)
{
    Desktop::setMousePosition ({ 1599, 999 });
    placeIconsInRows();
    plan().savePositions();
    chooseFromLayoutMenu (1);
    auto& browser = *getDevicesWindow();
    const auto row3 = storedRow (3), row4 = storedRow (4);
    ASSERT_TRUE (row3.startsWith (String (fixtureId (3)) + "|120|20|")) << row3;
    plan().selectDevices ({ 3, 4 }, false);

    struct Case { const char* name; std::function<void()> interrupt; };
    const Case cases[] = {
        { "Escape", [&] { browser.getPeer()->handleKeyPress (KeyPress (KeyPress::escapeKey)); } },
        { "a box", [] { getDialogService().showMessage (DialogService::Icon::none, "Box", "up"); } },
    };
    auto place = [] (int device) { return Point<int> (icon (device).x, icon (device).y).toString(); };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Mouse mouse (browser);
        const auto from = mouse.at (plan(), centreOf (3));
        mouse.press (from);
        mouse.drag (from + Point<int> (30, 40));
        mouse.drag (from + Point<int> (60, 80));
        ASSERT_EQ (place (3), "180, 100");
        ASSERT_EQ (place (4), "230, 100");
        // An earlier edit reaches the timer while the drag runs.
        plan().positionsDirty = true;
        plan().savePendingPositions();
        EXPECT_EQ (storedRow (3), row3);

        c.interrupt();
        EXPECT_EQ (place (3), "120, 20");
        EXPECT_EQ (place (4), "170, 20");
        mouse.drag (from + Point<int> (90, 120));
        EXPECT_EQ (place (3), "120, 20") << "the held mouse moves nothing";
        mouse.release (from + Point<int> (90, 120));
        EXPECT_FALSE (plan().positionsDirty);
        EXPECT_EQ (storedRow (3), row3);
        EXPECT_EQ (storedRow (4), row4);
        EXPECT_EQ (plan().getSelectedDeviceNumbers(), Numbers ({ 3, 4 }));
    }

    // The next drag moves and is stored as ever.
    Mouse mouse (browser);
    const auto from = mouse.at (plan(), centreOf (3));
    mouse.press (from);
    mouse.drag (from + Point<int> (30, 40));
    mouse.release (from + Point<int> (30, 40));
    EXPECT_EQ (place (3), "150, 60");
    EXPECT_TRUE (plan().positionsDirty);
}

// An icon drag moves the icons its press took and a cancel puts back every icon the drag
// moved, though the command line selects another device while the mouse is held. Only the
// left button moves icons.
TEST_F (DevicePlan, anIconDragMovesAndPutsBackWhatItsPressTookWhateverTheSelectionDoes)
{
    Desktop::setMousePosition ({ 1599, 999 });
    placeIconsInRows();
    plan().savePositions();
    chooseFromLayoutMenu (1);
    auto& browser = *getDevicesWindow();
    const auto row3 = storedRow (3), row5 = storedRow (5);
    auto place = [] (int device) { return Point<int> (icon (device).x, icon (device).y).toString(); };

    struct Case { const char* name; std::function<void()> interrupt; };
    const Case cases[] = {
        { "Escape", [&] { browser.getPeer()->handleKeyPress (KeyPress (KeyPress::escapeKey)); } },
        { "a box", [] { getDialogService().showMessage (DialogService::Icon::none, "Box", "up"); } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        select ({ 3 });
        Mouse mouse (browser);
        const auto from = mouse.at (plan(), centreOf (3));
        mouse.press (from);
        mouse.drag (from + Point<int> (30, 40));
        ASSERT_EQ (place (3), "150, 60");
        typeCommand ("5");
        ASSERT_EQ (plan().getSelectedDeviceNumbers(), Numbers ({ 5 }));
        mouse.drag (from + Point<int> (60, 80));
        EXPECT_EQ (place (3), "180, 100") << "the pressed icon goes on moving";
        EXPECT_EQ (place (5), "220, 20") << "the icon selected meanwhile stays";

        c.interrupt();
        EXPECT_EQ (place (3), "120, 20");
        EXPECT_EQ (place (5), "220, 20");
        mouse.drag (from + Point<int> (90, 120));
        mouse.release (from + Point<int> (90, 120));
        EXPECT_EQ (place (3), "120, 20");
        EXPECT_EQ (place (5), "220, 20");
        plan().savePositions();
        EXPECT_EQ (storedRow (3), row3);
        EXPECT_EQ (storedRow (5), row5);
    }

    // The right button selects but moves nothing.
    Mouse mouse (browser);
    const auto from = mouse.at (plan(), centreOf (4));
    mouse.sendButtons (from, 0);
    mouse.sendButtons (from, ModifierKeys::rightButtonModifier);
    mouse.sendButtons (from + Point<int> (30, 40), ModifierKeys::rightButtonModifier);
    mouse.sendButtons (from + Point<int> (30, 40), 0);
    EXPECT_EQ (place (4), "170, 20");
    EXPECT_EQ (plan().getSelectedDeviceNumbers(), Numbers ({ 4 }));
    EXPECT_FALSE (plan().positionsDirty);
}

// Escape or a box ends a rubber band in the plan and in the grid view: it keeps what it chose
// and the held mouse chooses nothing more, in any view.
TEST_F (DevicePlan, escapeOrABoxEndsARubberBandAndTheHeldMouseChoosesNothingMore)
{
    Desktop::setMousePosition ({ 1599, 999 });
    placeIconsInRows();
    auto& browser = *getDevicesWindow();
    struct View
    {
        const char* tab;
        std::function<Component&()> component;
        Point<int> emptySpot; // beside device 10, or 11 in the grid
        std::function<Point<int> (int)> centre;
        Numbers chosen;
    };
    const View views[] = {
        { "Physical", [] () -> Component& { return plan(); }, { 65, 70 }, centreOf, { 10 } },
        { "Grid", [] () -> Component& { return grid(); }, { 5, centreOfCell (11).y }, centreOfCell, { 11 } },
    };
    struct Case { const char* name; std::function<void()> interrupt; };
    const Case cases[] = {
        { "Escape", [&] { browser.getPeer()->handleKeyPress (KeyPress (KeyPress::escapeKey)); } },
        { "a box", [] { getDialogService().showMessage (DialogService::Icon::none, "Box", "up"); } },
    };
    for (auto& v : views)
        for (auto& c : cases)
        {
            SCOPED_TRACE (String (v.tab) + ", " + c.name);
            showTab (v.tab);
            clearDeviceSelection (true);
            Mouse mouse (browser);
            const auto first = v.chosen.front();
            mouse.press (mouse.at (v.component(), v.emptySpot));
            mouse.drag (mouse.at (v.component(), v.centre (first)));
            ASSERT_EQ (browser.getView (v.tab == String ("Grid") ? DevicesWindow::gridView : DevicesWindow::planView)
                           .getSelectedDeviceNumbers(), v.chosen);

            c.interrupt();
            mouse.drag (mouse.at (v.component(), v.centre (first + 1)));
            mouse.drag (mouse.at (v.component(), v.centre (first + 2)));
            mouse.release (mouse.at (v.component(), v.centre (first + 2)));
            expectEverywhere (v.chosen);
        }
}

TEST_F (DevicePlan, theZoomScalesThePlanAndIsStoredWhenTheSliderDragEnds)
{
    placeIconsInRows();
    chooseFromLayoutMenu (1);
    auto& slider = devicesPhysicalPanel->getViewport().getZoomSlider();
    slider.setValue (0.5, sendNotificationSync);
    EXPECT_FLOAT_EQ (plan().getZoom(), 0.5f);
    EXPECT_FLOAT_EQ (icon (48).zoom, 0.5f);
    EXPECT_EQ (icon (2).pixelBox(), Rectangle<int> (35, 10, 17, 17)); // 70 × 0.5 to 105 × 0.5
    EXPECT_EQ (getDeviceSelectionMark().getWidth(), 30);
    EXPECT_TRUE (ThingModel::getValues ("DeviceWindowZoom").isEmpty());

    gesture (slider, { { 80, 7 }, { 120, 7 } });
    const float dragged = (float) slider.getValue();
    EXPECT_GT (dragged, 1.0f);
    EXPECT_FLOAT_EQ (plan().getZoom(), dragged);
    EXPECT_NEAR (ThingModel::getFloatValue ("DeviceWindowZoom", 0.0f), dragged, 1e-4);

    // A reopened browser starts at the stored zoom; one out of range is brought into it.
    closeDevicesWindow();
    openDevicesWindow();
    EXPECT_NEAR (plan().getZoom(), dragged, 1e-4);
    closeDevicesWindow();
    ThingModel::setStringValue ("DeviceWindowZoom", "0");
    openDevicesWindow();
    EXPECT_FLOAT_EQ (plan().getZoom(), 0.3f);
}

TEST_F (DevicePlan, theSelectionMarkIsBuiltOncePerZoom)
{
    buildDeviceIconImages (1.0f);
    const auto* pixels = Image::BitmapData (getDeviceSelectionMark(), Image::BitmapData::readOnly).data;
    buildDeviceIconImages (1.0f);
    EXPECT_EQ (Image::BitmapData (getDeviceSelectionMark(), Image::BitmapData::readOnly).data, pixels);
    EXPECT_EQ (getDeviceSelectionMark().getWidth(), 60);
    buildDeviceIconImages (2.0f);
    EXPECT_EQ (getDeviceSelectionMark().getWidth(), 120);
}

TEST_F (DevicePlan, arrangingTheSelectionPlacesItAndStoresItAtOnce)
{
    struct Case
    {
        int menuId;
        float zoom;
        std::vector<Point<int>> before, after;
    };
    const Case cases[] = {
        { 2, 1.0f, { { 100, 60 }, { 150, 80 }, { 120, 70 } }, { { 140, 60 }, { 180, 60 }, { 220, 60 } } },
        { 3, 1.0f, { { 100, 60 }, { 150, 80 } }, { { 100, 110 }, { 100, 160 } } },
        { 4, 1.0f, { { 100, 100 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 300, 300 } },
          { { 0, 0 }, { 40, 0 }, { 80, 0 }, { 0, 50 }, { 40, 50 } } },
        { 5, 1.0f, { { 100, 100 }, { 0, 0 }, { 0, 0 }, { 0, 0 }, { 300, 300 } },
          { { 0, 0 }, { 0, 50 }, { 0, 100 }, { 40, 0 }, { 40, 50 } } },
        { 6, 1.0f, { { 0, 0 }, { 100, 0 } }, { { 0, 0 }, { 0, 100 } } },
        { 6, 0.5f, { { 0, 0 }, { 100, 0 } }, { { 0, 0 }, { 0, 100 } } },
    };
    chooseFromLayoutMenu (1);
    for (auto& c : cases)
    {
        plan().setZoom (c.zoom);
        Numbers devices;
        for (size_t k = 0; k < c.before.size(); ++k)
        {
            const int device = 10 + (int) k;
            icon (device).x = c.before[k].x;
            icon (device).y = c.before[k].y;
            devices.push_back (device);
        }
        plan().selectDevices (devices, false);
        chooseFromLayoutMenu (c.menuId);
        for (size_t k = 0; k < c.after.size(); ++k)
        {
            const int device = devices[k];
            EXPECT_EQ (Point<int> (icon (device).x, icon (device).y), c.after[k]) << "menu " << c.menuId << " icon " << k;
            EXPECT_TRUE (storedRow (device).startsWith (String (fixtureId (device)) + "|" + String (c.after[k].x) + "|"
                                                        + String (c.after[k].y) + "|"));
        }
    }

    // Fewer than two selected: a box, and nothing moves.
    plan().selectDevices ({ 10 }, false);
    const auto before = Point<int> (icon (10).x, icon (10).y);
    chooseFromLayoutMenu (2);
    EXPECT_TRUE (hasBox ("Arrange error"));
    EXPECT_EQ (Point<int> (icon (10).x, icon (10).y), before);
}

TEST_F (DevicePlan, theBeamPropertiesChangeOnlyWhatIsEditedInTheSelectedIcons)
{
    placeIconsInRows();
    icon (1).distance = 77;
    icon (2).red = 40;
    auto& beam = plan().getBeamWindow();
    EXPECT_FALSE (beam.isVisible());
    chooseFromLayoutMenu (300);
    ASSERT_TRUE (beam.isVisible());
    EXPECT_EQ (beam.getBounds().getWidth(), 250);
    EXPECT_EQ (beam.getBounds().getHeight(), 330);
    EXPECT_TRUE (beam.isAlwaysOnTop());
    // Out of the way: an always-on-top window takes the clicks on the plan beneath it.
    beam.setTopLeftPosition (1300, 600);

    // Releasing on the plan loads the first selected icon and clears the change flags.
    gesture (plan(), { centreOf (1) });
    gesture (plan(), { centreOf (2) }, ModifierKeys (ModifierKeys::shiftModifier));
    EXPECT_EQ (beam.getDistanceSlider().getValue(), 77.0);
    EXPECT_FALSE (beam.distanceChanged || beam.colourChanged || beam.directionChanged || beam.widthChanged);

    beam.getDistanceSlider().setValue (300, sendNotificationSync);
    for (int device : { 1, 2 })
    {
        EXPECT_EQ (icon (device).distance, 300);
        EXPECT_EQ (icon (device).direction, 0);
        EXPECT_EQ (icon (device).beamWidth, 10);
    }
    EXPECT_EQ (icon (2).red, 40);
    EXPECT_EQ (icon (3).distance, 0);

    beam.getDirectionSlider().setValue (90, sendNotificationSync);
    beam.getWidthSlider().setValue (45, sendNotificationSync);
    beam.getColourSelector().setColourValues (255, 0, 0, 0, 0, 0, 0, 0, sendNotification);
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return icon (2).red == 255 && icon (2).green == 0; }));
    for (int device : { 1, 2 })
    {
        const auto expected = String (fixtureId (device)) + "|" + String (icon (device).x) + "|" + String (icon (device).y)
                              + "|255|0|0|90|300|45";
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return storedRow (device) == expected; })) << storedRow (device);
    }

    // The close button hides the window; the menu shows it again, ticked.
    beam.closeButtonPressed();
    EXPECT_FALSE (beam.isVisible());
    chooseFromLayoutMenu (300);
    EXPECT_TRUE (beam.isVisible());
    chooseFromLayoutMenu (0);
    for (auto& item : menuItems)
        EXPECT_EQ (item.isTicked, item.itemID == 300) << item.itemID;
}

TEST_F (DevicePlan, theBackgroundPictureIsReadOnlyFromAReadableImageFile)
{
    auto notAnImage = folder.file ("notes.txt");
    notAnImage.replaceWithText ("not a picture");
    auto picture = folder.file ("stage.png");
    {
        Image image (Image::RGB, 40, 30, true);
        Graphics (image).fillAll (Colours::orange);
        FileOutputStream out (picture);
        PNGImageFormat().writeImageToStream (image, out);
    }

    chooseFromLayoutMenu (0);
    EXPECT_FALSE (isEnabled (200));

    // An unreadable file: the box, its path stored, and the chooser again.
    dialogs->answerFile (notAnImage);
    dialogs->answer (1);
    dialogs->answerFile (picture);
    chooseFromLayoutMenu (100);
    EXPECT_EQ (titles(), (StringArray { "Choose an image...", "Image error", "Choose an image..." }));
    EXPECT_EQ (ThingModel::getStringValue ("deviceBgImage", {}), picture.getFullPathName());
    EXPECT_EQ (getAppSettings()->getProperties().getValue ("bgImageDir"), folder.file ("").getFullPathName());
    EXPECT_TRUE (plan().hasBackgroundPicture());

    chooseFromLayoutMenu (0);
    EXPECT_TRUE (isEnabled (200));
    chooseFromLayoutMenu (200);
    EXPECT_EQ (ThingModel::getStringValue ("deviceBgImage", {}), "");
    EXPECT_FALSE (plan().hasBackgroundPicture());

    // Stored paths that name no readable picture draw the plain background.
    for (auto path : { notAnImage.getFullPathName(), folder.file ("gone.png").getFullPathName(),
                       folder.file ("").getFullPathName(), String ("/dev/zero"), String ("stage.png") })
    {
        ThingModel::setStringValue ("deviceBgImage", path);
        plan().rebuild();
        EXPECT_FALSE (plan().hasBackgroundPicture()) << path;
        plan().createComponentSnapshot (plan().getLocalBounds().withSize (100, 100));
    }
}

TEST_F (DevicePlan, monitoringLiveOutputDrawsTheMergedOutputAndShowBeamsHidesThePositionMarks)
{
    ThingModel::setIntValue ("ShowBeams", 0);
    auto& viewport = devicesPhysicalPanel->getViewport();
    auto* monitor = devicesPhysicalPanel->monitorButton;

    gesture (*monitor, { monitor->getLocalBounds().getCentre() });
    ASSERT_TRUE (monitor->getToggleState());
    EXPECT_EQ (plan().getSourceLayer(), engine().getLiveOutputLayer());
    EXPECT_EQ (viewport.fillColour, Colours::black);
    plan().rebuild(); // as a patch change does
    for (auto* i : plan().getIcons())
        EXPECT_FALSE (i->beamsVisible);

    gesture (*monitor, { monitor->getLocalBounds().getCentre() });
    EXPECT_EQ (plan().getSourceLayer(), nullptr);
    EXPECT_EQ (viewport.fillColour, GuiPalette::baseColour);
    EXPECT_FALSE (icon (3).beamsVisible);

    // The programmer's layer becomes the source; the cones and markers of the
    // table's edge cases paint at every zoom and at zero size without failing.
    openProgrammer();
    EXPECT_EQ (plan().getSourceLayer(), panel().getLayer());
    placeIconsInRows();
    icon (1).distance = 1;
    icon (4).distance = 300;
    auto& layer = *panel().getLayer();
    layer.setValueAt (0, 1, 255); // device 1 red, no dimmer value
    for (auto [pan, tilt] : { std::pair { 128, 128 }, std::pair { 100, 200 }, std::pair { 255, 0 } })
    {
        layer.setValueAt (0, 20, (uint8) pan);
        layer.setValueAt (0, 22, (uint8) tilt);
        for (float zoom : { 0.3f, 1.0f, 2.0f })
        {
            plan().setZoom (zoom);
            icon (3).beamsVisible = true;
            const auto snapshot = plan().createComponentSnapshot (plan().getLocalBounds());
            EXPECT_TRUE (snapshot.isValid());
        }
    }
    viewport.setSize (0, 0);
    plan().resizeToFit();
    plan().renderCache();
    plan().repaint();
    JuceTestEnvironment::runFor (150);
}

TEST_F (DevicePlan, aPatchChangeWhileOpenRebuildsThePlanOnceWithoutAStalePointer)
{
    // The patch window open beside it: the views follow the edit once.
    patchWindow = new PatchWindow();
    placeIconsInRows();
    gesture (plan(), { centreOf (4) });
    dialogs->clear();

    PatchedFixtureModel().create (424242, 0, 400, 60, "Unknown");
    JuceTestEnvironment::runFor (150); // a repaint of every view from its timer
    // An edit asks nothing: the unknown-fixtures question comes at show open and after a library change.
    EXPECT_TRUE (titles().isEmpty());
    ASSERT_EQ (plan().getIcons().size(), 49u);
    EXPECT_EQ (plan().getIcons().back()->deviceNumber, 60);
    EXPECT_EQ (tree().getNumDevices(), 49);
    EXPECT_EQ (grid().getCells().size(), 49u);
    EXPECT_EQ (Point<int> (icon (4).x, icon (4).y), Point<int> (170, 20)); // read back from the stored rows
    expectEverywhere ({ 4 }); // still patched: selected again in the new items

    // Deleting a device takes its icon; the plan keeps drawing the others.
    PatchedFixtureModel (fixtureId (3)).deleteFixture();
    JuceTestEnvironment::runFor (150);
    EXPECT_EQ (plan().getIcons().size(), 48u);
    gesture (plan(), { centreOf (5) });
    expectEverywhere ({ 5 });

    delete patchWindow;
    patchWindow = nullptr;
}

/* A manual scene for docs/device-browser-physical.png and docs/device-browser-beams.png: not run by ctest.
     LUMETRA_SCENE_DIR=docs xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/LumetraTests \
         --gtest_also_run_disabled_tests --gtest_filter=DevicePlan.DISABLED_Scene */
TEST_F (DevicePlan, DISABLED_Scene)
{
    const SceneLook look;
    openProgrammer();
    placeIconsInRows();
    auto& layer = *panel().getLayer();
    for (int channel : { 0, 1, 10, 12, 25 })
        layer.setValueAt (0, channel, 255);
    layer.setValueAt (0, 20, 200);
    layer.setValueAt (0, 22, 60);
    for (int device : { 1, 2 })
        icon (device).distance = 60, icon (device).direction = 180, icon (device).beamWidth = 40;
    getDevicesWindow()->setSelectedDeviceNumbers ({ 1, 2, 3 }, false, false);
    chooseFromLayoutMenu (300);
    plan().getBeamWindow().setTopLeftPosition (1300, 600);
    gesture (plan(), { centreOf (1) }, ModifierKeys (ModifierKeys::ctrlModifier));
    gesture (plan(), { centreOf (1) }, ModifierKeys (ModifierKeys::ctrlModifier));
    JuceTestEnvironment::runFor (300);

    auto write = [] (Component& c, const char* name)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds());
        File out (File::getCurrentWorkingDirectory().getChildFile (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_DIR", "."))
                      .getChildFile (name));
        out.deleteFile();
        FileOutputStream stream (out);
        PNGImageFormat().writeImageToStream (image, stream);
    };
    write (*getDevicesWindow()->getContentComponent(), "device-browser-physical.png");
    write (plan().getBeamWindow(), "device-browser-beams.png");
}

TEST_F (DevicePlan, theCachedLayersShowTheSelectionAsAFreshPlanDrawsIt)
{
    // Overlapping icons, long names and marks at the plan's edges: the kept pixels are
    // cleared between renders, and each icon is drawn whole within its clip.
    StringArray rows;
    for (int device = 1; device <= 48; ++device)
        rows.add (String (fixtureId (device)) + "|" + String (5 + 21 * ((device - 1) % 8)) + "|"
                  + String (3 + 17 * ((device - 1) / 8)));
    ThingModel::setValues ("DevGridPos", rows);
    for (float zoom : { 0.5f, 1.0f, 2.0f })
    {
        SCOPED_TRACE (zoom);
        plan().setZoom (zoom);
        plan().rebuild();
        const auto shown = [] { return plan().createComponentSnapshot (plan().getLocalBounds()); };
        const auto identical = [] (const Image& a, const Image& b) {
            if (a.getBounds() != b.getBounds())
                return false;
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return false;
            return true;
        };
        plan().selectDevices ({ 1, 2, 3, 9, 10, 17, 48 }, false);
        const auto before = shown();
        plan().selectDevices ({ 2, 9, 40 }, false);
        const auto changed = shown();
        EXPECT_FALSE (identical (before, changed));

        plan().rebuild(); // nothing kept from the renders before
        plan().selectDevices ({ 2, 9, 40 }, false);
        EXPECT_TRUE (identical (changed, shown()));
    }
}
