/*
 * Shows the programmer's working look as a table, palette references first and tweaks after them,
 * and turns buttons, clicks and drags into changes of that look. fillRows reads the look into
 * parallel vectors, which painting, selecting, dragging and deleting index by row number;
 * paletteRowCount is the border between the two kinds. Moving, adding or deleting rows writes to
 * the database in a transaction, after which the table is filled again and the programmer renders
 * the look. Selecting a tweak goes the other way: its group becomes the device selection, and its
 * values and effect fill the programmer's editors.
 */
#include "editors/RecorderComponent.h"
#include "app/GuiPalette.h"
#include "app/HtmlHelpWindow.h"
#include "app/PopupMenuChooser.h"
#include "core/DialogService.h"
#include "core/OutsideText.h"
#include "database/AskUntilStored.h"
#include "database/HalvixDatabase.h"
#include "database/LookModel.h"
#include "editors/AttributePanel.h"
#include "editors/DeviceSelection.h"
#include "editors/DevicesWindow.h"
#include "editors/FxStrip.h"
#include "editors/LeftTabbedArea.h"
#include "editors/LibraryWindow.h"
#include "editors/ProgrammerPanel.h"
#include "editors/ProgrammerWindow.h"
#include "engine/DmxEngineLayer.h"
#include "engine/scripting/PythonEngine.h"

namespace
{
// These English texts are also the command keys: they are stored untranslated beside each button
// and compared in getButton and buttonClicked, so a text changed here must be changed there too.
const char* const leftButtons[] = { "reset...", "delete", "add effect" };
const char* const rightButtons[] = { "blind mode", "save", "save as cue...", "save as palette...", "?" };
} // namespace

RecorderComponent::RecorderComponent (ProgrammerPanel* owner)
    : ColouredBox (&GuiPalette::baseColour), programmer (owner)
{
    setName ("ColouredBox");

    table = new HalvixTableListBox ("recorder", this);
    addAndMakeVisible (table);
    // With true the listener also hears the table's nested children, so a press on a row component
    // reaches mouseDown here.
    table->addMouseListener (this, true);
    auto& header = table->getHeader();
    // The column ids 1 and 2 are what paintCell receives and tests, not positions in the header.
    header.addColumn (TRANS ("Selection"), 1, 100, 50, -1);
    header.addColumn (TRANS ("Action"), 2, 200, 50, -1);
    header.setStretchToFitActive (true);

    toolbar = new NewHalvixToolbar();
    addAndMakeVisible (toolbar);
    for (auto* text : leftButtons)
        commandButtons.emplace_back (toolbar->addButton (TRANS (text), this, false), text);
    for (auto* text : rightButtons)
    {
        auto* button = toolbar->addButton (TRANS (text), this, true);
        commandButtons.emplace_back (button, text);
        // The prefix matches "save", "save as cue..." and "save as palette...", so all three turn
        // red.
        if (String (text).startsWith ("save"))
            button->setColour (TextButton::buttonColourId, Colours::red.withAlpha (0.75f));
    }
    // The button flips its own state before the click is reported, so buttonClicked reads the new
    // state and passes it straight on.
    getButton ("blind mode").setClickingTogglesState (true);
    getButton ("save").setEnabled (false);
    if (programmer != nullptr)
        programmer->setSaveButton (&getButton ("save"));

    setVisible (true);
    HalvixDatabase::getInstance()->addObserver (this);
}

void RecorderComponent::dbChanged (const char* changedTable, int id, int)
{
    // Made a String so that the comparisons below look at the text and not at the pointer.
    const String changed (changedTable);
    if (programmer != nullptr && id != -1 && id == programmer->getEditedLookId() && changed == "Looks")
        programmer->updateTitle();
    // A palette or group the rows name, renamed elsewhere (the library window).
    if ((changed == "Looks" && namedLookIds.count (id) != 0) || (changed == "Groups" && namedGroupIds.count (id) != 0))
    {
        // With textsOnly the row ids must be unchanged, so a repaint is enough and the selection
        // stays as it is.
        fillRows (true);
        table->repaint();
    }
}

