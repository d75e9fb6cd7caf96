/*
    The import of fixture definitions from the online fixture library, as the
    patch window's "Get new fixtures..." button starts it.
    Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

// Asks for the optional library log-in, then shows the import window modally over
// the window that holds the button; returns when that window is closed.
void runFixtureImport (Component* patchWindow);
