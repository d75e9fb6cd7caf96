/*
    The cue list editor tool window (kind 4, "Cue List"): a toolbar and the
    cue table over the full timeline, split by a draggable bar. The window
    owns the engine layer on which the working copy plays; the layer is in
    the engine's layer list for the window's whole life. At most one editor
    exists; the main window keeps it as cuelistWindow.

    Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/SnapWindow.h"
#include "editors/CuelistComponent.h"
#include "engine/DmxEngineLayer.h"

class DmxEngine;
class Timeline;

class CuelistVPanel : public ColouredBox
{
public:
    explicit CuelistVPanel (DmxEngineLayer* layer);
    ~CuelistVPanel() override;

    void resized() override;
    void lookAndFeelChanged() override;
    bool openCuelist (int cuelistId) { return cuelistComponent->openCuelist (cuelistId); }
    bool askToSaveChanges (bool movingOn) { return cuelistComponent->askToSaveChanges (movingOn); }
    void detachTimeline();

    CuelistComponent* cuelistComponent = nullptr;
    Timeline* timeline = nullptr;

private:
    StretchableLayoutManager layout;
    std::unique_ptr<StretchableLayoutResizerBar> resizerBar;
};

class CuelistWindow : public SnapWindow,
                      public DragAndDropContainer
{
public:
    // Shown only once the show has stored its working copy (getComponent().hasWorkingCopy()).
    explicit CuelistWindow (int cuelistId);
    // The same on a given engine (tests drive a manual-frame engine).
    CuelistWindow (int cuelistId, DmxEngine& engine);
    ~CuelistWindow() override;

    void closeButtonPressed() override;
    // Asks first when askFirst; a cancelled question changes nothing.
    void loadCuelist (int cuelistId, bool askFirst);

    CuelistVPanel& getPanel() { return *panel; }
    CuelistComponent& getComponent() { return *panel->cuelistComponent; }
    DmxEngineLayer& getLayer() { return layer; }

private:
    DmxEngine& engine;
    DmxEngineLayer layer;
    std::unique_ptr<CuelistVPanel> panel;
};

// The open editor, or null.
CuelistWindow* getCuelistWindow();

// Installs the editor as the main window's "Cuelist" tool window.
void registerCuelistWindow();

// Command-line entries; each needs the editor to be open (the caller checks cuelistWindow).
bool saveOpenCuelistAsNewByName (const String& name);
bool saveOpenCuelistAsNewByNumber (int number);
bool addCueToOpenCuelistByNumber (int number);
bool addCueToOpenCuelistByName (const String& name);

// What the editor asks of the library window; nothing while it is closed.
void selectCueInLibraryWindow (int lookId);
// The cues (look ids) the press of the library's drag took.
std::vector<int> draggedLibraryCueIds();
