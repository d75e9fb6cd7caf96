/*
    The show control window, the live-playback surface of a show: the button
    grid beside the submaster faders above, the "Snapshots" and "Timeline"
    tabs below, the master controls along the bottom edge. Building it loads
    every button and fader element into the engine's registry, stopped; its
    destructor unloads them all before its panels go, so the window's life is
    the life of the show's playback elements in the engine.

    While open it is the remote actions' show-control target (OSC "/sc/...").
    The editors tell it about saved looks and cue lists through the registry
    (toolWindowsLookSaved / toolWindowsCuelistSaved reach
    showControlLookChanged / showControlCuelistChanged while it is open).
    Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/HalvixLookAndFeel.h"
#include "app/ToolWindows.h"
#include "app/SnapWindow.h"
#include "core/RankedLock.h"
#include "triggers/ShowControlTarget.h"

#include <map>
#include <memory>

class DmxEngineLayer;
class EventButtonPanel;
class MasterControls;
class ShowPrefsWindow;
class SnapshotPanel;
class SubmasterStrip;
class Timeline;

// The holder of the button grid.
class LeftButtons : public ColouredBox
{
public:
    LeftButtons();
    void resized() override;

    EventButtonPanel* buttons = nullptr; // child, deleted with the box
};

// The upper panel: the button grid and the fader strip side by side.
class HorizPanel : public ColouredBox
{
public:
    HorizPanel();
    ~HorizPanel() override;
    void resized() override;

    SubmasterStrip* submasterStrip = nullptr;
    LeftButtons* leftButtons = nullptr;
    StretchableLayoutManager layout;
    StretchableLayoutResizerBar* resizerBar = nullptr;
};

// The content: upper panel, resizer bar, bottom tabs and master controls.
class VertPanel : public ColouredBox
{
public:
    VertPanel();
    ~VertPanel() override;
    void resized() override;
    void lookAndFeelChanged() override;

    // The compact timelines of the cue lists playing on elements (buttons, faders):
    // see the free functions below.
    void showElementTimeline (Component* element, int cuelistId, DmxEngineLayer* layer);
    void removeElementTimeline (Component* element);
    void followElementTimeline (Component* element, int cuelistId, DmxEngineLayer* layer);
    Timeline* getElementTimeline (const Component* element) const;
    int getElementTimelineCount() const { return (int) elementTimelines.size(); }

    HorizPanel* horizPanel = nullptr;
    MasterControls* masterControls = nullptr;
    StretchableLayoutManager layout;
    StretchableLayoutResizerBar* resizerBar = nullptr;
    TabbedComponent* bottomTabs = nullptr;
    bool showSnapshots = true, showTimeline = true; // their tabs exist

private:
    // Ordered by element; the timelines are children of timelineContainer.
    std::map<const Component*, Timeline*> elementTimelines;
};

class ShowControlWindow : public SnapWindow,
                          public ShowControlTarget
{
public:
    ShowControlWindow();
    ~ShowControlWindow() override;

    void closeButtonPressed() override;

    // Stops every button and fader at once and restores every channel's default level.
    void resetOutput() override;

    VertPanel& getVertPanel() const { return *content; }
    EventButtonPanel& getButtonPanel() const;
    SubmasterStrip& getSubmasterStrip() const;

    bool playCuelistImmediately = false;

    // ShowControlTarget: the buttons' OSC entry points.
    bool switchButton (int page, int row, int column, bool on) override;
    void setButtonEffectSpeed (int page, int row, int column, float speed) override;
    void setButtonEffectPhase (int page, int row, int column, float phase) override;

    // The fader strip's entry points (ShowControlEntryPoints.cpp).
    void submasterRunPause (int submaster) override;
    void submasterNext (int submaster) override;
    void submasterPrevious (int submaster) override;
    void setFaderLevel (int page, int fader, double level) override;
    void setFaderEffectSpeed (int page, int fader, float speed) override;
    void setFaderEffectPhase (int page, int fader, float phase) override;

    // The master controls' and the snapshots' entry points (ShowControlEntryPoints.cpp).
    void setGrandMaster (double level) override;
    void setSpeedPercent (double percent) override;
    void setTempoBpm (double bpm) override;
    void tapTempo() override;
    void resyncFx() override;
    bool switchSnapshot (int page, int row, int column, bool on) override;

private:
    VertPanel* content = nullptr; // owned as the window's content
    std::unique_ptr<ShowControlLookAndFeel> lookAndFeel;
};

// The open window as a ShowControlWindow (null while closed).
ShowControlWindow* getShowControlWindow();

// Globals of the open window (null while closed).
extern VertPanel* vertPanel;
extern SnapshotPanel* snapshotPanel;
extern ColouredBox* timelineContainer;
extern ShowPrefsWindow* showPrefsWindow;

// The compact timelines of the cue lists playing on elements (buttons, faders), in
// the "Timeline" tab of the open window; nothing while it is closed.

// Shows a compact timeline for the element's playing cue list (once per element).
void showElementTimeline (Component* element, int cuelistId, DmxEngineLayer* layer);
// Deletes the element's timeline, if it has one.
void removeElementTimeline (Component* element);
// The element's timeline, if it has one, follows the layer that now plays its cue list
// (a reload replaces the layer under the element's key and deletes the old one).
void followElementTimeline (Component* element, int cuelistId, DmxEngineLayer* layer);
// The element's timeline, or null.
Timeline* getElementTimeline (const Component* element);

// The layer an element keeps when it is loaded again with the row, key and cue list it holds
// (its properties edited): the list plays on in it and takes the new settings at its next start.
// A new layer would leave the old one's levels on stage out of reach. Null: it takes a new one.
DmxEngineLayer* keptCuelistLayer (int heldRowId, int heldKey, int heldCuelistId, DmxEngineLayer* held,
                                  int rowId, int key, int lookId, int cuelistId);
// How many elements show a timeline.
int getElementTimelineCount();

// Guards the hand-over of the faders' idle reports from the engine to the
// fader strip's timer; taken inside the engine layer lock, never around it.
RankedLock& getSubmasterLock();

// After a look or cue list was saved: the elements that show it reload its content.
void showControlLookChanged (int lookId);
void showControlCuelistChanged (int cuelistId);

// Installs the window's maker for the main window's "Show Control" button.
void registerShowControlWindow();
