#include "commandline/CommandWindows.h"
#include "app/MainWindow.h"
#include "editors/CuelistWindow.h"

// The selection service and the programmer come with
// their windows; until they are there the command line sees them as closed.

bool deviceBrowserIsOpen() { return devicesWindow != nullptr; }
bool deviceBrowserHasSelection() { return false; }
void clearBrowserSelection() {}
void pushBrowserSelection (const std::vector<int>&) {}
void selectBrowserGroup (int) {}
void setHighlightMode (bool) {}
bool recordBrowserSelectionAsGroup (int) { return false; }
bool recordBrowserSelectionAsGroup (const juce::String&) { return false; }

bool openProgrammerForCommand()
{
    if (programmerWindow == nullptr)
        if (auto* main = getMainWindow())
            main->openProgrammerWindow (-1);
    return programmerWindow != nullptr;
}

bool programmerIsOpen() { return programmerWindow != nullptr; }
void programmerSetLevel (bool, bool, bool, double) {}
bool programmerCreateEffect (const juce::String&, const std::vector<float>&) { return false; }
bool programmerSaveAsNewLook (int, bool) { return false; }
bool programmerSaveAsNewLook (const juce::String&, bool) { return false; }

bool cuelistEditorIsOpen() { return cuelistWindow != nullptr; }

void openCuelistEditor()
{
    if (auto* main = getMainWindow())
        main->openCuelistWindow (-1);
}

bool saveAsNewCuelist (int number) { return cuelistEditorIsOpen() && saveOpenCuelistAsNewByNumber (number); }
bool saveAsNewCuelist (const juce::String& name) { return cuelistEditorIsOpen() && saveOpenCuelistAsNewByName (name); }
bool addCueToOpenCuelist (int cueNumber) { return cuelistEditorIsOpen() && addCueToOpenCuelistByNumber (cueNumber); }
bool addCueToOpenCuelist (const juce::String& cueName) { return cuelistEditorIsOpen() && addCueToOpenCuelistByName (cueName); }
