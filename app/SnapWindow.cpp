#include "app/SnapWindow.h"
#include "app/Application.h"
#include "app/DragEnding.h"
#include "app/GuiPalette.h"
#include "app/ShellServices.h"
#include "core/OutsideText.h"
#include "core/ModalLoops.h"
#include "database/HalvixDatabase.h"

Array<SnapWindow*> snapWindows;
bool windowSnapEnabled = true;
std::function<void (SnapWindow& window, bool chosen)> snapWindowActivated;

namespace
{
std::vector<Component::SafePointer<Component>> waitingForModalLoops;

// A null component (deleted otherwise meanwhile) only clears the empty places.
void deleteWaiting (Component* component)
{
    auto& waiting = waitingForModalLoops;
    waiting.erase (std::remove_if (waiting.begin(), waiting.end(),
                                   [component] (auto& w) { return w == nullptr || w.getComponent() == component; }),
                   waiting.end());
    delete component;
}
} // namespace

void deleteAfterModalLoops (Component* component)
{
    if (component == nullptr)
        return;
    if (! isModalLoopRunning())
    {
        delete component;
        return;
    }
    component->setVisible (false);
    waitingForModalLoops.emplace_back (component);
    afterModalLoops ([waiting = Component::SafePointer<Component> (component)] { deleteWaiting (waiting.getComponent()); });
}

void deleteComponentsWaitingForModalLoops()
{
    while (! waitingForModalLoops.empty())
        deleteWaiting (waitingForModalLoops.back().getComponent());
}

Rectangle<int> SnapConstrainer::snap (Rectangle<int> proposed, Point<int> lastSize, const Array<Rectangle<int>>& others,
                                      bool stretchingTop, bool stretchingLeft, bool stretchingBottom, bool stretchingRight)
{
    const int x = proposed.getX(), y = proposed.getY(), w = proposed.getWidth(), h = proposed.getHeight();
    const int right = x + w, bottom = y + h;
    const bool moving = w == lastSize.x && h == lastSize.y;

    int nx = x, ny = y, nw = w, nh = h;
    bool snapped = false;

    // Every test uses the proposed bounds; where several windows apply, the later one wins.
    for (auto& o : others)
    {
        const int ox = o.getX(), oy = o.getY(), ow = o.getWidth(), oh = o.getHeight();
        const bool verticalOverlap = bottom >= oy && y <= oy + oh;
        const bool horizontalOverlap = right >= ox && x <= ox + ow;

        if (std::abs (x - (ox + ow)) < snapDistance && verticalOverlap)
        {
            nx = ox + ow;
            if (stretchingLeft)
                nw = w + x - (ox + ow);
            snapped = true;
        }
        if (std::abs (right - ox) < snapDistance && verticalOverlap)
        {
            if (moving)
                nx = ox - w;
            if (stretchingRight)
                nw = ox - x;
            snapped = true;
        }
        if (std::abs (y - (oy + oh)) < snapDistance && horizontalOverlap)
        {
            ny = oy + oh;
            if (stretchingTop)
                nh = h + y - (oy + oh);
            snapped = true;
        }
        if (std::abs (bottom - oy) < snapDistance && horizontalOverlap)
        {
            if (moving)
                ny = oy - h;
            if (stretchingBottom)
                nh = oy - y;
            snapped = true;
        }
    }

    return snapped ? Rectangle<int> (nx, ny, nw, nh) : proposed;
}

void SnapConstrainer::checkBounds (Rectangle<int>& bounds, const Rectangle<int>& previousBounds, const Rectangle<int>& limits,
                                   bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    if (windowSnapEnabled)
    {
        Array<Rectangle<int>> others;
        for (auto* w : snapWindows)
            if (w != owner)
                others.add (w->getBounds());

        bounds = snap (bounds, { lastWidth, lastHeight }, others,
                       isStretchingTop, isStretchingLeft, isStretchingBottom, isStretchingRight);
    }

    // However dragged (an edge past the opposite one) or placed, the size stays reachable.
    ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits,
                                             isStretchingTop, isStretchingLeft, isStretchingBottom, isStretchingRight);

    lastX = bounds.getX();
    lastY = bounds.getY();
    lastWidth = bounds.getWidth();
    lastHeight = bounds.getHeight();
}

