/*
    The base of every top-level window: one look (title bar, palette colour),
    one keyboard route (the event handler as key listener), a place in
    snapWindows, a position remembered per show under "<title without
    blanks>Pos", a default layout by window kind, and edges that snap to the
    other windows' edges within 30 pixels while moved or resized.
    Message thread only; snapWindows and windowSnapEnabled are not locked.
*/
#pragma once

#include "app/JuceHeader.h"

#include <functional>

class SnapWindow;

// The snapping of a window's edges to the edges of the other windows, within the
// window's size limits (its minimum: SnapWindow::getMinimumSize).
class SnapConstrainer : public ComponentBoundsConstrainer
{
public:
    explicit SnapConstrainer (SnapWindow* window) : owner (window) {}

    void checkBounds (Rectangle<int>& bounds, const Rectangle<int>& previousBounds, const Rectangle<int>& limits,
                      bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;

    // The rule itself: proposed bounds against the other windows, in list order.
    // lastSize is the size this constrainer returned last (a same-sized proposal is a move).
    static Rectangle<int> snap (Rectangle<int> proposed, Point<int> lastSize, const Array<Rectangle<int>>& others,
                                bool stretchingTop, bool stretchingLeft, bool stretchingBottom, bool stretchingRight);

    static constexpr int snapDistance = 30;

private:
    SnapWindow* owner;
    int lastX = 0, lastY = 0, lastWidth = 0, lastHeight = 0;
};

class SnapWindow : public DocumentWindow,
                   public ComponentListener,
                   public Timer
{
public:
    // Window kinds: 0 main, 1 library, 2 device browser, 3 programmer, 4 cue list,
    // 5 show control, 6 DMX output, 7 patch, 8 help, 9 connection properties,
    // 10 preferences, 12 Gx2 standalone playback (11 is not used).
    SnapWindow (int windowKind, const String& title);
    ~SnapWindow() override;

    // Places the window from its stored position, or by its kind's default layout.
    void restorePosition (bool useDefaultLayout);

    // Full screen; un-maximising brings back the bounds it has now (placed by restorePosition,
    // so within the kind's minimum), also when it is not showing yet.
    void setFullScreenOverBounds();

    int getWindowKind() const noexcept { return windowKind; }
    const String& getPositionKey() const noexcept { return positionKey; }

    // The default rectangle of a kind on a display's user area; nothing for kinds 8 to 12.
    static std::optional<Rectangle<int>> getDefaultBounds (int windowKind, Rectangle<int> userArea);

    // The smallest size of a window of this kind (-1: a window without a default layout):
    // its title bar with its buttons, its menus and its controls stay within reach, however
    // it is dragged or stored. Never beyond the size that the default layout gives the kind
    // on this user area, so that layout holds as it is.
    static Point<int> getMinimumSize (int windowKind, Rectangle<int> userArea);
    // The same on the primary display.
    static Point<int> getMinimumSize (int windowKind);

    // Bounds moved, and shrunk where needed, onto the display's user area that shows
    // most of them (the nearest one when none does).
    static Rectangle<int> keepOnDisplays (Rectangle<int> bounds, const Array<Rectangle<int>>& userAreas);

    void lookAndFeelChanged() override;
    void focusGained (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    void resized() override;
    void moved() override;
    void timerCallback() override;

protected:
    SnapConstrainer* constrainer = nullptr;
    bool positionChanged = false;
    String positionKey;
    int windowKind;

private:
    // The constrainer holds the kind's minimum on the display of now, for drags and placements.
    void updateMinimumSize();

    // Without a window manager a click into a window that does not hold the X focus makes it
    // the X focus itself, and the framework learns of that only after the click has given
    // the keys to a component: it then hands them to the window. The click's choice stands:
    // the component that held the keys after the last click here, until they leave the window.
    struct ClickWatch final : MouseListener
    {
        explicit ClickWatch (SnapWindow& w) : window (w) {}
        void mouseDown (const MouseEvent&) override;
        SnapWindow& window;
    };
    ClickWatch clickWatch { *this };
    Component::SafePointer<Component> keysChosenByClick;
};

// Every live SnapWindow, in construction order.
extern Array<SnapWindow*> snapWindows;

// Told at once, before any key that follows reaches it, whenever the keyboard comes to a
// window; chosen: by the operator's click or Tab, not by the window manager or the program.
// The command line takes back the keys that a window it opened would otherwise catch.
extern std::function<void (SnapWindow& window, bool chosen)> snapWindowActivated;

// Magnetic windows; set from the show's "WindowSnap" and by the preferences.
extern bool windowSnapEnabled;

// Deletes a window, or a component whose handlers run boxes or menus, now when
// no modal loop runs; otherwise hides it now and deletes it once every loop has
// returned and the handler that ran it has finished (core/ModalLoops).
void deleteAfterModalLoops (Component* component);

// Deletes at once what still waits (a show closing, the program quitting).
void deleteComponentsWaitingForModalLoops();

// Every window from its stored position (after a show has opened).
void restoreAllWindowPositions();

// Every window to its default layout; returns the number of windows.
int resetAllWindowPositions();
