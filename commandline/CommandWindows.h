/*
    What the command line asks of the other editing windows: the device
    browser's selection service, the programmer and the cue list editor.
    Each call checks that its window is open; a call on a closed window does
    nothing, answers "nothing" or false. Message thread only.
*/
#pragma once

#include "app/ToolWindows.h"

#include <juce_core/juce_core.h>
#include <vector>

// Device browser.
bool deviceBrowserIsOpen();
// The browser has at least one patched device selected.
bool deviceBrowserHasSelection();
void clearBrowserSelection();
// Shows exactly these device numbers, in this order, in every view.
void pushBrowserSelection (const std::vector<int>& deviceNumbers);
void selectBrowserGroup (int groupId);
// Switches the highlight mode and shows the change at once.
void setHighlightMode (bool on);
bool recordBrowserSelectionAsGroup (int number);
bool recordBrowserSelectionAsGroup (const juce::String& name);

// Programmer (opened with an empty new look when it is closed).
bool openProgrammerForCommand();
bool programmerIsOpen();
// A programmer closed under a box still waits to be deleted: a new one opens only once it is gone.
bool programmerIsClosing();
// False when the show refused the level; withoutDimmer gets the selected devices that have no dimmer.
bool programmerSetLevel (bool percent, bool add, bool subtract, double level, std::vector<int>& withoutDimmer);
bool programmerCreateEffect (const juce::String& name, const std::vector<float>& parameters);
bool programmerSaveAsNewLook (int number, bool isPalette);
bool programmerSaveAsNewLook (const juce::String& name, bool isPalette);

// Cue list editor.
bool cuelistEditorIsOpen();
void openCuelistEditor();
bool saveAsNewCuelist (int number);
bool saveAsNewCuelist (const juce::String& name);
bool addCueToOpenCuelist (int cueNumber);
bool addCueToOpenCuelist (const juce::String& cueName);
