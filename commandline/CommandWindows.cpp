/*
 * Forwards the command line's requests to the device browser, the programmer and the cue list
 * editor, and keeps no state of its own. Creating an effect, saving a cue list and adding a cue to
 * one do not open the window they need; they return false without it, so a caller opens the window
 * first.
 */
#include "commandline/CommandWindows.h"
#include "editors/CuelistWindow.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicesWindow.h"
#include "editors/ProgrammerPanel.h"
#include "editors/ProgrammerWindow.h"

bool deviceBrowserIsOpen() { return getDevicesWindow() != nullptr; }
bool deviceBrowserHasSelection() { return ! getSelectedPatchedFixtureIds().empty(); }
void clearBrowserSelection() { clearDeviceSelection (false); }

// With no browser open the numbers are dropped, not kept for the next one.
void pushBrowserSelection (const std::vector<int>& deviceNumbers)
{
    if (auto* browser = getDevicesWindow())
    {
        // Typed devices are a free set: edits must not land in the group selected before.
        browser->resetCurrentGroup();
        browser->setSelectedDeviceNumbers (deviceNumbers, false, false);
    }
}

void selectBrowserGroup (int groupId) { selectDeviceGroup (groupId); }

void setHighlightMode (bool on)
{
    // The mode is stored first, so the layer is updated with the new value in place. CmdText calls
    // this with false for each key that reaches an empty field, so repeated calls must stay
    // harmless.
    highlightMode = on;
    updateHighlightLayer();
}

bool recordBrowserSelectionAsGroup (int number) { return recordSelectionAsGroupByNumber (number); }
bool recordBrowserSelectionAsGroup (const juce::String& name) { return recordSelectionAsGroupByName (name); }

bool openProgrammerForCommand()
{
    // A programmer that is already open is left as it is. The pointer is read again afterwards
    // because there may be no host to open a window, and the answer is then false.
    if (programmerWindow == nullptr)
        if (auto* main = getToolWindowHost())
            main->openProgrammerWindow (-1);
    return programmerWindow != nullptr;
}

bool programmerIsOpen() { return getProgrammerWindow() != nullptr; }
bool programmerIsClosing() { return isToolWindowClosing (ToolWindowKind::programmer); }
bool programmerSetLevel (bool percent, bool add, bool subtract, double level, std::vector<int>& withoutDimmer)
{
    auto result = programmerSetDimmerLevel (percent, add, subtract, level);
    // A typed level is an edit like any other: the working copy counts as changed.
    if (auto* programmer = getProgrammerWindow())
        programmer->getPanel().renderWorkingLook();
    // The caller's list is replaced, not extended, even when the level was refused. Moving this
    // member out leaves result.stored intact for the return.
    withoutDimmer = std::move (result.withoutDimmer);
    return result.stored;
}

bool programmerCreateEffect (const juce::String& name, const std::vector<float>& parameters)
{
    auto* programmer = getProgrammerWindow();
    // False covers both a closed programmer and an effect that was not created; neither case
    // renders the look again.
    if (programmer == nullptr || ! programmer->getPanel().createEffect (name, parameters))
        return false;
    programmer->getPanel().renderWorkingLook();
    return true;
}

bool programmerSaveAsNewLook (int number, bool isPalette) { return programmerSaveAsNewLookByNumber (number, isPalette); }
bool programmerSaveAsNewLook (const juce::String& name, bool isPalette) { return programmerSaveAsNewLookByName (name, isPalette); }

bool cuelistEditorIsOpen() { return cuelistWindow != nullptr; }

void openCuelistEditor()
{
    // Nothing is reported when there is no host, so a caller has to ask cuelistEditorIsOpen()
    // afterwards.
    if (auto* main = getToolWindowHost())
        main->openCuelistWindow (-1);
}

bool saveAsNewCuelist (int number) { return cuelistEditorIsOpen() && saveOpenCuelistAsNewByNumber (number); }
bool saveAsNewCuelist (const juce::String& name) { return cuelistEditorIsOpen() && saveOpenCuelistAsNewByName (name); }
bool addCueToOpenCuelist (int cueNumber) { return cuelistEditorIsOpen() && addCueToOpenCuelistByNumber (cueNumber); }
bool addCueToOpenCuelist (const juce::String& cueName) { return cuelistEditorIsOpen() && addCueToOpenCuelistByName (cueName); }
