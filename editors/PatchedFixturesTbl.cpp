/*
 * Shows the patched fixtures as a table and writes the user's edits back to the show. refresh()
 * copies texts and row ids into parallel lists, and painting, clicks and the selection look things
 * up there by row index. An edit changes no list itself: it writes to the database, and dbChanged
 * then rebuilds the lists. The first click on a row only selects it; a further click on the same
 * row opens the edit of the clicked column, which applies to the selected rows.
 */
#include "editors/PatchedFixturesTbl.h"
#include "app/GuiPalette.h"
#include "core/DialogService.h"
#include "core/OutsideText.h"
#include "database/AskUntilStored.h"
#include "database/FdFixtureModeModel.h"
#include "database/PatchedFixtureModel.h"
#include "fixtures/PatchOperations.h"

namespace
{
struct ColumnSpec
{
    const char* header;
    int width, maximum;
};

// In column id order, from 1.
const ColumnSpec columnSpecs[] = {
    { "Device Number", 100, 400 }, { "Fixture", 200, 400 },    { "Custom Name", 300, 600 },
    { "Patched at", 200, 400 },    { "Pan Invert", 100, 400 }, { "Tilt Invert", 100, 400 },
};

// Any mode other than 0 reads as inverted; editInversion stores 0 or 1.
String inversionText (int mode)
{
    return mode == 0 ? TRANS ("Normal") : TRANS ("Inverted");
}
} // namespace

PatchedFixturesTbl::PatchedFixturesTbl()
    : HeaderCanvas ("Patched Devices")
{
    toolbar = new NewHalvixToolbar();
    deleteButton = toolbar->addButton (TRANS ("delete"), this, false);
    setExtraComponent (toolbar, false);

    table = new HalvixTableListBox ("patchedfixtures", this);
    table->setMultipleSelectionEnabled (true);
    // Column ids start at 1, since the table header does not accept 0, so the list index is one
    // less: id 3, the custom name, takes columnSpecs[2]. 50 is the least width of each column.
    for (int id = deviceNumberColumn; id <= tiltColumn; ++id)
    {
        const auto& spec = columnSpecs[id - 1];
        table->getHeader().addColumn (TRANS (spec.header), id, spec.width, 50, spec.maximum);
    }
    setContent (table);

    HalvixDatabase::getInstance()->addObserver (this);
    setVisible (true);
    // Comes last because it updates the table built above.
    refresh();
}

PatchedFixturesTbl::~PatchedFixturesTbl()
{
    HalvixDatabase::getInstance()->removeObserver (this);
    // The table is still alive when this destructor ends and must not ask a half-destroyed model
    // for rows or cells.
    table->setModel (nullptr);
}

void PatchedFixturesTbl::refresh()
{
    // Cleared even when no show is open, so that closing one leaves an empty table instead of old
    // rows.
    for (auto& texts : columnTexts)
        texts.clear();
    rowIds.clear();

    if (HalvixDatabase::getInstance()->isOpen())
    {
        for (auto& row : PatchedFixtureModel::getAll ("DeviceNumber"))
        {
            // Each pass adds one entry to every list, so one row index fits all of them. An entry
            // left out for a fixture would shift the texts of the rows after it.
            columnTexts[0].add (row.getDeviceNumberText());
            columnTexts[1].add (FdFixtureModeModel (row.getFixtureModeId()).getFullName());
            columnTexts[2].add (shownOutsideText (row.getCustomName()));
            // Universe -1 marks a fixture without an address.
            columnTexts[3].add (row.getDmxUniverse() == -1 ? TRANS ("Not Patched") : row.getAddressText());
            columnTexts[4].add (inversionText (row.getIntColumn ("PanMode")));
            columnTexts[5].add (inversionText (row.getIntColumn ("TiltMode")));
            rowIds.push_back (row.getId());
        }
    }
    // Must be set before updateContent, which asks the model for its row count. The repaint is
    // needed too: when only texts changed, the count stays the same.
    numRows = (int) rowIds.size();
    table->updateContent();
    table->repaint();
}

