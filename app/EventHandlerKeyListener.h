/*
    Every tool window's key listener: converts the framework's key presses
    into the event handler's keys and installs the keyboard's key state as
    the handler's release detector. Escape during a drag ends the drag
    (app/DragEnding) instead. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"
#include "core/KeyStroke.h"

KeyStroke toKeyStroke (const KeyPress& key);

// The one listener of the process; it reaches the event handler (created on
// first use) at each key, so it outlives handlers that are deleted.
KeyListener* getEventHandlerKeyForwarder();
