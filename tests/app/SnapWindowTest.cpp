/*
 * Checks where the program's windows are placed, how their edges snap and how a placement survives
 * closing and reopening. The SnapWindowLayout tests pass plain rectangles to static functions and
 * open no window. The WindowFixture tests open real windows whose settings go through
 * getShellServices() into a map, which a test fills before a window opens or reads after one has
 * moved. Placements are stored later, from the message loop, so a test runs that loop before it
 * looks in the map. The shell services, windowSnapEnabled and snapWindows are global, so windows
 * must be gone before the fixture is.
 */
#include "app/ShellServices.h"
#include "app/SnapWindow.h"
#include "support/WindowDrag.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

TEST (SnapWindowLayout, defaultRectanglesByKind)
{
    const Rectangle<int> screen (0, 0, 1920, 1040);
    // The screen splits into three columns of 30, 55 and 15 percent: 576 + 1056 + 288 = 1920.
    // Kinds 0 and 2 share the left one (312 + 728 = 1040), kinds 3, 4 and 5 the middle one (260 +
    // 260 + 520 = 1040), and kind 1 fills the right one. Kinds 6 and 7 lie over the middle column,
    // so they cover others by design.
    const struct { int kind; Rectangle<int> bounds; } cases[] = {
        { 0, { 0, 0, 576, 312 } },      { 1, { 1632, 0, 288, 1040 } }, { 2, { 0, 312, 576, 728 } },
        { 3, { 576, 0, 1056, 260 } },   { 4, { 576, 260, 1056, 260 } }, { 5, { 576, 520, 1056, 520 } },
        { 7, { 576, 0, 1056, 1040 } },  { 6, { 576, 520, 1056, 520 } },
    };
    for (auto& c : cases)
    {
        EXPECT_EQ (SnapWindow::getDefaultBounds (c.kind, screen), c.bounds) << c.kind;
        // A task bar on the left moves every rectangle by its width.
        EXPECT_EQ (SnapWindow::getDefaultBounds (c.kind, screen.withX (60).withWidth (1920)), c.bounds.translated (60, 0)) << c.kind;
    }
    // These kinds have no place in the layout and give an empty optional, so a caller has to test
    // the result before dereferencing it.
    for (int kind = 8; kind <= 12; ++kind)
        EXPECT_FALSE (SnapWindow::getDefaultBounds (kind, screen).has_value());
}

TEST (SnapWindowLayout, theWindowsAnOperatorKeepsOpenDoNotCoverEachOther)
{
    // Main window, library, device browser, programmer, cue list and show control.
    for (auto desktop : { Rectangle<int> (0, 0, 1600, 1000), Rectangle<int> (0, 0, 1920, 1080) })
    {
        Array<Rectangle<int>> placed;
        for (int kind = 0; kind <= 5; ++kind)
        {
            const auto bounds = *SnapWindow::getDefaultBounds (kind, desktop);
            EXPECT_TRUE (desktop.contains (bounds)) << kind << " on " << desktop.toString();
            // The smaller desktop meets both limits exactly: 15 % of 1600 is 240 for kind 1, and
            // 25 % of 1000 is 250 for kinds 3 and 4. Any smaller share for these kinds fails here
            // first.
            EXPECT_GE (bounds.getWidth(), 240) << kind;
            EXPECT_GE (bounds.getHeight(), 250) << kind;
            // Rectangles that merely share an edge do not intersect, so neighbouring columns pass.
            // Comparing with the ones already placed covers each pair once.
            for (auto& other : placed)
                EXPECT_FALSE (bounds.intersects (other)) << kind << " covers " << other.toString() << " on " << desktop.toString();
            placed.add (bounds);
        }
    }
}