RecorderComponent::~RecorderComponent()
{
    // The programmer is already being torn down here (it deletes its children last):
    // it is not called, and its pointer to the save button is a safe pointer.
    HalvixDatabase::getInstance()->removeObserver (this);
    // The children go while this, their table's model and listener, is still whole.
    table->setModel (nullptr);
    deleteAllChildren();
}

// The label must match exactly. As a reference has to be returned, an unknown command asserts in
// debug builds and then yields the first button, "reset...".
Button& RecorderComponent::getButton (const String& command) const
{
    for (auto& [button, label] : commandButtons)
        if (label == command)
            return *button;
    jassertfalse;
    return *commandButtons.front().first;
}

// The reverse of getButton. An unknown button gives an empty string, which matches no branch in
// buttonClicked.
String RecorderComponent::commandOf (const Button* button) const
{
    for (auto& [candidate, label] : commandButtons)
        if (candidate == button)
            return label;
    return {};
}

void RecorderComponent::resized()
{
    const int barHeight = toolbar->getHeight();
    toolbar->setBounds (0, 0, getWidth(), barHeight);
    // The toolbar keeps its own height and the table takes the rest. In a component 20 high with a
    // bar of 30, jmax gives the table 0 instead of -10.
    table->setBounds (0, barHeight, getWidth(), jmax (0, getHeight() - barHeight));
}

//==============================================================================
void RecorderComponent::showLook (int lookId)
{
    shownLookId = lookId;
    // With -1 refreshTable picks the last row, and loads it into the editors if it is a tweak.
    selectedRow = -1;
    refreshTable (true);
}

// Reads the look in one pass, palette references before tweaks. With 2 references and 3 tweaks,
// paletteRowCount becomes 2 and rowCount 5, and rows 2 to 4 are the tweaks. The other methods rely
// on that order.
void RecorderComponent::fillRows (bool textsOnly)
{
    // Everything is collected in locals and moved to the members at the end, so the early return
    // for changed rows leaves the displayed table whole.
    std::vector<String> selections, actions;
    std::vector<int> ids;
    std::set<int> lookIds, groupIds;

    // Names come from the show file: a long one is shown cut, which the table draws at once.
    const LookModel look (shownLookId);
    const auto refs = look.getPaletteRefs();
    for (auto& ref : refs)
    {
        // A reference with group id 0 gets no group name, and its row then says that the entire
        // palette applies.
        const GroupModel group (ref.getIntColumn ("GroupID"));
        const auto groupName = group.getId() != 0 ? shownOutsideText (group.getDisplayName()) : String();
        const int paletteId = ref.getIntColumn ("PaletteLookID");
        selections.push_back (TRANS ("Palette") + " '" + shownOutsideText (LookModel (paletteId).getStringColumn ("Name")) + "'");
        actions.push_back (groupName.isNotEmpty() ? TRANS ("Only apply to devices '") + groupName + "'"
                                                  : TRANS ("Apply entire palette"));
        // The id of the reference, not of the palette: moving and deleting act on the reference,
        // and one palette may be referenced more than once.
        ids.push_back (ref.getId());
        lookIds.insert (paletteId);
        groupIds.insert (group.getId());
    }

    const auto tweaks = look.getTweaks();
    for (auto& tweak : tweaks)
    {
        const auto group = tweak.getGroup();
        selections.push_back (shownOutsideText (group.getDisplayName()));
        actions.push_back (shownOutsideText (tweak.getSummaryText()));
        ids.push_back (tweak.getId());
        groupIds.insert (group.getId());
    }

    // Rows that came or went meanwhile wait for the programmer's own refresh.
    if (textsOnly && ids != rowIds)
        return;
    selectionTexts = std::move (selections);
    actionTexts = std::move (actions);
    rowIds = std::move (ids);
    namedLookIds = std::move (lookIds);
    namedGroupIds = std::move (groupIds);
    paletteRowCount = (int) refs.size();
    rowCount = (int) rowIds.size();
}

