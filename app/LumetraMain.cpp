#include "app/Application.h"

bool isPlayerBuild() { return false; }

START_JUCE_APPLICATION (LumetraApp)
