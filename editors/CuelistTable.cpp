// The cue table part of CuelistComponent: columns, cell texts, painting,
// clicks, cell dialogs, wheel edits, the column menu and cue drops.
#include "app/GuiPalette.h"
#include "core/OutsideText.h"
#include "core/DialogService.h"
#include "database/AskUntilStored.h"
#include "editors/CuelistComponent.h"
#include "editors/CuelistWindow.h"
#include "editors/EventWindow.h"
#include "editors/Timeline.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"

#include <set>

namespace
{
// The order fixes the column ids: three columns per category from 9 on, so Pos has 9 to 11 and
// Ctrl 30 to 32. categoryMenuNames must keep the same order, and the prefixes also build the names
// under which the times are read and written, so they cannot be changed like display text.
const char* const categoryPrefixes[8] = { "Pos", "Col", "Gobo", "Focus", "Shape", "Beam", "Dim", "Ctrl" };
const char* const categoryMenuNames[8] = { "Position", "Colour", "Gobo", "Focus", "Shape", "Beam", "Dimmer", "Control" };
const char* const timingParts[3] = { "In", "Hold", "Out" };

// The Cues column of a category column (9..32), e.g. "PosIn".
String categoryColumnName (int column)
{
    // Valid for 9 to 32 only, as a smaller or larger column would index outside the tables. Column
    // 16 gives (16 - 9) / 3 = 2 and 7 % 3 = 1, so "GoboHold".
    return String (categoryPrefixes[(column - 9) / 3]) + timingParts[(column - 9) % 3];
}

// Widths are in pixels; the minimum is not listed because addColumns gives every column the same
// 30.
struct FixedColumn
{
    const char* header;
    int width, maximum;
};

// Column id n is entry n - 1, so a new order here would put headers over the wrong cell texts. The
// headers are translated when the columns are added.
const FixedColumn fixedColumns[8] = {
    { "Cue No", 100, 400 }, { "Cue", 200, 400 },  { "Description", 300, 600 }, { "Start trigger", 200, 400 },
    { "Action when done", 200, 400 }, { "In", 200, 400 }, { "Hold", 200, 400 }, { "Out", 200, 400 },
};

using Field = DialogService::FormField;
using FormButton = DialogService::FormButton;

// The numbers are what askForm returns: callers take 1 as "OK" and 0 as "Cancel". editTimeColumn
// adds a third button with 2.
std::vector<FormButton> okCancel()
{
    return { { TRANS ("OK"), 1, FormButton::Key::returnKey }, { TRANS ("Cancel"), 0, FormButton::Key::escapeKey } };
}

// In, Hold and Out: a typed time that is no number or out of range.
const char* const timeErrors[3] = { "Fade in time not recognised - try again.", "Hold time not recognised - try again.",
                                    "Fade out time not recognised - try again." };

// What a refused time edit (a cell's box or the wheel) says was not stored.
const char* const timesNotStored = "The cue times were not stored";

// Translates the text itself, so callers pass the plain literal and not a TRANS result.
void showError (const String& text)
{
    getDialogService().showMessage (DialogService::Icon::none, TRANS ("Error"), TRANS (text));
}

} // namespace

// The ids given here are used by the whole class: the texts of column id are in cellTexts[id - 1],
// and clicks, painting and the wheel go by the id. Dragging a header moves the column on screen
// but keeps its id.
void CuelistComponent::addColumns()
{
    table = std::make_unique<HalvixTableListBox> ("cuelist", this);
    table->wheelListener = this;
    addAndMakeVisible (*table);

    auto& header = table->getHeader();
    const int columnFlags = TableHeaderComponent::visible | TableHeaderComponent::resizable
                      | TableHeaderComponent::draggable | TableHeaderComponent::appearsOnColumnMenu;
    for (int id = 1; id <= columnCount; ++id)
    {
        if (id <= 8)
        {
            auto& c = fixedColumns[id - 1];
            header.addColumn (TRANS (c.header), id, c.width, 30, c.maximum, columnFlags);
        }
        else
        {
            // The header shows a colon, as in "Pos:In", while categoryColumnName gives the stored
            // name "PosIn"; the two are not interchangeable.
            const String text = String (categoryPrefixes[(id - 9) / 3]) + ":" + timingParts[(id - 9) % 3];
            header.addColumn (TRANS (text), id, 200, 30, 400, columnFlags);
            // Category columns start hidden; the column menu or showUsedColumns brings them up.
            header.setColumnVisible (id, false);
        }
    }
    header.setStretchToFitActive (true);
    table->setMultipleSelectionEnabled (true);
}

