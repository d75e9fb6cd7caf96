/*
    The button grid: pages of rows × columns of show-control buttons, left in
    the show control window's upper panel. It fills the buttons from the
    show's ShowControls button rows, loads their elements into the engine's
    registry, follows edits of looks and cue lists, takes drops from the
    library and moves buttons in edit mode, renames pages, turns edit-mode
    clicks into a selection, and works buttons from the input events that no
    event mapping took (keys, MIDI, Pendra surfaces).

    Pages are filled with their button components when first shown, so a
    grid at the settings' limits opens without building every page's
    layout; one 250 ms timer ticks every button. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/JuceHeader.h"
#include "engine/LookContent.h"
#include "events/HalvixEventObserver.h"
#include "showcontrol/ElementDragState.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class ElementContents;
class ShowControlButton;
class ShowControlModel;

class EventButtonPanel : public TabbedComponent,
                         public Button::Listener,
                         public DragAndDropTarget,
                         public HalvixEventObserver,
                         private Timer
{
public:
    // contents: what the buttons play, rendered with the window's other elements (null: here).
    explicit EventButtonPanel (ElementContents* contents = nullptr);
    ~EventButtonPanel() override;

    // Rows, columns and pages of the grid as the show's settings give them, and its cells.
    static std::vector<int> readGridSize();
    static int readCellCount();

    void reloadButtons (bool loadIntoEngine, ElementContents* contents = nullptr);
    // contents: the elements' contents rendered already (null: rendered here).
    void loadButton (const ShowControlModel& row, int key, bool loadIntoEngine,
                     ElementContents* contents = nullptr);
    void reloadButton (int index);
    void reloadButtonsForLook (int lookId);
    void reloadButtonsForCuelist (int cuelistId);
    void stopAllButtons();
    void recallSnapshot (int snapshotId);

    void buttonClicked (Button* button) override;
    void popupMenuClickOnTab (int tabIndex, const String& tabName) override;
    void currentTabChanged (int newCurrentTabIndex, const String& newCurrentTabName) override;
    void lookAndFeelChanged() override;
    void resized() override;

    // The cell under a point of the panel, as an index within a page; -1 for none.
    int getCellAt (int x, int y) const;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // Fills the buttons from target on with new rows for these library items
    // ("Cuelist", "Cue" or "Palette"); -1 skips an item.
    void dropLibraryItems (const String& kind, int target, const std::vector<int>& ids);
    // Swaps two buttons of the grid (the "SCButton" drop).
    void swapButtons (ShowControlButton& source, ShowControlButton& target);

    bool eventReceived (const HalvixEvent& event) override;
    std::vector<ShowControlButton*> stepRadioGroups (const HalvixEvent& event);

    // Switches a button as a click would (toggle state with notification).
    static void switchButton (ShowControlButton& button, bool on);
    // The button at a position counted from 1, or null outside the grid.
    ShowControlButton* getButtonAt (int page, int row, int column) const;

    // Clears the edit-mode selection of the grid's buttons.
    void clearSelection();

    // One tick of every button (the timer; tests drive it with their own time).
    void tickButtons (uint32 nowMs);

    // Every cell in grid order; null for a cell of a page never shown and never filled.
    const std::vector<ShowControlButton*>& getButtons() const { return buttons; }
    // The cell's button, made when it has none yet.
    ShowControlButton& buttonAt (int index);
    int getRows() const { return rows; }
    int getColumns() const { return columns; }
    int getPages() const { return pages; }
    bool isPageBuilt (int page) const { return pageBuilt[(size_t) page]; }
    // The largest key held by any button (-1 when none holds one).
    int getLargestKey() const;
    // A drag is over the grid (from its first move until it leaves, drops or ends elsewhere).
    bool isDragInProgress() const { return drag.isActive(); }

private:
    void timerCallback() override;
    void buildPage (int page);
    void layOutPage (int page);
    void playOrRelease (ShowControlButton& button);
    void editModeClick (ShowControlButton& button);
    int targetIndexAt (Point<int> position) const;
    void takeKeyEvent (ShowControlButton& button, const HalvixEvent& event);
    void takeMidiEvent (ShowControlButton& button, const HalvixEvent& event);

    std::vector<ShowControlButton*> buttons; // grid order, null until made; not owned: see ownedButtons
    int rows = 10, columns = 5, pages = 3;
    std::vector<ColouredBox*> pageBoxes;     // owned by the tabs
    bool midiLatching = false;
    // While it is active a click does nothing: the release that ends a move is no click.
    ElementDragState drag;
    // The buttons themselves, in the order made: a page's box shows them once the page was shown.
    std::vector<std::unique_ptr<ShowControlButton>> ownedButtons;
    std::vector<bool> pageBuilt;
    // Keys of cue lists released by a drop onto their button, until their layer is idle.
    std::vector<int> releasedCuelistKeys;
};

// Clears the edit-mode selection of the whole open show control window.
void showControlClearSelection();
