/*
    The cue list editor's toolbar and cue table. It edits a temporary working
    copy of one cue list ("TEMP FOR EDITING", IsTemp 1) and copies it back on
    "save"; the copy also plays on the editor's engine layer and is shown on
    the timeline below the table. The table keeps its cell texts in caches
    rebuilt at each reload, so painting never reads the database; mouse-wheel
    edits of the overall times change the caches at once and are written by
    the 100 ms timer.

    Message thread only, except engineLayerChanged (any thread; it only sets
    an atomic flag that the timer reads).
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/HalvixTableListBox.h"
#include "app/NewHalvixToolbar.h"
#include "database/CuelistModel.h"
#include "database/DbObserver.h"
#include "engine/EngineObservable.h"
#include "engine/TimelineObservable.h"

#include <atomic>
#include <map>
#include <vector>

class DmxEngineLayer;
class Timeline;

// The toolbar buttons of the one cue list editor; null while it is closed.
extern HalvixButton* showAudioTrackButton;
extern HalvixButton* deleteButton;
extern HalvixButton* editCueButton;
extern HalvixButton* advancedTimingsButton;
extern HalvixButton* saveButton;
extern HalvixButton* saveAsButton;
extern HalvixButton* helpButton;

class CuelistComponent : public TimelineObserver,
                         public ColouredBox,
                         public TableListBoxModel,
                         public Button::Listener,
                         public DbObserver,
                         public DragAndDropTarget,
                         public HalvixTableListBoxListener,
                         public Timer,
                         public EngineObserver
{
public:
    static constexpr int columnCount = 32;

    CuelistComponent (DmxEngineLayer* layer, Timeline* timeline);
    ~CuelistComponent() override;

    void timelineSelectionChanged (int kind, int index) override;
    void resized() override;
    void lookAndFeelChanged() override;

    // Table model.
    int getNumRows() override { return rowCount; }
    void paintRowBackground (Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (Graphics& g, int row, int column, int width, int height, bool selected) override;
    void cellClicked (int row, int column, const MouseEvent& e) override;
    void cellDoubleClicked (int row, int column, const MouseEvent& e) override;
    // What a click on a cell does; also the timeline's click on a cue.
    void clickCell (int row, int column);
    void doubleClickCell (int row, int column);

    void buttonClicked (Button* button) override;
    void dbChanged (const char* table, int id, int kind) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void tableWheelMoved (float deltaY) override;
    void timerCallback() override;
    void engineLayerChanged (DmxEngineLayer* layer, int event, int arg, int timeMs) override;

    // Edits a working copy of the cue list (-1: a new one); false, after the box that says
    // so, when the show could not store the copy: the editor keeps the copy it had.
    bool openCuelist (int cuelistId);
    // Asks whether to save the changed working copy. True when the editor may move on
    // (nothing changed, saved, or No); false when the question was dismissed or the
    // save failed: the work is kept. With movingOn, No drops the changes.
    bool askToSaveChanges (bool movingOn);
    void markChanged();
    // Store the working copy as a new cue list and open that one; false when
    // the number is already used by a saved cue list (nothing is written then).
    bool saveAsNewCuelistByName (const String& name);
    bool saveAsNewCuelistByNumber (int number);
    // What a reload hands the editor's layer: a list just opened (it plays from its first cue),
    // an edit of the working copy (the layer keeps its cue), or new times only.
    enum class LayerReload { opened, edited, timings };
    void reload (LayerReload kind);
    void reload (bool timingsOnly) { reload (timingsOnly ? LayerReload::timings : LayerReload::edited); }
    void clearRowCaches();
    // Renames made elsewhere: a look that cues show, the edited cue list.
    void showLookName (int lookId);
    void followRename();
    void showTitle();
    static int columnCategory (int column);
    void showUsedColumns();
    // The column menu's choice (1 show all, 2 show used, 3 hide all, 4..11 a category's columns).
    void applyColumnMenuChoice (int item);
    // Adds a cue of the look to the end of the working copy; false, after the box that
    // says so, when the show could not store it.
    bool addCueAtEnd (int lookId);
    // Puts cues of the looks before row index (past the end: at the end).
    void insertCues (const std::vector<int>& lookIds, int index);
    // The trigger editor for the selected cues (column 4's double-click).
    void editTriggersOfSelectedCues();

    // What a caller (and a test) reads.
    int getWorkingCopyId() const { return workingCopyId; }
    bool hasWorkingCopy() const { return workingCopyId != -1; }
    int getEditedCuelistId() const { return editedCuelistId; }
    bool hasChanges() const { return changed; }
    HalvixTableListBox& getTable() { return *table; }
    NewHalvixToolbar& getToolbar() { return *toolbar; }
    const String& getCellText (int row, int column) const { return cellTexts[(size_t) column - 1][(size_t) row]; }
    int getCueIdOfRow (int row) const { return cueIds[(size_t) row]; }
    int getSelectedColumn() const { return selectedColumn; }
    int getDropInsertionIndex() const { return dropInsertionIndex; }
    bool isWheelEditPending() const { return wheelEditsPending; }

private:
    void addColumns();
    void addToolbarButtons();
    void setSaveEnabled (bool enabled);
    // Cue ids of the selected rows in ascending row order, taken before any write.
    std::vector<int> selectedCueIds() const;
    SparseSet<int> selectedRows() const { return table->getSelectedRows(); }
    void writeWheelEdits();
    void applyCopyOfWorkingCopy (CuelistModel& target);
    // Deletes the working copy (a copy left by a refused delete goes with the show's temporary rows).
    void deleteWorkingCopy();
    bool saveAsNewCuelist (const String& name, const String& folder, int number);
    void saveAsDialog();
    void deleteClicked();
    void editCueClicked();
    void showColumnMenu();
    void renumber (const String& text);
    void editTimeColumn (int column, const String& current, const String& title, const String& message,
                         const String& fieldName);
    // Whether a notified change belongs to the working copy, or to the edited cue list.
    bool belongsToWorkingCopy (const char* table, int id) const;
    bool belongsToEditedCuelist (const char* table, int id) const;
    // A changed tweak (a programmer record): its look again in the layer when the working copy uses it.
    void followTweakChange (int tweakId);
    String fingerprintOfEditedCuelist() const;

    // Makes a new working copy of the cue list and shows it. workingCueOfStoredCue names the
    // working cue each cue of the list came from: those keep their rows in the new copy.
    bool openCopyOf (int cuelistId, std::map<int, int> workingCueOfStoredCue);

    int workingCopyId = -1;
    int editedCuelistId = -1;
    // The stored cue each cue of the working copy was copied from, so a save keeps their rows.
    std::map<int, int> storedCueOfWorkingCue;
    Timeline* timeline;
    std::unique_ptr<HalvixTableListBox> table;
    std::unique_ptr<NewHalvixToolbar> toolbar;

    std::array<StringArray, columnCount> cellTexts;
    std::vector<int> cueIds;
    std::vector<float> fadeInTimes, fadeOutTimes, holdTimes;
    std::vector<bool> fadeInDirty, fadeOutDirty, holdDirty;
    int rowCount = 0;

    int selectedCueId = 0;
    int selectedRow = -1;
    int selectedColumn = -1;
    bool wheelEditsPending = false;
    int dropInsertionIndex = -1;
    bool audioEventSelected = false;
    bool playImmediate = false;
    DmxEngineLayer* layer;
    std::vector<CueModel> cues;
    bool changed = false;
    // What a cancelled timeline handle drag leaves to save: the state at its press, and
    // whether an edit other than the drag's own writes came since.
    bool changedAtHandlePress = false;
    bool editedSinceHandlePress = false;
    bool loading = false;
    std::atomic<bool> layerChanged { false };

    // The working copy's audio events at the last reload (a deleted row can no longer be asked).
    std::vector<int> audioEventIds;

    // The edited cue list as it was when opened or last saved, to see edits made elsewhere.
    String editedFingerprint;
    bool editedChangedElsewhere = false;
    bool saving = false;

    JUCE_DECLARE_NON_COPYABLE (CuelistComponent)
};