// The fixed columns, and -1 for no column, give 0; the categories give 1 to 8. Column 20 is 1 + 11
// / 3 = 4, the Focus group.
int CuelistComponent::columnCategory (int column)
{
    if (column < 9 || column > columnCount)
        return 0;
    return 1 + (column - 9) / 3;
}

// The lists are parallel, one entry per row, so they are emptied together. rowCount keeps its old
// value until reload sets it; paintCell therefore checks the length of the texts and not rowCount.
void CuelistComponent::clearRowCaches()
{
    for (auto& texts : cellTexts)
        texts.clear();
    cueIds.clear();
    fadeInTimes.clear();
    fadeOutTimes.clear();
    holdTimes.clear();
    fadeInDirty.clear();
    fadeOutDirty.clear();
    holdDirty.clear();
}

// Reads the cues member as the list of living rows, so it must run after reload has refilled cues;
// with the old list, a removed cue would keep its entry.
void CuelistComponent::forgetRemovedWorkingRows()
{
    // A working row deleted takes its stored row with it: a row added later can be given its
    // id, and is saved as a new row.
    auto forget = [] (std::map<int, int>& storedOf, const auto& workingRows) {
        std::set<int> working;
        for (auto& row : workingRows)
            working.insert (row.getId());
        std::erase_if (storedOf, [&] (const auto& entry) { return working.count (entry.first) == 0; });
    };
    const CuelistModel workingCopy (workingCopyId);
    forget (storedOfWorking.cues, cues);
    forget (storedOfWorking.audioEvents, workingCopy.getAudioEvents());
}

