/*
    The programmer tool window (at most one, in the global programmerWindow):
    owns the programmer's engine layer, in the engine's layer list from
    construction to destruction, and the ProgrammerPanel that plays the
    working copy on it. Message thread only.
*/
#pragma once

#include "app/SnapWindow.h"

class DmxEngineLayer;
class ProgrammerPanel;
struct DimmerLevelResult;

class ProgrammerWindow : public SnapWindow
{
public:
    explicit ProgrammerWindow (int lookId);
    ~ProgrammerWindow() override;

    void closeButtonPressed() override;

    // Asks first when askToSaveFirst; a cancelled question changes nothing.
    void loadLook (int lookId, bool askToSaveFirst);
    // Replaces the engine layer by a new, empty one.
    void resetLayer();

    ProgrammerPanel& getPanel() const { return *panel; }
    DmxEngineLayer* getLayer() const { return layer; }

private:
    DmxEngineLayer* createLayer();
    void deleteLayer();

    DmxEngineLayer* layer = nullptr;
    ProgrammerPanel* panel = nullptr;
};

// programmerWindow as a ProgrammerWindow, or null while the programmer is closed.
ProgrammerWindow* getProgrammerWindow();
// The open programmer's panel, looked up in the registry at each call, so no window keeps
// one that went: null while the programmer is closed, closing or not yet registered.
ProgrammerPanel* getOpenProgrammerPanel();
// The main window's "Programmer" button makes and closes it through this maker.
void registerProgrammerWindow();

// Replaces the open programmer's layer (the recorder's "reset...").
void resetProgrammerLayer();
// The command line's entry points; each needs an open programmer window.
DimmerLevelResult programmerSetDimmerLevel (bool percent, bool add, bool subtract, double level);
bool programmerSaveAsNewLookByName (const String& name, bool isPalette);
bool programmerSaveAsNewLookByNumber (int number, bool isPalette);
