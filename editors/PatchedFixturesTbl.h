/*
    The list of every patched fixture of the show, by device number, in the
    patch window: a second click on a row's cell edits its custom name, its
    address or its pan or tilt inversion, for every selected row at once;
    the "delete" button removes the selected fixtures. Every edit is written
    to the PatchedFixtures rows at once and heard by the observers once.
    Message thread only.
*/
#pragma once

#include "app/HalvixTableListBox.h"
#include "app/NewHalvixToolbar.h"
#include "database/DbObserver.h"
#include "editors/HeaderCanvas.h"

#include <array>

class PatchedFixturesTbl final : public HeaderCanvas,
                                 public TableListBoxModel,
                                 public DbObserver,
                                 public Button::Listener
{
public:
    enum Column { deviceNumberColumn = 1, fixtureColumn, customNameColumn, addressColumn, panColumn, tiltColumn };

    PatchedFixturesTbl();
    ~PatchedFixturesTbl() override;

    // Rebuilds every row from the show.
    void refresh();

    int getNumRows() override { return numRows; }
    void paintRowBackground (Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (Graphics& g, int row, int column, int width, int height, bool selected) override;
    void cellClicked (int row, int column, const MouseEvent& e) override;
    void buttonClicked (Button* button) override;
    void dbChanged (const char* table, int id, int kind) override;

    // The text of a cell (row from 0, column 1 to 6); empty outside the table.
    String getCellText (int row, int column) const;
    int getRowId (int row) const { return isPositiveAndBelow (row, numRows) ? rowIds[(size_t) row] : 0; }

    HalvixTableListBox& getTable() { return *table; }
    Button& getDeleteButton() { return *deleteButton; }

private:
    // The selected rows' PatchedFixtureIDs in ascending row order.
    std::vector<int> selectedIds() const;
    void editCustomName (int row);
    void editAddress();
    void editInversion (const String& column, const String& question);

    NewHalvixToolbar* toolbar = nullptr;     // owned as the extra component
    HalvixTableListBox* table = nullptr;     // owned as the content
    Button* deleteButton = nullptr;          // owned by the toolbar
    std::array<StringArray, 6> columnTexts;
    std::vector<int> rowIds;
    int numRows = 0;
    int lastClickedId = -1;
};