// Rebuilds everything from the working copy in a fixed order: save the unwritten wheel edits,
// refill the caches, refresh the table, then hand the result to the layer and the timeline. The
// table comes after rowCount and the texts because updateContent asks for the number of rows.
void CuelistComponent::reload (LayerReload kind)
{
    // Wheel edits not yet written survive the rebuild, by cue.
    std::map<int, std::array<std::optional<float>, 3>> unwritten;
    // Must come before clearRowCaches, while the old values and flags still exist. They are kept
    // by cue id because the rows may come back in another order or number; the edit of a cue that
    // is gone is dropped.
    for (size_t row = 0; row < cueIds.size(); ++row)
        if (fadeInDirty[row] || holdDirty[row] || fadeOutDirty[row])
            unwritten[cueIds[row]] = { fadeInDirty[row] ? std::optional<float> (fadeInTimes[row]) : std::nullopt,
                                       holdDirty[row] ? std::optional<float> (holdTimes[row]) : std::nullopt,
                                       fadeOutDirty[row] ? std::optional<float> (fadeOutTimes[row]) : std::nullopt };

    clearRowCaches();
    CuelistModel workingCopy (workingCopyId);
    const auto rows = workingCopy.getCueRows();
    cues.clear();
    for (auto& row : rows)
        cues.emplace_back (row.id);
    rowCount = (int) cues.size();
    forgetRemovedWorkingRows();

    for (auto& cue : rows)
    {
        cellTexts[0].add (CueModel::numberTextOf (cue));
        // Names come from the show file: a long one is shown cut, which the table draws at once.
        cellTexts[1].add (shownOutsideText (cue.lookName));
        cellTexts[2].add (shownOutsideText (cue.name));
        cellTexts[3].add (shownOutsideText (CueModel::triggerTextOf (cue)));
        cellTexts[4].add (CueModel::finishActionTextOf (cue));
        const auto timings = CueModel::timingsOf (cue);
        // A time the cue does not have reads as 0, both for the cell text and as the value the
        // wheel starts from.
        auto timing = [&timings] (const String& name) { return timings.count (name) != 0 ? timings.at (name) : 0.0f; };
        cellTexts[5].add (formatFadeInTime (timing ("FadeInTime")));
        cellTexts[6].add (formatHoldTime (timing ("HoldTime")));
        cellTexts[7].add (formatFadeOutTime (timing ("FadeOutTime")));
        for (int column = 9; column <= columnCount; ++column)
        {
            const float value = timing (categoryColumnName (column));
            const int part = (column - 9) % 3;
            cellTexts[(size_t) column - 1].add (part == 0 ? formatFadeInTime (value)
                                                : part == 1 ? formatHoldTime (value)
                                                            : formatFadeOutTime (value));
        }
        cueIds.push_back (cue.id);
        fadeInTimes.push_back (timing ("FadeInTime"));
        fadeOutTimes.push_back (timing ("FadeOutTime"));
        holdTimes.push_back (timing ("HoldTime"));
        fadeInDirty.push_back (false);
        fadeOutDirty.push_back (false);
        holdDirty.push_back (false);

        // Only the parts that were turned are put back over the values just read, each with its
        // flag, so writeWheelEdits still stores them. The text uses the same two decimals as
        // tableWheelMoved, so the cell does not change its look during a turn.
        auto kept = unwritten.find (cue.id);
        if (kept != unwritten.end())
        {
            const size_t row = cueIds.size() - 1;
            auto& [in, hold, out] = kept->second;
            if (in) { fadeInTimes[row] = *in; fadeInDirty[row] = true; cellTexts[5].set ((int) row, String::formatted ("%.2f", *in)); }
            if (hold) { holdTimes[row] = *hold; holdDirty[row] = true; cellTexts[6].set ((int) row, String::formatted ("%.2f", *hold)); }
            if (out) { fadeOutTimes[row] = *out; fadeOutDirty[row] = true; cellTexts[7].set ((int) row, String::formatted ("%.2f", *out)); }
        }
    }

    audioEventIds.clear();
    for (auto& event : workingCopy.getAudioEvents())
        audioEventIds.push_back (event.getId());

    table->updateContent();
    table->repaint();
    resized();

    if (layer != nullptr)
    {
        if (kind == LayerReload::timings)
            workingCopy.refreshLayerTimings (*layer);
        else if (kind == LayerReload::edited)
            workingCopy.refreshLayerLook (*layer, 0);
        else
            workingCopy.loadIntoLayer (*layer);
    }
    if (timeline != nullptr)
    {
        // The selection is handed over again after the attach. While no cell has been clicked,
        // selectedColumn is -1 and the category passed is 0.
        timeline->attachCuelist (workingCopyId, layer);
        timeline->setSelectedCues (selectedRows(), columnCategory (selectedColumn));
    }
}

// One cell with text is enough to show a column. It goes by the cached texts, so it is right only
// after a reload; a list without cues hides all the category columns. Columns 1 to 8 are not
// touched.
void CuelistComponent::showUsedColumns()
{
    auto& header = table->getHeader();
    for (int column = 9; column <= columnCount; ++column)
    {
        bool used = false;
        for (auto& text : cellTexts[(size_t) column - 1])
            used = used || text.isNotEmpty();
        header.setColumnVisible (column, used);
    }
}

//==============================================================================
void CuelistComponent::paintRowBackground (Graphics& g, int, int, int, bool selected)
{
    if (selected)
        g.fillAll (GuiPalette::textColour);
}