TEST (SnapWindowLayout, storedBoundsAreBroughtOntoTheDisplays)
{
    const Array<Rectangle<int>> one { Rectangle<int> (0, 0, 1600, 1000) };
    const Array<Rectangle<int>> two { Rectangle<int> (0, 0, 1600, 1000), Rectangle<int> (1600, 0, 1920, 1080) };
    // A rectangle is moved before it is shrunk: 1360 + 300 ends at 1660, 60 past 1600, so x
    // becomes 1300 and the size stays. Only one larger than the display loses size. With two
    // displays the one holding the larger part decides: of 1500 to 1800, 100 px lie on the first
    // and 200 on the second, so x moves to 1600.
    const struct { Rectangle<int> stored; Array<Rectangle<int>> displays; Rectangle<int> expected; const char* what; } cases[] = {
        { { 1360, 0, 300, 1000 }, one, { 1300, 0, 300, 1000 }, "60 px past the right edge" },
        { { 100, 100, 400, 300 }, one, { 100, 100, 400, 300 }, "already visible: unchanged" },
        { { -500, -40, 400, 300 }, one, { 0, 0, 400, 300 }, "left of and above the display" },
        { { 2400, 200, 800, 600 }, one, { 800, 200, 800, 600 }, "on a display that is gone" },
        { { 0, 0, 2000, 1200 }, one, { 0, 0, 1600, 1000 }, "larger than the display" },
        { { 2400, 200, 800, 600 }, two, { 2400, 200, 800, 600 }, "on the second display" },
        { { 1500, 0, 300, 500 }, two, { 1600, 0, 300, 500 }, "mostly on the second display" },
    };
    for (auto& c : cases)
        EXPECT_EQ (SnapWindow::keepOnDisplays (c.stored, c.displays), c.expected) << c.what;
}

TEST (SnapWindowLayout, edgesSnapWithinThirtyPixels)
{
    const Array<Rectangle<int>> other { Rectangle<int> (100, 100, 200, 200) }; // right edge 300, bottom 300
    const Point<int> size (150, 100);
    // Moving keeps the size, so a right edge at -70 + 150 = 80 that snaps to 100 shifts x by 20 to
    // -50. Stretching changes the width instead: the left edge goes from 320 to 300 while the
    // right one stays at 490, which makes 190 wide. An edge snaps only if the two windows' ranges
    // along the other axis meet, which is why y = 300 snaps and y = 301 does not.
    const struct { Rectangle<int> proposed; Rectangle<int> expected; bool stretchLeft, stretchRight; const char* what; } cases[] = {
        { { 329, 150, 150, 100 }, { 300, 150, 150, 100 }, false, false, "left edge 29 px from a right edge snaps" },
        { { 330, 150, 150, 100 }, { 330, 150, 150, 100 }, false, false, "30 px does not" },
        { { 271, 150, 150, 100 }, { 300, 150, 150, 100 }, false, false, "a little inside snaps as well" },
        { { 329, 300, 150, 100 }, { 300, 300, 150, 100 }, false, false, "ranges that only touch still overlap" },
        { { 329, 301, 150, 100 }, { 329, 301, 150, 100 }, false, false, "no vertical overlap, no snap" },
        { { -70, 150, 150, 100 }, { -50, 150, 150, 100 }, false, false, "moving right edge to a left edge" },
        { { 320, 150, 170, 100 }, { 300, 150, 190, 100 }, true, false, "stretching the left edge keeps the right edge" },
        { { -60, 150, 180, 100 }, { -60, 150, 160, 100 }, false, true, "stretching the right edge" },
        { { 150, 320, 150, 100 }, { 150, 300, 150, 100 }, false, false, "top edge to a bottom edge" },
    };
    for (auto& c : cases)
        EXPECT_EQ (SnapConstrainer::snap (c.proposed, size, other, false, c.stretchLeft, false, c.stretchRight), c.expected) << c.what;

    // Where two windows apply, the later one in the list wins.
    const Array<Rectangle<int>> two { Rectangle<int> (100, 100, 200, 200), Rectangle<int> (0, 0, 310, 400) };
    EXPECT_EQ (SnapConstrainer::snap ({ 320, 150, 150, 100 }, size, two, false, false, false, false).getX(), 310);
}

namespace
{
// Connects the windows' settings to a map and undoes the global changes afterwards. Windows are
// locals of the tests, so they are destroyed while the map and the environment still exist.
struct WindowFixture : ::testing::Test
{
    WindowTestEnvironment env;
    // The show's settings by name. Reading a missing name with [] adds it with an empty value,
    // which getShowSetting then returns instead of the default.
    std::map<String, String> things;
    // While false, reads give the default even for names in the map, and writes are dropped.
    bool showOpen = true;