// Fills the rows again and keeps selectedRow while it is still in range. Otherwise the last row
// takes over: with row 2 selected and only 2 rows left, it becomes 1. A tweak there is also
// highlighted, and loaded into the editors if selectNow is set. An empty table ends with -1 and
// nothing selected.
void RecorderComponent::refreshTable (bool selectNow)
{
    fillRows (false);
    table->updateContent();
    table->repaint();
    table->resized();

    if (selectedRow == -1 || selectedRow >= rowCount)
    {
        selectedRow = rowCount - 1;
        if (selectedRow >= paletteRowCount)
        {
            table->selectRow (selectedRow, false, true);
            if (selectNow)
                selectRow (selectedRow);
        }
    }
}

void RecorderComponent::selectRow (int row)
{
    // Stored before the checks, so it can hold a row that is out of range; deleteSelectedRow tests
    // the range for itself.
    selectedRow = row;
    if (programmer == nullptr || row < 0 || row >= rowCount)
        return;

    auto& fxStrip = programmer->getLeftTabbedArea().getFxStrip();
    if (row < paletteRowCount)
    {
        // A palette reference has no values of its own to edit here, so the strip and the editors
        // are emptied. The device selection is left alone.
        fxStrip.clear();
        programmer->getAttributePanel().clearEditors();
        table->repaint();
        return;
    }

    const TweakModel tweak (rowIds[(size_t) row]);
    const auto group = tweak.getGroup();
    if (auto* devices = getDevicesWindow())
    {
        devices->setSelectedDeviceNumbers (group.getDeviceNumbers(), false, true);
        // Only a library group is remembered as the current one. For other groups -1 is stored,
        // which makes addLibraryPalettes build a new filter group from the selected devices.
        devices->currentGroupId = group.isLibraryGroup() == 1 ? group.getId() : -1;
        programmer->rebuildAttributeEditors();
    }
    programmer->getAttributePanel().refreshEditors();

    auto* python = PythonEngine::getInstance();
    if (tweak.hasEffect())
    {
        // Python is handed the programmer's layer here; ProgrammerWindow::deleteLayer makes it
        // forget that layer before deleting it.
        python->queryScriptParams (tweak.getId(), tweak.getEffect().getStringColumn ("PythonFilename"), group.getId(),
                                   programmer->getLayer());
        programmer->showEffectParameters (tweak.getId());
    }
    else
    {
        // Without an effect the first tab is shown, and the script and strip are cleared so that
        // nothing of the previously selected row's effect remains.
        programmer->getLeftTabbedArea().setCurrentTabIndex (0);
        python->clearScript();
        fxStrip.clear();
    }
    table->repaint();
}

void RecorderComponent::showTweak (int tweakId)
{
    // Refreshed without loading a row, because the loop below loads the wanted one and the editors
    // would otherwise be filled twice.
    refreshTable (false);
    // The search starts at the first tweak, since a palette reference may carry the same number as
    // its id.
    for (int row = paletteRowCount; row < rowCount; ++row)
    {
        if (rowIds[(size_t) row] == tweakId)
        {
            table->selectRow (row, false, true);
            selectRow (row);
            return;
        }
    }
    // A negative id asks for no selection at all. An id of 0 or more that is not found leaves the
    // selection as refreshTable left it.
    if (tweakId < 0)
    {
        table->deselectAllRows();
        selectedRow = -1;
    }
}

//==============================================================================
void RecorderComponent::paintRowBackground (Graphics& g, int row, int, int, bool selected)
{
    g.fillAll (row < paletteRowCount ? GuiPalette::highlightColour : GuiPalette::darkerColour);
    // An alpha of 0x99 is 153 of 255, or 60 percent, so the colour that tells palettes from tweaks
    // still shows through the selection.
    if (selected)
        g.fillAll (GuiPalette::textColour.withAlpha ((uint8) 0x99));
}

