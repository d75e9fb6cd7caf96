#include "app/Application.h"

bool isPlayerBuild() { return true; }

START_JUCE_APPLICATION (LumetraApp)