    WindowFixture()
    {
        getShellServices().getShowSetting = [this] (const String& name, const String& def) {
            auto it = things.find (name);
            return showOpen && it != things.end() ? it->second : def;
        };
        getShellServices().setShowSetting = [this] (const String& name, const String& value) {
            if (showOpen)
                things[name] = value;
        };
    }
    ~WindowFixture() override
    {
        // The lambdas hold this fixture's address, so they must not outlive it. The snap flag is
        // reset as well, because a test that turned it off would otherwise change the ones after
        // it.
        getShellServices() = {};
        windowSnapEnabled = true;
    }
};
} // namespace

TEST_F (WindowFixture, positionIsStoredUnderTheTitleAndRestored)
{
    // The expected rectangles come from the display the test runs on, so no screen size is
    // assumed.
    const auto userArea = Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    {
        // The key is the title without its spaces, followed by Pos. With nothing stored yet, the
        // window takes its kind's default rectangle. The inner scope destroys it, so the second
        // window can learn the position only from the map.
        SnapWindow window (3, "Device Browser");
        EXPECT_EQ (window.getPositionKey(), "DeviceBrowserPos");
        EXPECT_EQ (window.getBounds(), *SnapWindow::getDefaultBounds (3, userArea));
        window.setVisible (true);
        window.setBounds (40, 50, 320, 240);
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return things["DeviceBrowserPos"].startsWith ("40 50 320 240"); }, 2000));
    }
    SnapWindow again (3, "Device Browser");
    again.setVisible (true);
    EXPECT_EQ (again.getBounds(), Rectangle<int> (40, 50, 320, 240));

    // A stored size below 300 x 200 is enlarged; the default layout ignores what is stored.
    again.setBounds (40, 50, 100, 100);
    // Wait until the small size is really in the map; otherwise restorePosition would read the
    // earlier 320 x 240 and the enlarging would go untested.
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return things["DeviceBrowserPos"].startsWith ("40 50 100 100"); }, 2000));
    again.restorePosition (false);
    EXPECT_EQ (again.getBounds(), Rectangle<int> (40, 50, 300, 200));
    // The result counts the windows that were reset: just this one, since the first was destroyed
    // with its scope.
    EXPECT_EQ (resetAllWindowPositions(), 1);
    EXPECT_EQ (again.getBounds(), *SnapWindow::getDefaultBounds (3, userArea));
}

TEST_F (WindowFixture, aWindowStoredOffTheDisplayOpensOnIt)
{
    const auto userArea = Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The stored right edge is 300 - 240 = 60 px beyond the display, so the window has to move
    // left by 60 and keep its width.
    things["LibraryPos"] = String (userArea.getRight() - 240) + " 0 300 " + String (userArea.getHeight());
    SnapWindow library (1, "Library");
    library.setVisible (true);
    EXPECT_EQ (library.getBounds(), Rectangle<int> (userArea.getRight() - 300, userArea.getY(), 300, userArea.getHeight()));
}

// Also run on a 1920 x 1080 display (tests/CMakeLists.txt).
TEST_F (WindowFixture, theDefaultLayoutOnThisDisplayLeavesEveryWindowInSight)
{
    const auto userArea = Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const char* titles[] = { "Lumetra", "Library", "Device Browser", "Programmer", "Cue List", "Show Control" };
    OwnedArray<SnapWindow> windows;
    for (int kind = 0; kind <= 5; ++kind)
    {
        // Give all six windows the same stored rectangle, so they would lie on top of each other
        // if the reset took any notice of what is stored.
        things[String (titles[kind]).removeCharacters (" ") + "Pos"] = "5 5 700 700";
        windows.add (new SnapWindow (kind, titles[kind]))->setVisible (true);
    }
    EXPECT_EQ (resetAllWindowPositions(), 6);
    for (int i = 0; i < windows.size(); ++i)
    {
        const auto bounds = windows[i]->getBounds();
        EXPECT_TRUE (userArea.contains (bounds)) << titles[i] << " " << bounds.toString();
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE (bounds.intersects (windows[j]->getBounds())) << titles[i] << " covers " << titles[j];
    }
}