String PatchedFixturesTbl::getCellText (int row, int column) const
{
    // A row or column outside the lists gives an empty text. Column id 4 reads columnTexts[3].
    if (! isPositiveAndBelow (row, numRows) || column < deviceNumberColumn || column > tiltColumn)
        return {};
    return columnTexts[(size_t) column - 1][row];
}

void PatchedFixturesTbl::paintRowBackground (Graphics& g, int, int, int, bool selected)
{
    // Belongs with paintCell, which switches to the contrast colour for selected rows; text in the
    // normal colour would vanish on this fill.
    if (selected)
        g.fillAll (GuiPalette::textColour);
}

void PatchedFixturesTbl::paintCell (Graphics& g, int row, int column, int width, int height, bool selected)
{
    if (width > 10000 || height > 10000 || ! isPositiveAndBelow (row, numRows) || column < deviceNumberColumn
        || column > tiltColumn)
        return;
    g.setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::bold));
    g.setColour (selected ? GuiPalette::contrastTextColour : GuiPalette::textColour);
    g.drawText (getCellText (row, column), 2, 0, width - 4, height, Justification::centredLeft, true);
    g.setColour (GuiPalette::darkerColour);
    g.drawRect (0, 0, width, height, 1);
}

// Gives row ids in table order, that is by device number. Ids stay valid when a refresh moves the
// rows, whereas row indexes do not.
std::vector<int> PatchedFixturesTbl::selectedIds() const
{
    std::vector<int> ids;
    for (int row = 0; row < numRows; ++row)
        if (table->isRowSelected (row))
            ids.push_back (rowIds[(size_t) row]);
    return ids;
}

void PatchedFixturesTbl::cellClicked (int row, int column, const MouseEvent&)
{
    if (! isPositiveAndBelow (row, numRows))
        return;
    // The id is remembered instead of the row index, so the second click still counts for the same
    // fixture after a refresh has reordered the table. Clicking another row starts over.
    if (rowIds[(size_t) row] != lastClickedId)
    {
        // The first click only selects the row (the table does that itself).
        lastClickedId = rowIds[(size_t) row];
        return;
    }
    // The device number and fixture columns have no edit, so a second click there does nothing.
    switch (column)
    {
        case customNameColumn: editCustomName (row); break;
        case addressColumn:    editAddress(); break;
        case panColumn:        editInversion ("PanMode", TRANS ("Invert the pan data for this fixture?")); break;
        case tiltColumn:       editInversion ("TiltMode", TRANS ("Invert the tilt data for this fixture?")); break;
        default:               break;
    }
}

void PatchedFixturesTbl::editCustomName (int row)
{
    // The whole stored name: the cell may show it cut.
    auto name = PatchedFixtureModel (rowIds[(size_t) row]).getCustomName();
    // The window can be closed while the box is open, so this is checked before the answer is
    // used.
    const SafePointer<PatchedFixturesTbl> alive (this);
    // One transaction for the selected rows; a name the show refused (a full disk) is asked again as typed.
    askUntilStored (
        TRANS ("The custom name was not stored"),
        [&] {
            std::vector<DialogService::Field> fields { { "Custom name:", {}, name } };
            if (! getDialogService().askFields (DialogService::Icon::none, {}, TRANS ("Enter a custom name:"), fields,
                                                TRANS ("OK"), TRANS ("Cancel"))
                || alive == nullptr)
                return false;
            // Kept outside the lambda, so that asking again starts from the typed text and the
            // storing step can read it.
            name = fields[0].value;
            return true;
        },
        [&] {
            const auto ids = selectedIds();
            // Several rows get a running number: "Spot" on three rows becomes "Spot 1", "Spot 2"
            // and "Spot 3" in table order. A single row takes the name as typed.
            for (size_t k = 0; k < ids.size(); ++k)
                PatchedFixtureModel (ids[k]).setStringColumn ("CustomName", ids.size() > 1 ? name + " " + String ((int) k + 1) : name, 1);
        });
}