void RecorderComponent::paintCell (Graphics& g, int row, int column, int width, int height, bool selected)
{
    // Checked against the vectors themselves, since the table may ask for a row they do not hold.
    // Both vectors have the same length, so one test serves both columns.
    if (width > 10000 || height > 10000 || (column != 1 && column != 2) || row < 0 || row >= (int) selectionTexts.size())
        return;
    const auto& text = column == 1 ? selectionTexts[(size_t) row] : actionTexts[(size_t) row];
    g.setColour (selected ? GuiPalette::contrastTextColour : GuiPalette::textColour);
    g.setFont (Font ("Arial", (float) GuiPalette::smallFontSize, Font::bold));
    // Starting at 2 with a width reduced by 4 leaves a margin of 2 pixels on either side; a text
    // that does not fit ends in an ellipsis.
    g.drawText (text, 2, 0, width - 4, height, Justification::centredLeft, true);
    g.setColour (GuiPalette::darkestColour);
    g.drawRect (Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 0.5f);

    if (dropInsertIndex < 0)
        return;
    // The mark is a bar 6 pixels high at the top of the row the drop goes before. A drop after the
    // last row has no such row: with 5 rows, index 5 is drawn at the bottom of row 4.
    g.setColour (GuiPalette::textColour);
    if (row == dropInsertIndex)
        g.fillRect (0, 0, width, 6);
    else if (dropInsertIndex >= rowCount && row == rowCount - 1)
        g.fillRect (0, height - 6, width, 6);
}

void RecorderComponent::cellClicked (int row, int, const MouseEvent&)
{
    selectRow (row);
}

void RecorderComponent::mouseDown (const MouseEvent& e)
{
    // Cleared first, so a press that hits no row cannot leave an earlier row to be dragged.
    pressedRow.reset();
    pressGesture.reset();
    if (e.eventComponent == this || ! e.mods.isLeftButtonDown())
        return;
    const auto at = e.getEventRelativeTo (table).getPosition();
    // A position above the viewport lies on the column header and counts as no row.
    const int row = at.y >= table->getViewport()->getY() ? table->getRowContainingPosition (at.x, at.y) : -1;
    if (row >= 0 && row < rowCount)
    {
        // The kind and the id are kept rather than the row number, because the table may be filled
        // again before the drop.
        pressedRow = PressedRow { row < paletteRowCount, rowIds[(size_t) row] };
        pressGesture.emplace ([this]
                              {
                                  pressedRow.reset();
                                  return false; // a drag already under way is the framework's, ended with it
                              });
    }
}

// Finds where the pressed row stands now, or -1 if it has gone. Ids are unique only within a kind,
// so just that part is searched: with 2 palettes and 3 tweaks, a pressed tweak is looked for in
// rows 2 to 4.
int RecorderComponent::rowOfPress() const
{
    if (! pressedRow)
        return -1;
    const int from = pressedRow->palette ? 0 : paletteRowCount;
    const int to = pressedRow->palette ? paletteRowCount : rowCount;
    for (int row = from; row < to; ++row)
        if (rowIds[(size_t) row] == pressedRow->id)
            return row;
    return -1;
}

// JUCE starts no drag when the description is empty. The description names the kind of the pressed
// row, not of the selected rows, so the selection passed in is not used.
var RecorderComponent::getDragSourceDescription (const SparseSet<int>&)
{
    // Only a left press on a row drags it.
    if (rowOfPress() < 0)
        return {};
    return pressedRow->palette ? "RecorderPalette" : "RecorderTweak";
}

//==============================================================================
bool RecorderComponent::isInterestedInDragSource (const SourceDetails& details)
{
    // "Palette" is a drag from the library; the other two are this table's own rows.
    const auto description = details.description.toString();
    return description == "Palette" || description == "RecorderTweak" || description == "RecorderPalette";
}

void RecorderComponent::itemDragMove (const SourceDetails& details)
{
    const auto description = details.description.toString();
    const auto at = table->getLocalPoint (this, details.localPosition);
    const int index = table->getInsertionIndexForPosition (at.x, at.y);
    // The index is held within the dragged row's own kind, so the mark shows where the row will
    // land. With 2 palettes and 3 tweaks, a tweak held over index 0 is marked at 2, and a palette
    // held over index 4 also at 2. A drag from the library sets no mark.
    if (description == "RecorderTweak")
        dropInsertIndex = jmax (index, paletteRowCount);
    else if (description == "RecorderPalette")
        dropInsertIndex = jmin (index, paletteRowCount);
    table->repaint();
}