void CuelistComponent::paintCell (Graphics& g, int row, int column, int width, int height, bool)
{
    // The column is tested before it is used as an index into cellTexts, so the order of these
    // conditions matters. The row is tested against the texts, which can be shorter than the row
    // count while a reload is rebuilding them.
    if (width > 10000 || height > 10000 || column < 1 || column > columnCount || row < 0
        || row >= cellTexts[(size_t) column - 1].size())
        return;

    // With several rows selected, the cell of the clicked column stands out in each of them. For
    // columns 6 to 8 these are the cells the wheel changes.
    const bool selected = table->isRowSelected (row);
    const bool selectedCell = selected && column == selectedColumn;
    if (selectedCell)
        g.fillAll (GuiPalette::contrastTextColour);
    g.setColour (selected ? GuiPalette::darkestColour : GuiPalette::darkerColour);
    g.drawRect (0, 0, width, height, 1);

    g.setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::bold));
    g.setColour (selected && ! selectedCell ? GuiPalette::contrastTextColour : GuiPalette::textColour);
    g.drawText (cellTexts[(size_t) column - 1][row], 2, 0, width - 4, height, Justification::centredLeft, true);

    g.setColour (GuiPalette::textColour);
    // The mark is drawn cell by cell and so runs across the visible columns. With 5 rows, index 2
    // draws along the top of row 2, and index 5 along the bottom of row 4, as there is no row 5.
    // At -1 neither test holds and nothing is drawn.
    if (dropInsertionIndex == row)
        g.fillRect (0, 0, width, 6);
    else if (dropInsertionIndex > row && row == rowCount - 1)
        g.fillRect (0, height - 6, width, 6);
}

//==============================================================================
void CuelistComponent::cellClicked (int row, int column, const MouseEvent&)
{
    clickCell (row, column);
}

void CuelistComponent::clickCell (int row, int column)
{
    audioEventSelected = false;
    timeline->clearAudioEventSelection();
    timeline->repaint();
    // Does the timer's work now and not at its next tick, so that turned times are dealt with
    // before the layer jumps and the selection moves on.
    if (wheelEditsPending)
        timerCallback();
    timeline->setSelectedCues (selectedRows(), columnCategory (column));

    // Only a single selected row moves the layer; a click that leaves several rows selected keeps
    // the cue it is on. The jump is made under the engine layer lock. jmax matters because a row
    // of -1 would become a huge number as unsigned.
    if (selectedRows().size() == 1 && layer != nullptr)
    {
        const ScopedRankedLock sl (getEngineLayerLock());
        layer->jumpToCue ((unsigned) jmax (0, row), playImmediate);
    }
    deleteButton->setEnabled (true);
    editCueButton->setEnabled (true);

    // A second click on the same cell stops here, after the jump and the buttons. The cue id is
    // compared and not the row, since after a reload the same row can hold another cue.
    if (row < 0 || row >= rowCount || (column == selectedColumn && cueIds[(size_t) row] == selectedCueId))
        return;
    selectedCueId = cueIds[(size_t) row];
    selectCueInLibraryWindow (CueModel (selectedCueId).getIntColumn ("LookID"));
    selectedRow = row;
    selectedColumn = column;
    table->repaint();
}

std::vector<int> CuelistComponent::selectedCueIds() const
{
    std::vector<int> ids;
    auto rows = selectedRows();
    // The table's selection can name rows that the caches no longer have, so rows outside them are
    // left out. The result may be empty, and the loops over it then write nothing.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i] >= 0 && rows[i] < (int) cueIds.size())
            ids.push_back (cueIds[(size_t) rows[i]]);
    return ids;
}

void CuelistComponent::cellDoubleClicked (int row, int column, const MouseEvent&)
{
    doubleClickCell (row, column);
}