SnapWindow::SnapWindow (int kind, const String& title)
    : DocumentWindow (title, GuiPalette::lightestColour, DocumentWindow::allButtons, true),
      windowKind (kind)
{
    constrainer = new SnapConstrainer (this);
    setConstrainer (constrainer);
    snapWindows.add (this);

    setTitleBarHeight (20);
    setResizable (true, false);

    // The first window built creates the event handler.
    if (auto* listener = getEventHandlerKeyListener())
        addKeyListener (listener);
    endDragsWhenLoopsStart();

    addMouseListener (&clickWatch, true);

    positionKey = title.removeCharacters (" ") + "Pos";
    updateMinimumSize();
    restorePosition (false);
    startTimer (250);
}

SnapWindow::~SnapWindow()
{
    stopTimer();
    removeMouseListener (&clickWatch);
    snapWindows.removeFirstMatchingValue (this);
    setConstrainer (nullptr);
    delete constrainer;
}

std::optional<Rectangle<int>> SnapWindow::getDefaultBounds (int kind, Rectangle<int> area)
{
    const int X = area.getX(), Y = area.getY(), W = area.getWidth(), H = area.getHeight();
    const int d = W * 30 / 100, g = W * 15 / 100, h = W - g - d;

    switch (kind)
    {
        case 0: return Rectangle<int> (X, Y, d, H * 3 / 10);
        case 1: return Rectangle<int> (X + W - g, Y, g, H);
        case 2: return Rectangle<int> (X, Y + H * 3 / 10, d, H * 7 / 10);
        // The programmer, cue list and show control share the middle column one above the
        // other, so that opening one does not hide another. Show control takes the lower
        // half: on a 1000-pixel desktop its ten rows of buttons are just high enough for a
        // trigger line above a name at a readable size.
        case 3: return Rectangle<int> (X + d, Y, h, H * 25 / 100);
        case 4: return Rectangle<int> (X + d, Y + H * 25 / 100, h, H * 50 / 100 - H * 25 / 100);
        case 5: return Rectangle<int> (X + d, Y + H * 50 / 100, h, H - H * 50 / 100);
        case 7: return Rectangle<int> (X + d, Y, h, H);
        case 6: return Rectangle<int> (X + d, Y + H * 5 / 10, h, H * 5 / 10);
        default: return std::nullopt;
    }
}

Point<int> SnapWindow::getMinimumSize (int kind, Rectangle<int> userArea)
{
    // The main window's title bar, menu bar, buttons and command line; a tool window's title
    // bar with its buttons and a first row of its controls.
    Point<int> minimum (300, 200);
    if (auto placed = getDefaultBounds (kind, userArea); placed && ! userArea.isEmpty())
        minimum = { jmin (minimum.x, placed->getWidth()), jmin (minimum.y, placed->getHeight()) };
    return minimum;
}

