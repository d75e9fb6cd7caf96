/*
    The program's own look for a picture scene: the look-and-feel the
    application sets at start-up (button words fitted, its colours), in place
    of the framework's default that the tests otherwise draw with. Message
    thread; put it first in the scene, it ends with the scene.
*/
#pragma once

#include "app/GuiPalette.h"

struct SceneLook
{
    SceneLook() { applyLookAndFeel(); }
    ~SceneLook() { deleteApplicationLookAndFeel(); }
};
