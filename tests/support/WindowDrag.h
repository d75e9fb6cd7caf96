// The operator's drag of a window's own border: a press on one edge, moved past the
// opposite edge and let go, through the window's peer. The window moves under the
// pointer as it resizes, so every point is placed on the screen and read in the
// window's coordinates of the moment.
#pragma once

#include "support/PeerMouse.h"

enum class WindowEdge
{
    top,
    left,
    bottom,
    right
};

inline const char* edgeName (WindowEdge edge)
{
    const char* names[] = { "top", "left", "bottom", "right" };
    return names[(int) edge];
}

// The edge is pressed one pixel inside the window's outline, in the middle of its length.
inline void dragEdgePastTheOppositeOne (Component& window, WindowEdge edge, int beyond = 100)
{
    const auto b = window.getScreenBounds();
    Point<int> start, end;
    switch (edge)
    {
        case WindowEdge::top:    start = { b.getCentreX(), b.getY() + 1 };      end = { start.x, b.getBottom() + beyond }; break;
        case WindowEdge::left:   start = { b.getX() + 1, b.getCentreY() };      end = { b.getRight() + beyond, start.y }; break;
        case WindowEdge::bottom: start = { b.getCentreX(), b.getBottom() - 2 }; end = { start.x, b.getY() - beyond }; break;
        case WindowEdge::right:  start = { b.getRight() - 2, b.getCentreY() };  end = { b.getX() - beyond, start.y }; break;
    }
    Mouse mouse (window);
    auto local = [&] (Point<int> onScreen) { return window.getLocalPoint (nullptr, onScreen); };
    mouse.press (local (start));
    for (int step = 1; step <= 4; ++step)
        mouse.drag (local (start + (end - start) * step / 4));
    mouse.release (local (end));
}

// Where such a drag leaves a window with that minimum size: the opposite edge stays.
inline Rectangle<int> boundsAtMinimum (Rectangle<int> before, WindowEdge edge, Point<int> minimum)
{
    switch (edge)
    {
        case WindowEdge::top:    return before.withTop (before.getBottom() - minimum.y);
        case WindowEdge::left:   return before.withLeft (before.getRight() - minimum.x);
        case WindowEdge::bottom: return before.withHeight (minimum.y);
        case WindowEdge::right:  return before.withWidth (minimum.x);
    }
    return before;
}