Point<int> SnapWindow::getMinimumSize (int kind)
{
    Rectangle<int> userArea;
    if (auto* display = Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea;
    return getMinimumSize (kind, userArea);
}

void SnapWindow::updateMinimumSize()
{
    const auto minimum = getMinimumSize (windowKind);
    constrainer->setMinimumSize (minimum.x, minimum.y);
}

Rectangle<int> SnapWindow::keepOnDisplays (Rectangle<int> bounds, const Array<Rectangle<int>>& userAreas)
{
    if (userAreas.isEmpty())
        return bounds;

    // The display that shows most of the window, else the nearest one.
    auto best = userAreas.getFirst();
    int bestShown = -1;
    int64 bestDistance = std::numeric_limits<int64>::max();
    for (auto& area : userAreas)
    {
        const auto shown = area.getIntersection (bounds);
        const int shownArea = shown.getWidth() * shown.getHeight();
        const auto d = area.getCentre() - bounds.getCentre();
        const int64 distance = (int64) d.x * d.x + (int64) d.y * d.y;
        if (shownArea > bestShown || (shownArea == bestShown && distance < bestDistance))
        {
            best = area;
            bestShown = shownArea;
            bestDistance = distance;
        }
    }

    bounds.setSize (jmin (bounds.getWidth(), best.getWidth()), jmin (bounds.getHeight(), best.getHeight()));
    return bounds.constrainedWithin (best);
}

void SnapWindow::restorePosition (bool useDefaultLayout)
{
    Rectangle<int> userArea;
    if (auto* display = Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea;

    // A placement is a handful of numbers: a longer text from a show is no placement.
    const auto stored = shortOutsideText (getShowSetting (positionKey, {}), 256);

    // Stored full screen ("fs " first), the window keeps the size that un-maximising brings
    // back: that one is placed and checked here, and the window made full screen over it.
    auto placement = StringArray::fromTokens (stored, false);
    placement.removeEmptyStrings();
    const bool storedFullScreen = placement[0].startsWithIgnoreCase ("fs");
    if (storedFullScreen)
        placement.remove (0);

    bool fullScreen = false;
    if (! useDefaultLayout && stored.isNotEmpty())
        fullScreen = restoreWindowStateFromString (placement.joinIntoString (" ")) && storedFullScreen;
    else if (auto bounds = getDefaultBounds (windowKind, userArea))
        setBounds (*bounds);

    // A stored size is raised to the kind's minimum (the displays may have changed since).
    updateMinimumSize();
    auto bounds = getBounds();
    constrainer->checkBounds (bounds, bounds, userArea, false, false, false, false);

    // The displays may have changed since the position was stored: the whole window,
    // its title bar and buttons, stays where the operator can reach it.
    if (! isFullScreen())
    {
        Array<Rectangle<int>> userAreas;
        for (auto& display : Desktop::getInstance().getDisplays().displays)
            userAreas.add (display.userArea);
        bounds = keepOnDisplays (bounds, userAreas);
    }
    setBounds (bounds);

    if (fullScreen)
        setFullScreenOverBounds();
}

void SnapWindow::setFullScreenOverBounds()
{
    // The framework keeps the size to come back to only while the window shows; a placement
    // sets it at any time.
    restoreWindowStateFromString ("fs " + getBounds().toString());
}

void SnapWindow::lookAndFeelChanged()
{
    DocumentWindow::lookAndFeelChanged();
    setBackgroundColour (GuiPalette::lightestColour);
    repaint();
}

void SnapWindow::ClickWatch::mouseDown (const MouseEvent&)
{
    // Told after the clicked component has taken the keys.
    auto* focused = getCurrentlyFocusedComponent();
    window.keysChosenByClick = focused != &window && window.isParentOf (focused) ? focused : nullptr;
}

void SnapWindow::focusGained (FocusChangeType cause)
{
    DocumentWindow::focusGained (cause);
    // Taken straight after a click chose a component here: the framework catching up with the X focus.
    auto* chosen = keysChosenByClick.getComponent();
    keysChosenByClick = nullptr;
    if (cause == focusChangedDirectly && chosen != nullptr && chosen->isShowing() && chosen->isEnabled()
        && chosen->getWantsKeyboardFocus())
        chosen->grabKeyboardFocus();
}

void SnapWindow::focusOfChildComponentChanged (FocusChangeType cause)
{
    DocumentWindow::focusOfChildComponentChanged (cause);
    if (! hasKeyboardFocus (true))
        keysChosenByClick = nullptr;
    if (hasKeyboardFocus (true) && snapWindowActivated != nullptr)
        snapWindowActivated (*this, cause == focusChangedByMouseClick || cause == focusChangedByTabKey);
}

void SnapWindow::resized()
{
    DocumentWindow::resized();
    positionChanged = true;
}

void SnapWindow::moved()
{
    DocumentWindow::moved();
    positionChanged = true;
}

void SnapWindow::timerCallback()
{
    // The player leaves the show's stored window positions as Lumetra wrote them.
    if (isPlayerBuild())
        return;
    // While the button is held a drag is in progress: store when it ends.
    if (! positionChanged || ModifierKeys::currentModifiers.isLeftButtonDown())
        return;
    positionChanged = false;
    const ScopedSaveContext context (TRANS ("The window position was not stored"));
    setShowSetting (positionKey, getWindowStateAsString());
}

void restoreAllWindowPositions()
{
    for (auto* w : Array<SnapWindow*> (snapWindows))
        w->restorePosition (false);
}

int resetAllWindowPositions()
{
    const auto windows = snapWindows;
    for (auto* w : windows)
        w->restorePosition (true);
    return windows.size();
}