// Also run on a 1920 x 1080 display. The default layout gives the library 15 % of the width,
// less than the 300 pixels that a stored size is raised to.
TEST_F (WindowFixture, aRestartKeepsTheDefaultLayoutAsItWas)
{
    const auto userArea = Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const char* titles[] = { "Lumetra", "Library", "Device Browser", "Programmer", "Cue List", "Show Control" };
    Array<Rectangle<int>> placed;
    {
        // Leaving this scope destroys the windows, which plays the part of closing the program;
        // the map stays, as the show file would.
        OwnedArray<SnapWindow> windows;
        for (int kind = 0; kind <= 5; ++kind)
            windows.add (new SnapWindow (kind, titles[kind]))->setVisible (true);
        EXPECT_EQ (resetAllWindowPositions(), 6);
        for (auto* w : windows)
            placed.add (w->getBounds());
        // Show Control is the last window created, so its key is the one waited for. count looks
        // without adding the key, which [] would do, making the condition true by itself.
        ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return things.count ("ShowControlPos") == 1; }, 2000));
    }
    for (int kind = 0; kind <= 5; ++kind)
    {
        SnapWindow again (kind, titles[kind]);
        again.setVisible (true);
        EXPECT_EQ (again.getBounds(), placed[kind]) << titles[kind] << " at " << again.getBounds().toString() << " on " << userArea.toString();
    }
}

TEST_F (WindowFixture, windowsSnapToEachOtherUnlessMagnetismIsOff)
{
    showOpen = false;
    SnapWindow library (1, "Library");
    SnapWindow help (8, "Help");
    library.setBounds (100, 100, 200, 200);
    help.setBounds (500, 500, 150, 100);

    auto* constrainer = help.getConstrainer();
    // The left edge at 320 is 20 px from the library's right edge at 300, and 150 to 400 overlaps
    // its 100 to 300 vertically, so checkBounds rewrites the rectangle in place to x = 300.
    Rectangle<int> proposed (320, 150, 350, 250);
    constrainer->checkBounds (proposed, help.getBounds(), {}, false, false, false, false);
    EXPECT_EQ (proposed, Rectangle<int> (300, 150, 350, 250));

    windowSnapEnabled = false;
    proposed = { 320, 150, 310, 210 };
    constrainer->checkBounds (proposed, help.getBounds(), {}, false, false, false, false);
    EXPECT_EQ (proposed, Rectangle<int> (320, 150, 310, 210));

    // Live windows are listed in the order they were constructed. The list does not own them:
    // these two are on the stack.
    EXPECT_EQ (snapWindows, Array<SnapWindow*> ({ &library, &help }));
    EXPECT_TRUE (things.empty()); // nothing is stored without a show
}

TEST_F (WindowFixture, nothingIsStoredWhileTheMouseButtonIsHeld)
{
    SnapWindow window (6, "DMX Output");
    window.setVisible (true);
    // Let the first placement be stored before the button goes down, so that a late write of it
    // cannot be mistaken for one made during the drag.
    ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return things.count ("DMXOutputPos") > 0; }, 2000));

    // This is JUCE's global modifier state, which makes the button look held to any code that
    // asks. The check further down is an EXPECT, because an ASSERT would return with the button
    // still down for the tests that follow.
    ModifierKeys::currentModifiers = ModifierKeys (ModifierKeys::leftButtonModifier);
    window.setBounds (10, 20, 400, 300);
    JuceTestEnvironment::runFor (600);
    EXPECT_FALSE (things["DMXOutputPos"].startsWith ("10 20 400 300"));

    ModifierKeys::currentModifiers = ModifierKeys();
    // Nothing moves the window again after the release, so the placement held back during the drag
    // has to be stored without a new bounds change.
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return things["DMXOutputPos"].startsWith ("10 20 400 300"); }, 2000));
}

namespace
{
struct WindowKind
{
    int kind;
    const char* title;
};
// Kind 11 has no entry. The titles matter beyond messages, since the storage key is made from
// them.
const WindowKind everyKind[] = {
    { 0, "Lumetra" },     { 1, "Library" },      { 2, "Device Browser" }, { 3, "Programmer" },
    { 4, "Cue List" },    { 5, "Show Control" }, { 6, "DMX Output" },     { 7, "Patch Window" },
    { 8, "Help" },        { 9, "Connection Properties" }, { 10, "Preferences" },
    { 12, "Strobox Gx2 Standalone Playback" },
};
} // namespace