// The clicked row only supplies the text the dialog starts with; the edit goes to every selected
// cue. Columns 1 to 8 are handled in the switch, and 9 to 32 leave it for the category times at
// the end.
void CuelistComponent::doubleClickCell (int row, int column)
{
    if (row < 0 || row >= rowCount || column < 1 || column > columnCount)
        return;
    // A copy and not a reference: a reload during the edit clears the caches the text comes from.
    const String current = cellTexts[(size_t) column - 1][row];
    auto& dialogs = getDialogService();

    switch (column)
    {
        case 1:
        {
            std::vector<Field> fields { { Field::Kind::text, "Cue number", {}, current, {} } };
            if (dialogs.askForm (TRANS ("Cue No"), TRANS ("Enter a cue number:"), fields, okCancel()) == 1)
                renumber (fields[0].value);
            return;
        }
        case 2:
        {
            // The names as shown; the choice is found by its place in the list.
            StringArray names;
            std::vector<LookModel> looks = LookModel::getCueLooks();
            for (auto& look : looks)
                names.add (shownOutsideText (look.getStringColumn ("Name")));
            std::vector<Field> fields { { Field::Kind::combo, "Cues", {}, names[0], names } };
            if (dialogs.askForm (TRANS ("Cue"), TRANS ("Choose a cue:"), fields, okCancel()) != 1)
                return;
            // names and looks are filled side by side, so the place in one is the place in the
            // other. When the list has no looks, indexOf gives -1 and nothing is written.
            const int chosen = names.indexOf (fields[0].value);
            if (chosen < 0)
                return;
            {
                // The inner block ends the transaction before the reload, so the table is rebuilt
                // from the outcome, whether stored or rolled back.
                ScopedTransaction transaction (TRANS ("The chosen cue was not stored"));
                for (int cueId : selectedCueIds())
                    CueModel (cueId).setIntColumn ("LookID", looks[(size_t) chosen].getId(), 1);
            }
            reload (false);
            return;
        }
        case 3:
        {
            // The whole stored text: the cell may show it cut.
            auto description = cues[(size_t) row].getStringColumn ("Name");
            // A text the show refused (a full disk) is asked again as it was typed.
            if (! askUntilStored (
                    TRANS ("The cue description was not stored"),
                    [&] {
                        std::vector<Field> fields { { Field::Kind::text, "Cue description", {}, description, {} } };
                        if (dialogs.askForm (TRANS ("Description"), TRANS ("Enter a description:"), fields, okCancel()) != 1)
                            return false;
                        description = fields[0].value;
                        return true;
                    },
                    [&] {
                        // Several cues get the text with a running number in row order: "Verse" on
                        // three cues gives "Verse 1", "Verse 2" and "Verse 3", while a single cue
                        // gets just "Verse". The ids are taken anew at each attempt.
                        const auto ids = selectedCueIds();
                        for (size_t i = 0; i < ids.size(); ++i)
                            CueModel (ids[i]).setStringColumn (
                                "Name", ids.size() > 1 ? description + " " + String (i + 1) : description, 1);
                    }))
                return;
            reload (false);
            return;
        }
        case 4:
            editTriggersOfSelectedCues();
            return;
        case 5:
        {
            // The place in this list is the value stored in FinishAction: 0 runs the next cue, 1
            // stops the cue list. The entries cannot be reordered without changing what stored
            // cues mean. A text that is not found (-1) is stored as 0.
            const StringArray actions { TRANS ("Run next cue"), TRANS ("Stop cuelist") };
            std::vector<Field> fields { { Field::Kind::combo, "Finish Action", {}, actions[0], actions } };
            if (dialogs.askForm (TRANS ("Action when done"), TRANS ("Action to perform when this cue has played:"),
                                 fields, okCancel()) != 1)
                return;
            {
                ScopedTransaction transaction (TRANS ("The action when done was not stored"));
                for (int cueId : selectedCueIds())
                    CueModel (cueId).setIntColumn ("FinishAction", jmax (0, actions.indexOf (fields[0].value)), 1);
            }
            reload (false);
            return;
        }
        case 6: return editTimeColumn (column, current, "In", "Enter a fade in time:", "Fade in");
        case 7: return editTimeColumn (column, current, "Hold", "Enter a hold time:", "Hold");
        case 8: return editTimeColumn (column, current, "Out", "Enter a fade out time:", "Fade out");
        default: break;
    }
    static const char* const titles[3] = { "In", "Hold", "Out" };
    static const char* const messages[3] = { "Enter a fade in time (or clear the field to leave undefined):",
                                             "Enter a hold time (or clear the field to leave undefined):",
                                             "Enter a fade out time (or clear the field to leave undefined):" };
    static const char* const labels[3] = { "Fade in", "Hold", "Fade out" };
    const int part = (column - 9) % 3;
    editTimeColumn (column, current, titles[part], messages[part], labels[part]);
}