void RecorderComponent::itemDragExit (const SourceDetails&)
{
    // -1 stands for no insertion place; paintCell and itemDropped both test for it.
    dropInsertIndex = -1;
    table->repaint();
}

void RecorderComponent::itemDropped (const SourceDetails& details)
{
    const auto description = details.description.toString();
    // Library palettes are added without regard to the drop position. For the table's own rows
    // rowOfPress is asked again at the drop, and moveRow ignores its -1 if the row has gone.
    if (description == "Palette")
        addLibraryPalettes();
    else if ((description == "RecorderTweak" || description == "RecorderPalette") && dropInsertIndex >= 0)
        moveRow (rowOfPress(), dropInsertIndex);
    dropInsertIndex = -1;
    table->repaint();
}

void RecorderComponent::moveRow (int row, int insertIndex)
{
    if (row < 0 || row >= rowCount || programmer == nullptr)
        return;
    const bool paletteRow = row < paletteRowCount;
    // A row stays among its own kind: palettes first, then tweaks.
    insertIndex = paletteRow ? jlimit (0, paletteRowCount, insertIndex) : jlimit (paletteRowCount, rowCount, insertIndex);

    // One transaction: every row's new place is written, or none.
    {
        const ScopedTransaction transaction;
        // Each kind counts its positions from 0, so a tweak's index loses the palettes before it:
        // with 2 palettes, index 4 is stored as position 2.
        if (paletteRow)
            CuesHavePalettesModel (rowIds[(size_t) row]).setSortPosition (insertIndex);
        else
            TweakModel (rowIds[(size_t) row]).setSortPosition (insertIndex - paletteRowCount);
    }

    selectedRow = insertIndex - (insertIndex >= row ? 1 : 0);
    table->selectRow (selectedRow, false, true);
    refreshTable (false);
    programmer->renderWorkingLook();
}

void RecorderComponent::addLibraryPalettes()
{
    if (programmer == nullptr)
        return;
    // Tested before anything is written, so a refused drop leaves neither a group nor a reference
    // behind.
    if (LookModel (shownLookId).isPalette())
    {
        getDialogService().showMessage (DialogService::Icon::none, TRANS ("Error"), TRANS ("You cannot add palettes to a palette!"));
        return;
    }
    // The palettes the press of the library's drag took.
    std::vector<int> paletteIds;
    for (int paletteId : getLibraryDraggedItemIds())
        if (paletteId != -1)
            paletteIds.push_back (paletteId);
    if (paletteIds.empty())
        return; // no library window, or nothing chosen in it

    // One transaction: a "Palette filter" group and the references, or nothing.
    {
        const ScopedTransaction transaction;
        // The group limits which devices the palettes apply to. A current library group is used as
        // it is; without one, selected devices are put into a new group shared by all the palettes
        // of this drop. With neither, or with no devices window, it stays 0 and the palettes apply
        // entirely.
        int groupId = 0;
        if (auto* devices = getDevicesWindow())
        {
            const auto selected = devices->getSelectedDeviceNumbers();
            if (devices->currentGroupId == -1 && ! selected.empty())
            {
                GroupModel filter;
                filter.create (false, "Palette filter", {}, selected, -1);
                groupId = filter.getId();
            }
            else if (devices->currentGroupId != -1)
            {
                groupId = devices->currentGroupId;
            }
        }
        LookModel look (shownLookId);
        for (int paletteId : paletteIds)
            look.addPaletteRef (paletteId, groupId, -1);
    }

    refreshTable (false);
    programmer->renderWorkingLook();
}

