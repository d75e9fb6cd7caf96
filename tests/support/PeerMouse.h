// The operator's mouse on a window: presses, moves and releases sent through the
// peer of the window, as the display sends them, in the window's coordinates, each
// 40 ms after the one before.
#pragma once

#include "support/JuceTestEnvironment.h"

struct Mouse
{
    explicit Mouse (Component& c) : peer (*c.getPeer()) {}
    ~Mouse() { ModifierKeys::currentModifiers = ModifierKeys::currentModifiers.withoutMouseButtons(); }

    void send (Point<int> at, bool down) { sendButtons (at, down ? ModifierKeys::leftButtonModifier : 0); }

    // The buttons held (ModifierKeys flags: left, right, middle) and the keys held (shift, ctrl);
    // keys -1 keeps the keys held now.
    void sendButtons (Point<int> at, int buttonFlags, int keyFlags = -1)
    {
        time += 40;
        const auto keys = keyFlags < 0 ? ModifierKeys::currentModifiers.withoutMouseButtons() : ModifierKeys (keyFlags);
        // The button is held where the display keeps it too: a crossing event of the display's own
        // pointer (a window mapped under it, read late under load) then is no release of this drag.
        const auto mods = keys.withFlags (buttonFlags);
        ModifierKeys::currentModifiers = mods;
        peer.handleMouseEvent (MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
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
