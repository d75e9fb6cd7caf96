// The operator's mouse on a window: presses, moves and releases sent through the
// peer of the window, as the display sends them, in the window's coordinates, each
// 40 ms after the one before.
#pragma once

#include "support/JuceTestEnvironment.h"

struct Mouse
{
    explicit Mouse (Component& c) : peer (*c.getPeer()) {}

    void send (Point<int> at, bool down)
    {
        time += 40;
        peer.handleMouseEvent (MouseInputSource::InputSourceType::mouse, at.toFloat(),
                               down ? ModifierKeys (ModifierKeys::leftButtonModifier) : ModifierKeys(),
                               MouseInputSource::defaultPressure, MouseInputSource::defaultOrientation, time);
        JuceTestEnvironment::runFor (5);
    }
    void press (Point<int> at) { send (at, false); send (at, true); }
    void drag (Point<int> at) { send (at, true); }
    void release (Point<int> at) { send (at, false); }

    // A point of a component inside the window, in the window's coordinates.
    Point<int> at (Component& c, Point<int> local) const { return peer.getComponent().getLocalPoint (&c, local); }

    ComponentPeer& peer;
    int64 time = Time::currentTimeMillis();
};