// Serves both the overall times (6 to 8) and the category times (9 to 32), for all selected cues.
// They differ on text that is no number: an overall time refuses it, a category time is cleared by
// it. Unlike the look, description and finish action edits, it does not call reload itself.
void CuelistComponent::editTimeColumn (int column, const String& current, const String& title, const String& message,
                                       const String& fieldName)
{
    auto buttons = okCancel();
    if (column == 8) // "No fade out" sits between "OK" and "Cancel"
        buttons.insert (buttons.begin() + 1, { TRANS ("No fade out"), 2, FormButton::Key::none });
    std::vector<Field> fields { { Field::Kind::text, fieldName, {}, current, {} } };
    const int result = getDialogService().askForm (TRANS (title), TRANS (message), fields, buttons);
    if (result == 0)
        return;

    const auto ids = selectedCueIds();
    if (column <= 8)
    {
        static const char* const columns[3] = { "FadeInTime", "HoldTime", "FadeOutTime" };
        const auto& errors = timeErrors;
        // Starts as noFade and keeps that value when "No fade out" was chosen (result 2), because
        // the check below then skips the parsing. Only "OK" reads the typed text.
        float value = CueModel::noFade;
        if (result == 1
            && (! parseLeadingFloat (fields[0].value.toRawUTF8(), value) || ! CueModel::isValidTime (value)))
            return showError (errors[column - 6]);
        // A set time is a timing change (kind 0); the overall Out's "OK" is announced as any other edit.
        const int kind = column == 8 && result == 1 ? 1 : 0;
        ScopedTransaction transaction (TRANS (timesNotStored));
        for (int cueId : ids)
            CueModel (cueId).setFloatColumn (columns[column - 6], value, kind);
        return;
    }

    // Only "OK" gets here, as the extra button exists for column 8 alone.
    const String name = categoryColumnName (column);
    float value = 0;
    const bool valid = parseLeadingFloat (fields[0].value.toRawUTF8(), value);
    // No number clears the time; a number no cue can take is refused.
    if (valid && ! CueModel::isValidTime (value))
        return showError (timeErrors[(column - 9) % 3]);
    ScopedTransaction transaction (TRANS (timesNotStored));
    for (int cueId : ids)
    {
        // A cleared time is stored as null and not as 0, so "undefined" stays different from a
        // time of zero. The two writes are also announced differently: a set time as kind 0, a
        // cleared one as kind 1.
        if (valid)
            CueModel (cueId).setFloatColumn (name, value, 0);
        else
            CueModel (cueId).setColumnNull (name, 1);
    }
}

// Gives one typed number to the selected cues, in row order. A number can be held once, so with
// three cues selected and a free number the first cue takes it and the other two are refused,
// which brings up two boxes at the end.
void CuelistComponent::renumber (const String& text)
{
    int major = 0, minor = 0;
    if (! CueModel::parseNumberText (text, major, minor))
        return showError ("Cue number not recognised - try again.");

    // The row order changes with each new number: the cues are taken before the first one.
    CuelistModel workingCopy (workingCopyId);
    int refused = 0;
    {
        // Every number or none; the refusals wait until the transaction is over.
        ScopedTransaction transaction (TRANS ("The cue number was not stored"));
        for (int cueId : selectedCueIds())
        {
            if (workingCopy.hasCueNumber (major, minor))
            {
                ++refused;
                continue;
            }
            CueModel cue (cueId);
            cue.setIntColumn ("NumberMajor", major, 1);
            cue.setIntColumn ("NumberMinor", minor, 1);
        }
        // When the commit fails, no cue was renumbered, so messages about single refused cues
        // would mislead and are dropped.
        if (! transaction.commit())
            refused = 0;
    }
    reload (false);
    for (int i = 0; i < refused; ++i)
        showError ("Cue number already in use - please try again.");
}