//==============================================================================
void RecorderComponent::buttonClicked (Button* button)
{
    // By the button, not its label: the labels stay in the language they were made in.
    const auto command = commandOf (button);
    if (command == "reset...")
        resetProgrammer();
    else if (command == "delete")
    {
        PopupMenu menu;
        menu.addItem (1, TRANS ("Selected row..."));
        menu.addItem (2, TRANS ("All rows..."));
        // Other events are handled while the menu is open, and one of them may delete this
        // component. The pointer then turns null, and no member may be touched after that.
        const SafePointer<RecorderComponent> alive (this);
        const int choice = choosePopupMenuItem (menu);
        if (alive == nullptr)
            return;
        if (choice == 1)
            deleteSelectedRow();
        else if (choice == 2)
            deleteAllRows();
    }
    else if (command == "add effect")
        addEffect();
    else if (command == "blind mode")
        setBlindMode (button->getToggleState());
    else if (command == "save")
    {
        if (programmer != nullptr)
            programmer->askToSaveChanges (true);
    }
    else if (command == "save as cue...")
        showSaveAsCueDialog();
    else if (command == "save as palette...")
        showSaveAsPaletteDialog();
    else if (command == "?")
        new HtmlHelpWindow (this, "ProgHelp.html", 600, 350, TRANS ("Help"));
}

void RecorderComponent::resetProgrammer()
{
    if (programmer == nullptr
        || ! getDialogService().askOkCancel (DialogService::Icon::none, TRANS ("Reset the programmer window?"),
                                             TRANS ("This will close the current cue/palette, and prepare the window for creating a new cue/palette"),
                                             TRANS ("Reset"), TRANS ("Cancel")))
        return;
    // The layer is replaced before the empty look is loaded, so loadLook already works with the
    // new layer and not with the one resetLayer deletes.
    if (getProgrammerWindow() != nullptr)
        resetProgrammerLayer();
    programmer->loadLook (-1);
    if (getDevicesWindow() != nullptr)
        programmer->rebuildAttributeEditors();
}

void RecorderComponent::deleteSelectedRow()
{
    if (selectedRow < 0 || selectedRow >= rowCount)
    {
        getDialogService().showMessage (DialogService::Icon::info, TRANS ("Info"), TRANS ("Select a row first"));
        return;
    }
    // One transaction: the row with its values, effect and private group, or nothing.
    {
        const ScopedTransaction transaction;
        // For a palette row the id passed on is that of the reference, which belongs to the shown
        // look, and not that of the palette.
        if (selectedRow < paletteRowCount)
            LookModel (shownLookId).deletePaletteRef (rowIds[(size_t) selectedRow]);
        else
            TweakModel (rowIds[(size_t) selectedRow]).deleteTweak();
    }
    afterRowsDeleted();
}

void RecorderComponent::deleteAllRows()
{
    if (! getDialogService().askOkCancel (DialogService::Icon::none, TRANS ("Clear programmer"),
                                          TRANS ("Do you want to clear all data in the recorder?"), TRANS ("Yes"), TRANS ("No")))
        return;
    {
        // Both deletions share one transaction, so the tweaks cannot go while the palette
        // references stay.
        const ScopedTransaction transaction;
        LookModel look (shownLookId);
        look.deleteAllTweaks();
        look.deletePaletteRefs();
    }
    afterRowsDeleted();
}

// The common end of both deletions. It clears the device selection, the editors and the effect
// strip, because they may still show a row that no longer exists, and stops the layer before the
// remaining rows are rendered.
void RecorderComponent::afterRowsDeleted()
{
    if (getDevicesWindow() != nullptr)
        clearDeviceSelection (true);
    if (programmer != nullptr)
    {
        programmer->getAttributePanel().clearEditors();
        programmer->getLeftTabbedArea().getFxStrip().clear();
        if (auto* layer = programmer->getLayer())
            layer->stop();
        programmer->renderWorkingLook();
    }
    // This comes last because it may load the new last tweak into the editors; the clearing above
    // would wipe that out again.
    refreshTable (true);
}