// An edge of the window's own border pressed and dragged past the opposite edge: the
// window stops at its kind's minimum, the opposite edge where it was; the size stored
// once the button is up is that one.
TEST_F (WindowFixture, anEdgeDraggedPastTheOppositeOneStopsAtTheKindsMinimum)
{
    for (auto& [kind, title] : everyKind)
    {
        const auto minimum = SnapWindow::getMinimumSize (kind);
        for (auto edge : { WindowEdge::top, WindowEdge::left, WindowEdge::bottom, WindowEdge::right })
        {
            SCOPED_TRACE (String (title) + ", " + edgeName (edge));
            // Each edge starts without a stored placement; the one left by the previous edge would
            // otherwise satisfy the wait below or place the new window.
            things.clear();
            SnapWindow window (kind, title);
            window.setVisible (true);
            // The window spans x 200 to 900 and y 150 to 750. Dragging its left edge past the
            // right one must leave the right at 900, so x ends at 900 less the minimum width;
            // dragging the right edge leaves x at 200.
            const Rectangle<int> before (200, 150, 700, 600);
            window.setBounds (before);

            dragEdgePastTheOppositeOne (window, edge);

            const auto expected = boundsAtMinimum (before, edge, minimum);
            EXPECT_EQ (window.getBounds(), expected);
            const auto key = window.getPositionKey();
            ASSERT_TRUE (JuceTestEnvironment::runUntil ([&] { return things[key].startsWith (
                String (expected.getX()) + " " + String (expected.getY()) + " " + String (expected.getWidth()) + " "
                + String (expected.getHeight())); }, 2000)) << things[key];
        }
    }
}

// A placement stored too small for the window (as a drag stored it before its minimum held)
// opens at the kind's minimum, where it was stored. Stored full screen, the window opens full
// screen, and its title bar's maximise button brings it back at that minimum size as well.
TEST_F (WindowFixture, aTinyStoredPlacementOpensAtTheKindsMinimum)
{
    for (auto& [kind, title] : everyKind)
    {
        SCOPED_TRACE (title);
        const auto minimum = SnapWindow::getMinimumSize (kind);
        // The text is x, y, width and height, with fs in front for full screen. The rows are too
        // low, too small both ways, and too narrow, since each dimension has to be raised on its
        // own.
        const struct { const char* stored; Point<int> at; } cases[] = {
            { "0 300 480 1", { 0, 300 } },   { "40 50 1 1", { 40, 50 } },       { "40 50 70 480", { 40, 50 } },
            { "fs 0 300 480 1", { 0, 300 } }, { "fs 40 50 1 1", { 40, 50 } },
        };
        for (auto& [stored, at] : cases)
        {
            // The key is built by hand because the value must be there before the window exists to
            // be asked for it.
            things[String (title).removeCharacters (" ") + "Pos"] = stored;
            SnapWindow window (kind, title);
            window.setVisible (true);
            const bool fullScreen = String (stored).startsWith ("fs ");
            ASSERT_EQ (window.isFullScreen(), fullScreen) << stored;
            if (fullScreen)
            {
                // A click is a press and a release on the same spot. It leaves full screen the way
                // a user would, so the size checked below is the one the window returns to.
                auto& maximise = *window.getMaximiseButton();
                Mouse mouse (window);
                mouse.press (mouse.at (maximise, maximise.getLocalBounds().getCentre()));
                mouse.release (mouse.at (maximise, maximise.getLocalBounds().getCentre()));
                ASSERT_FALSE (window.isFullScreen()) << stored;
            }
            EXPECT_EQ (window.getPosition(), at) << stored;
            // At least the minimum, not equal to it: a stored dimension that is already large
            // enough, such as the width 480, may stay larger.
            EXPECT_GE (window.getWidth(), minimum.x) << stored;
            EXPECT_GE (window.getHeight(), minimum.y) << stored;
        }
    }
}