//==============================================================================
void CuelistComponent::tableWheelMoved (float deltaY)
{
    // Changes the cached time and its text only. A deltaY of 0.5 adds 0.05 seconds, so 2.00
    // becomes 2.05; a time of 0.02 turned by -0.5 would be -0.03 and is held at 0. The dirty flag
    // marks exactly which time of which row has to be written.
    if (selectedColumn >= 6 && selectedColumn <= 8)
    {
        auto rows = selectedRows();
        auto& times = selectedColumn == 6 ? fadeInTimes : selectedColumn == 7 ? holdTimes : fadeOutTimes;
        auto& dirty = selectedColumn == 6 ? fadeInDirty : selectedColumn == 7 ? holdDirty : fadeOutDirty;
        for (int i = 0; i < rows.size(); ++i)
        {
            const int row = rows[i];
            if (row < 0 || row >= (int) times.size())
                continue;
            float& t = times[(size_t) row];
            t += deltaY / 10.0f;
            if (t < 0)
                t = 0;
            cellTexts[(size_t) selectedColumn - 1].set (row, String::formatted ("%.2f", t));
            dirty[(size_t) row] = true;
        }
    }
    table->repaint();
    // Set for other columns too; no row is marked there, so the write that follows finds nothing
    // to store.
    wheelEditsPending = true;
}

// Works in two passes: first all turned times are copied out of the caches, then they are written.
// A write is announced and can lead to a reload, which rebuilds the very lists the first pass
// reads.
void CuelistComponent::writeWheelEdits()
{
    wheelEditsPending = false;
    // Every turned row is written, also one deselected since the turn.
    std::vector<std::pair<int, std::array<std::optional<float>, 3>>> edits;
    for (size_t row = 0; row < cueIds.size(); ++row)
    {
        std::array<std::optional<float>, 3> e;
        if (fadeInDirty[row]) e[0] = fadeInTimes[row];
        if (holdDirty[row]) e[1] = holdTimes[row];
        if (fadeOutDirty[row]) e[2] = fadeOutTimes[row];
        // The flags go before the first write. If they were still set when a refused write reloads
        // the table, reload would take the refused times for unwritten edits and put them back
        // over the stored ones.
        fadeInDirty[row] = holdDirty[row] = fadeOutDirty[row] = false;
        edits.push_back ({ cueIds[row], e });
    }
    // A refused write rolls back; the change it announces reloads the stored times into the table.
    ScopedTransaction transaction (TRANS (timesNotStored));
    static const char* const columns[3] = { "FadeInTime", "HoldTime", "FadeOutTime" };
    for (auto& [cueId, e] : edits)
        for (int i = 0; i < 3; ++i)
            if (e[(size_t) i])
                CueModel (cueId).setFloatColumn (columns[i], *e[(size_t) i], 0);
}

//==============================================================================
void CuelistComponent::showColumnMenu()
{
    PopupMenu menu;
    menu.addItem (1, TRANS ("Show All"));
    menu.addItem (2, TRANS ("Show Used"));
    menu.addItem (3, TRANS ("Hide All"));
    menu.addSeparator();
    // Item d belongs to the category whose In column is 3 * d - 3: item 4 is column 9, item 11 is
    // column 30. The tick shows the state of that In column for all three.
    for (int d = 4; d <= 11; ++d)
        menu.addItem (d, TRANS (categoryMenuNames[d - 4]), true, table->getHeader().isColumnVisible (3 * d - 3));
    // The menu answers later, when the editor may already be closed; the SafePointer is then null
    // and the choice is dropped. A menu dismissed without a choice gives 0, which
    // applyColumnMenuChoice ignores.
    SafePointer<CuelistComponent> self (this);
    menu.showMenuAsync (PopupMenu::Options().withTargetComponent (advancedTimingsButton),
                        [self] (int item)
                        {
                            if (self != nullptr)
                                self->applyColumnMenuChoice (item);
                        });
}

void CuelistComponent::applyColumnMenuChoice (int item)
{
    auto& header = table->getHeader();
    if (item == 1 || item == 3)
        for (int column = 9; column <= columnCount; ++column)
            header.setColumnVisible (column, item == 1);
    else if (item == 2)
        showUsedColumns();
    else if (item >= 4 && item <= 11)
    {
        // The In column decides for the whole category, so columns shown singly through the header
        // come back into step. Item 6 switches columns 15 to 17, the Gobo times.
        const bool show = ! header.isColumnVisible (3 * item - 3);
        for (int column = 3 * item - 3; column <= 3 * item - 1; ++column)
            header.setColumnVisible (column, show);
    }
}