void RecorderComponent::addEffect()
{
    if (programmer == nullptr)
        return;
    PopupMenu menu;
    // The nested menus are owned here and must live until the choice is made. Item ids start at 1,
    // since JUCE returns 0 for a menu that was dismissed, and itemPaths leads from the chosen id
    // to its script.
    std::vector<std::unique_ptr<PopupMenu>> subMenus;
    std::map<int, String> itemPaths;
    int nextItemId = 1;
    buildEffectMenu (PythonEngine::getInstance()->getDataFolder(), menu, subMenus, nextItemId, itemPaths);
    const SafePointer<RecorderComponent> alive (this);
    const int choice = choosePopupMenuItem (menu);
    // The programmer is tested a second time, because it too may have gone while the menu was
    // open.
    if (alive != nullptr && programmer != nullptr)
        programmer->addEffectFromMenu (choice, itemPaths);
}

void RecorderComponent::setBlindMode (bool on)
{
    if (programmer == nullptr)
        return;
    // The layer gone blind gives its own channels back to their defaults; the rest of the
    // stage stays as it stands.
    programmer->setBlind (on);
}

//==============================================================================
bool RecorderComponent::saveAsNewLook (const String& name, const String& folder, bool isPalette, int number)
{
    if (programmer == nullptr)
        return false;
    // Declared outside the transaction's block, because its id is still needed for the
    // notification and for loading.
    LookModel look;
    juce::String failure;
    bool stored = false;
    {
        // The new row with its copy, or nothing: a failed copy leaves no empty look behind.
        ScopedTransaction transaction (isPalette ? TRANS ("The palette was not recorded") : TRANS ("The cue was not recorded"),
                                       &failure);
        look.create (name, folder, isPalette, number);
        // An id of 0 means that the row was not created, so there is nothing to copy into.
        if (look.getId() != 0)
            look.copyFrom (LookModel (programmer->getWorkingLookId()));
        // commit() stands first so that it is called even when no row was created; success needs
        // both.
        stored = transaction.commit() && look.getId() != 0;
    }
    // The block has ended here, so no transaction is open while the message waits for the user.
    if (! stored)
    {
        // Waited for: the box that asked for the name comes back only once it is dismissed.
        showHeldFailure (failure);
        return false;
    }
    // The transaction announced only its last change, a row of the copy: the windows
    // that list looks hear of the new one too.
    HalvixDatabase::getInstance()->notify ("Looks", look.getId(), 1);
    // The programmer moves on to the new look, so later edits belong to it and not to the look
    // loaded before.
    programmer->loadLook (look.getId());
    return true;
}

bool RecorderComponent::askNewLookDetails (bool isPalette)
{
    const String word (isPalette ? "Palette" : "Cue");
    const auto title = isPalette ? "Save programmer as a new palette..." : "Save programmer as a new cue...";
    const auto message = isPalette ? "Enter new palette details:" : "Enter new cue details:";
    String name, number, folder;
    // A look the show could not store (a full disk) is asked again with what was typed.
    for (;;)
    {
        std::vector<DialogService::Field> fields {
            { word + " name", TRANS ("Name"), name },
            { word + " number", TRANS ("Number (optional)"), number },
            { word + " folder", TRANS ("Library folder (optional)"), folder },
        };
        if (! getDialogService().askFields (TRANS (title), TRANS (message), fields))
            return false;
        // Copied out of the fields, which last for one round only, so that the next round can
        // offer them again.
        name = fields[0].value;
        number = fields[1].value;
        folder = fields[2].value;
        // An empty number is passed as -1, meaning that the user chose none.
        if (saveAsNewLook (name, folder, isPalette, number.isEmpty() ? -1 : leadingInt (number)))
            return true;
        // Without a programmer saveAsNewLook fails every time, and the loop would ask for ever.
        if (programmer == nullptr)
            return false;
    }
}

bool RecorderComponent::showSaveAsCueDialog()
{
    return askNewLookDetails (false);
}

bool RecorderComponent::showSaveAsPaletteDialog()
{
    // The same rule as in addLibraryPalettes, that a palette holds no palettes, seen from the
    // other side. It is checked on the working look before the user has typed any details.
    if (programmer != nullptr && LookModel (programmer->getWorkingLookId()).hasPalettes())
    {
        getDialogService().showMessage (DialogService::Icon::none, TRANS ("Error"),
                                        TRANS ("This cue contains palettes - it cannot be saved as a palette."));
        return false;
    }
    return askNewLookDetails (true);
}
