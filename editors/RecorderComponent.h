/*
    The recorder: the right half of the programmer. A table of what the
    programmer's working look holds, one row per palette reference (first)
    and one per tweak, and a toolbar that acts on the whole look: reset,
    delete rows, add an effect, blind mode, save, save as cue, save as palette
    and help. Selecting a tweak row selects its devices in the device browser
    and opens its values or effect parameters; rows are reordered by dragging
    and palettes are added by dropping them from the library window (the
    palettes the library's press took). A row drag moves the row its left
    press took, whatever the table's selection does meanwhile; Escape or a
    box before the drag starts ends the press.
    Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "app/DragEnding.h"
#include "app/HalvixTableListBox.h"
#include "app/NewHalvixToolbar.h"
#include "database/DbObserver.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

class ProgrammerPanel;

class RecorderComponent final : public ColouredBox,
                                public TableListBoxModel,
                                public Button::Listener,
                                public DbObserver,
                                public DragAndDropTarget,
                                public DragAndDropContainer
{
public:
    explicit RecorderComponent (ProgrammerPanel* owner);
    ~RecorderComponent() override;

    // Shows that look (the programmer's working copy) from its last tweak row on.
    void showLook (int lookId);
    int getShownLookId() const { return shownLookId; }
    // Rebuilds the rows from the shown look; selectNow also shows the selected row in the programmer.
    void refreshTable (bool selectNow);
    // Makes row the selected row and shows it in the programmer.
    void selectRow (int row);
    // Selects the row of that tweak; a negative id clears the table's selection.
    void showTweak (int tweakId);

    // Stores the working copy as a new look and loads that into the programmer; false
    // when it was not stored (no new look then, and the working copy stays as it was).
    bool saveAsNewLook (const String& name, const String& folder, bool isPalette, int number);
    // The two save dialogs; false when cancelled, refused or not stored.
    bool showSaveAsCueDialog();
    bool showSaveAsPaletteDialog();

    // The toolbar's commands.
    void resetProgrammer();
    void deleteSelectedRow();
    void deleteAllRows();
    void addEffect();
    void setBlindMode (bool on);

    // TableListBoxModel
    int getNumRows() override { return rowCount; }
    void paintRowBackground (Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (Graphics& g, int row, int column, int width, int height, bool selected) override;
    void cellClicked (int row, int column, const MouseEvent& e) override;
    var getDragSourceDescription (const SparseSet<int>& selectedRows) override;

    void buttonClicked (Button* button) override;
    // Refreshed explicitly by the programmer; of database changes only renames are
    // followed: of the edited look (the programmer's title), of the palettes and groups the rows name.
    void dbChanged (const char* changedTable, int id, int kind) override;

    // DragAndDropTarget: recorder rows and palettes from the library window.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void resized() override;
    // The table's presses: which row a drag of it moves.
    void mouseDown (const MouseEvent& e) override;
    void mouseUp (const MouseEvent&) override { pressGesture.reset(); }

    // Adds the library's selected palettes to the shown look, for the device browser's group or selection.
    void addLibraryPalettes();
    // Moves the row to just before insertIndex (counted in all rows) within its own kind of rows.
    void moveRow (int row, int insertIndex);

    int getSelectedRow() const { return selectedRow; }
    int getPaletteRowCount() const { return paletteRowCount; }
    const std::vector<String>& getSelectionTexts() const { return selectionTexts; }
    const std::vector<String>& getActionTexts() const { return actionTexts; }
    const std::vector<int>& getRowIds() const { return rowIds; }
    HalvixTableListBox& getTable() { return *table; }
    NewHalvixToolbar& getToolbar() { return *toolbar; }
    // The toolbar button of a command, by its untranslated label ("save", "blind mode", ...).
    Button& getButton (const String& command) const;

private:
    // The rows and their texts from the shown look; textsOnly: only the texts, and
    // only while the rows are the same.
    void fillRows (bool textsOnly);
    // After rows were deleted: the selection and editors go, the working look is rendered again.
    void afterRowsDeleted();
    bool askNewLookDetails (bool isPalette);
    // The untranslated label of a toolbar button; empty for any other button.
    String commandOf (const Button* button) const;

    ProgrammerPanel* programmer;
    int selectedRow = -1;
    std::vector<String> selectionTexts, actionTexts;
    std::vector<int> rowIds;
    std::set<int> namedLookIds, namedGroupIds; // whose names the rows show
    int rowCount = 0;
    int paletteRowCount = 0;
    HalvixTableListBox* table = nullptr; // owned child
    NewHalvixToolbar* toolbar = nullptr; // owned child
    std::vector<std::pair<Button*, String>> commandButtons; // the toolbar's, with their untranslated labels
    int shownLookId = -1;
    int dropInsertIndex = -1;
    // The row the last left press on the table took, by kind and row id (rows are rebuilt
    // during a drag); none after a press of another button or off the rows.
    struct PressedRow
    {
        bool palette;
        int id;
    };
    std::optional<PressedRow> pressedRow;
    // Escape or a box ends that press: the held mouse then drags no row.
    std::optional<OwnDrag> pressGesture;
    // Where that row is now; -1 when it is gone or there is none.
    int rowOfPress() const;
};