//==============================================================================
bool CuelistComponent::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == "Cue";
}

void CuelistComponent::itemDragMove (const SourceDetails& details)
{
    if (details.description.toString() != "Cue")
        return;
    // The drag position is relative to this component and has to be converted to the table's
    // coordinates before the table can name the row.
    const auto at = table->getLocalPoint (this, details.localPosition);
    dropInsertionIndex = table->getInsertionIndexForPosition (at.x, at.y);
    table->repaint();
}

void CuelistComponent::itemDragExit (const SourceDetails&)
{
    dropInsertionIndex = -1;
    table->repaint();
}

void CuelistComponent::itemDropped (const SourceDetails& details)
{
    // Uses the index from the last drag move, so it is reset only afterwards. The drag itself
    // carries just the word "Cue"; which cues were dragged is asked separately.
    if (details.description.toString() == "Cue")
        insertCues (draggedLibraryCueIds(), dropInsertionIndex);
    dropInsertionIndex = -1;
    table->repaint();
}

// Creates one cue per look and then moves it into place. A cue that finds no free number at its
// place goes to the end and is counted for a warning.
void CuelistComponent::insertCues (const std::vector<int>& lookIds, int index)
{
    CuelistModel workingCopy (workingCopyId);
    int placed = 0, atTheEnd = 0;
    {
        // Every cue or none; the boxes wait until the transaction is over.
        ScopedTransaction transaction (TRANS ("The cues were not added to the cuelist"));
        for (int lookId : lookIds)
        {
            // An id of -1 is skipped without counting as placed, so it leaves no gap between the
            // others.
            if (lookId == -1)
                continue;
            CueModel cue;
            cue.create (workingCopyId, lookId);
            // An id of 0 means the cue could not be created, so no further looks are tried.
            if (cue.getId() == 0)
                break;
            // The count of cues already placed is added so that they keep their order: two looks
            // dropped at index 3 go to 3 and 4.
            if (! workingCopy.placeCueAt (cue.getId(), (unsigned) jmax (0, index + placed)))
            {
                workingCopy.placeCueAt (cue.getId(), CueModel::unplacedNumber);
                ++atTheEnd;
            }
            ++placed;
        }
        if (! transaction.commit())
        {
            // No cue was added, so the warnings about cues moved to the end must not appear.
            atTheEnd = 0;
            reload (false); // the rows the table took from the rolled-back inserts go
        }
    }
    for (int i = 0; i < atTheEnd; ++i)
        getDialogService().showMessage (DialogService::Icon::none, TRANS ("Warning"),
                                        TRANS ("No room to insert cue at requested position - added to end of "
                                               "cuelist instead. Please renumber your cues!"));
    table->updateContent();
}

bool CuelistComponent::addCueAtEnd (int lookId)
{
    ScopedTransaction transaction (TRANS ("The cue was not added to the cuelist"));
    CueModel cue;
    cue.create (workingCopyId, lookId);
    if (cue.getId() != 0)
        CuelistModel (workingCopyId).placeCueAt (cue.getId(), CueModel::unplacedNumber);
    // The commit stands first so that it runs even when the cue has no id. Both must hold, as a
    // commit can succeed without a cue having been created.
    if (transaction.commit() && cue.getId() != 0)
        return true;
    reload (false); // the row the table took from a rolled-back insert goes
    return false;
}

void CuelistComponent::editTriggersOfSelectedCues()
{
    std::vector<CueModel> items;
    for (int cueId : selectedCueIds())
        items.emplace_back (cueId);
    // The pointers are taken in a second loop, once items is complete: adding to the vector can
    // move its elements and would leave earlier pointers dangling. They are valid only until this
    // method returns.
    std::vector<DbModel*> pointers;
    for (auto& item : items)
        pointers.push_back (&item);
    runTriggerEditor (pointers, false, this);
}