void PatchedFixturesTbl::editAddress()
{
    // Taken before the box opens, so the fixtures moved are those whose address was offered,
    // whatever is selected afterwards.
    const auto ids = selectedIds();
    if (ids.empty())
        return;
    // The first selected fixture supplies the offered address and is the reference for the move.
    const PatchedFixtureModel first (ids.front());
    // A typed or stored number far outside the universes must not wrap into them.
    const int64_t oldUniverse = (int64_t) first.getDmxUniverse() + 1, oldChannel = (int64_t) first.getDmxChannel() + 1;
    std::vector<DialogService::Field> fields { { "Universe", TRANS ("Universe (1-8)"), String (oldUniverse) },
                                               { "Channel", TRANS ("Channel (1-512)"), String (oldChannel) } };
    const SafePointer<PatchedFixturesTbl> alive (this);
    if (! getDialogService().askFields (DialogService::Icon::none, {}, TRANS ("Enter the universe & channel:"), fields,
                                        TRANS ("OK"), TRANS ("Cancel"))
        || alive == nullptr)
        return;

    // The move is one distance in channels, applied to the whole selection so that its spacing is
    // kept. From universe 1, channel 10 to universe 2, channel 5 it is (2 - 1) * 512 + (5 - 10) =
    // 507.
    const auto delta = (leadingInt (fields[0].value) - oldUniverse) * channelsPerUniverse
                       + (leadingInt (fields[1].value) - oldChannel);
    movePatchedFixtures (ids, delta);
}

void PatchedFixturesTbl::editInversion (const String& column, const String& question)
{
    const SafePointer<PatchedFixturesTbl> alive (this);
    // Closed without a choice (Escape, a quit) is no "No": nothing is stored.
    const int answer = getDialogService().askChoice (DialogService::Icon::none, {}, question, { TRANS ("Yes"), TRANS ("No") });
    if (alive == nullptr || answer == 0)
        return;
    // Answers count from 1 in the order of the buttons: Yes is 1 and stores 1, No is 2 and stores
    // 0.
    const int mode = answer == 1 ? 1 : 0;
    auto& database = *HalvixDatabase::getInstance();
    // Holds back the observers while the rows are written, so no refresh runs between two of them.
    // Both calls must stay paired, or later changes would go unannounced.
    database.suspendNotifications (true);
    // The list of ids is built once, before the first write.
    for (int id : selectedIds())
        PatchedFixtureModel (id).setIntColumn (column, mode, 1);
    database.suspendNotifications (false);
}

void PatchedFixturesTbl::buttonClicked (Button* button)
{
    if (button != deleteButton)
        return;
    // -1 means that no row has been clicked yet.
    if (lastClickedId == -1)
    {
        getDialogService().showNotice (TRANS ("Info"), TRANS ("Select a fixture first!"));
        return;
    }
    const SafePointer<PatchedFixturesTbl> alive (this);
    if (! getDialogService().askOkCancel (DialogService::Icon::none, TRANS ("Delete patched fixtures"),
                                          TRANS ("Do you want to delete the selected fixtures?"), TRANS ("Yes"),
                                          TRANS ("No"))
        || alive == nullptr)
        return;

    auto& database = *HalvixDatabase::getInstance();
    database.suspendNotifications (true);
    {
        // The inner braces end the transaction before notifications resume, so observers are not
        // called in the middle of the deletion.
        const ScopedTransaction transaction;
        for (int id : selectedIds())
            PatchedFixtureModel (id).deleteFixture();
    }
    database.suspendNotifications (false);
}

// Reacts to the patch rows alone. The fixture names come from the library tables, whose changes
// reach refresh() through PatchWindow::rebuildLibraryViews.
void PatchedFixturesTbl::dbChanged (const char* changedTable, int, int)
{
    if (String (changedTable) == "PatchedFixtures")
        refresh();
}
