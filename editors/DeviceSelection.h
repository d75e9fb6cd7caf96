/*
    The device selection service: what the programmer, the recorder, the
    library window and the command line use of the device browser's
    selection, its current group and the highlight layer. Every operation
    except updateHighlightLayer and programmerFollowsSelection does nothing
    (a getter gives an empty list, the current group -1) while the device
    browser is closed.
    Message thread only; the highlight layer is shared with the engine thread
    through its locked accessors.
*/
#pragma once

#include "app/JuceHeader.h"

#include <vector>

class DmxEngineLayer;
class ProgrammerPanel;

// Whether selected fixtures are lit with their highlight values (false at start).
extern bool highlightMode;
// The highlight engine layer, made by the first updateHighlightLayer, deleted by deleteHighlightLayer.
extern DmxEngineLayer* highlightLayer;

std::vector<int> getSelectedPatchedFixtureIds();
void selectDeviceGroup (int groupId);
void clearDeviceSelection (bool quiet);
// False (nothing created) when a library group of that name exists.
bool recordSelectionAsGroupByName (const String& name);
// False (nothing created) when a library group with that number exists.
bool recordSelectionAsGroupByNumber (int number);
void updateHighlightLayer();
// The programmer builds its attribute editors for the selection and shows its tweak; while
// the device browser is closed that is no selection, so it edits no device. Without an
// argument it is the open programmer, found at the call and never kept, so a selection
// reaches whichever one is open whatever order the two windows opened and closed in. The
// browser's opening and its closing are selection changes too.
void programmerFollowsSelection();
void programmerFollowsSelection (ProgrammerPanel& programmer);
// Rebuilds the tree, the plan and the grid from the patch; each keeps its selection of the devices still patched.
void refreshDeviceBrowserViews();
void setCurrentDeviceGroup (int groupId);
int getCurrentDeviceGroup();

// Takes the highlight layer out of the engine and deletes it (the main window's destructor).
void deleteHighlightLayer();
