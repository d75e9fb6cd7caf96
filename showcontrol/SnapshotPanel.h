/*
    The content of the "Snapshots" tab: pages of snapshot buttons. A snapshot
    records the on/off state of every assigned cue button and the level of
    every assigned fader; clicking an empty button names and stores one,
    clicking a stored one recalls it, holding a stored one down overwrites
    it. Keys, MIDI, Pendra triggers and OSC fire them too; each button sends
    its name and state to OSC and its state to MIDI. In edit mode clicks
    select buttons and drags move snapshots between buttons.

    One timer for the whole panel watches the button held down (long press),
    so the largest grids carry no timer per button. It belongs to the show
    control window's content whether or not its tab is shown. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/JuceHeader.h"
#include "database/SnapshotModel.h"
#include "showcontrol/ElementTriggers.h"
#include "events/HalvixEventObserver.h"
#include "showcontrol/ElementButton.h"
#include "showcontrol/ElementDragState.h"
#include "showcontrol/ElementMove.h"

#include <memory>
#include <utility>
#include <vector>

class SnapshotPanel;

class SnapshotButton : public ElementButton,
                       public DragAndDropContainer
{
public:
    SnapshotButton (SnapshotPanel& owner, int page, int row, int column);

    // Triggers, text and colours from the snapshot row; sends the OSC label and state.
    void refresh();
    // Back to an empty button (no feedback).
    void makeEmpty();
    void sendFeedback();
    bool matchesMidiTrigger (const HalvixEventMidi* event) const;

    String getLabelAddress() const;
    String getRunAddress() const;
    bool isStored() const { return snapshot != nullptr; }

    void mouseDown (const MouseEvent& e) override;
    void mouseUp (const MouseEvent& e) override;
    void mouseDrag (const MouseEvent& e) override;
    void paintButton (Graphics& g, bool highlighted, bool down) override;

    // The stored snapshot's row (null while the button is empty).
    SnapshotModel* getSnapshot() const { return snapshot.get(); }
    void setSnapshot (std::unique_ptr<SnapshotModel> newSnapshot) { snapshot = std::move (newSnapshot); }
    const ElementTriggers::List& getTriggers() const { return triggers; }
    // Trades places in the grid with another button.
    void swapGridPlace (SnapshotButton& other);

    // Edit mode: the selection, and whether Shift was held on the last press (it extends the selection).
    bool isSelected() const { return selected; }
    void setSelected (bool shouldBeSelected) { selected = shouldBeSelected; }
    bool wasShiftDown() const { return shiftAtPress; }
    // The press held now moved the snapshot or Escape or a box ended it: it long-presses nothing.
    bool isPressOver() const { return move.isOver(); }

private:
    std::unique_ptr<SnapshotModel> snapshot;
    SnapshotPanel& panel;
    bool selected = false;
    bool shiftAtPress = false;
    ElementMove move;
    ElementTriggers::List triggers;
    int page = 0, row = 0, column = 0;
};

class SnapshotPanel : public TabbedComponent,
                      public Button::Listener,
                      public DragAndDropTarget,
                      public HalvixEventObserver,
                      private Timer
{
public:
    static constexpr uint32 longPressMs = 750;

    SnapshotPanel();
    ~SnapshotPanel() override;

    void loadSnapshots();
    int getCellAt (int x, int y) const;
    void buttonClicked (Button* button) override;
    bool eventReceived (const HalvixEvent& event) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void popupMenuClickOnTab (int tabIndex, const String& tabName) override;
    void resized() override;
    void lookAndFeelChanged() override;

    // Clears the snapshot buttons' part of the edit-mode selection.
    void clearSelection();
    // The button at a position counted from 1, or null outside the grid.
    SnapshotButton* getButtonAt (int page, int row, int column) const;
    // Moves the snapshot of source to target's place and target's to source's.
    void swapButtons (SnapshotButton& source, SnapshotButton& target);

    // The long press: the held button's time (nowMs: the millisecond counter; tests drive it).
    void checkLongPress (uint32 nowMs);
    void pressStarted (SnapshotButton* button, uint32 nowMs);
    void pressEnded (SnapshotButton* button);

    const std::vector<SnapshotButton*>& getButtons() const { return buttons; }

private:
    void timerCallback() override { checkLongPress (Time::getMillisecondCounter()); }
    // The pages whose box and buttons exist.
    int builtPages() const;
    void editModeClick (SnapshotButton& button);
    void createSnapshot (SnapshotButton& button);
    void overwrite (SnapshotButton& button);

    std::vector<SnapshotButton*> buttons; // grid order; owned by their pages
    int rows = 4, columns = 8, pages = 1;
    std::vector<ColouredBox*> pageBoxes;  // owned by the tabs
    ElementDragState drag;
    bool midiLatching = false;
    SnapshotButton* held = nullptr;
    uint32 heldSinceMs = 0;
};

// Replaces the snapshot's elements with the present state of every assigned
// button and fader, in one transaction: a failure keeps the old elements.
void showControlStoreSnapshot (int snapshotId);
// Applies the snapshot to the cue buttons, then to the faders.
void showControlRecallSnapshot (int snapshotId);
