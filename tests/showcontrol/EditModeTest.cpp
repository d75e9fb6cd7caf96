// Edit mode of the button grid: selection by click and Shift-click, the long
// press that stops and reloads an element, moving buttons, and the changes of
// content that must not leave an element playing out of reach (clearing a
// button, dropping onto one); the keys that buttons and faders never share.
#include "ShowControlFixture.h"
#include "editors/LibraryWindow.h"
#include "showcontrol/ElementKeys.h"

namespace
{
// Position 0 holds look 1 (255 on channel 0), position 1 look 2 (128 on channel 1) and position 2
// cue list 1, whose look 3 puts 200 on channel 2. Each element drives a channel of its own, so one
// output level tells which element plays. The -1 stands in the reference that a row does not use.
const char* const buttonsSql =
    "INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid) VALUES"
    " (1, 1, -1, 0), (2, 2, -1, 1), (3, -1, 1, 2);";

struct EditMode : ShowControlFixture
{
    // Counts rows in the show file itself, so a test sees what was stored and not just what the
    // grid displays. The text is pasted in after WHERE and must be a complete SQL condition.
    int rowCount (const juce::String& where)
    {
        return scalarOf (folder.file ("ShowControl.lsf"), "SELECT count(*) FROM ShowControls WHERE " + where);
    }
};
} // namespace

TEST_F (EditMode, clicksSelectWithoutPlayingAndShiftAddsOrRemoves)
{
    open (buttonsSql);
    setEditMode (true);
    struct Step { int index; bool shift; std::vector<int> selected; };
    // A plain click replaces the selection and Shift changes one member: {0}, then {0, 1}, then
    // Shift on 0 leaves {1}. Plain 0 replaces that by {0}, and a second plain click on the only
    // selected button empties the selection.
    const Step steps[] = { { 0, false, { 0 } }, { 1, true, { 0, 1 } }, { 0, true, { 1 } },
                           { 0, false, { 0 } }, { 0, false, {} } };
    for (auto& s : steps)
    {
        // The standard click of edit mode: the toggle flips, then the grid hears of it.
        auto& b = button (s.index);
        b.setShiftDown (s.shift);
        // Sent without notification, so the grid hears of the click once, through the direct call
        // that follows.
        b.setToggleState (! b.getToggleState(), juce::dontSendNotification);
        grid().buttonClicked (&b);
        std::vector<int> selected;
        // The column can stand for the index here because both buttons lie in the first row.
        for (auto* chosen : showPrefsWindow->getSelectedButtons())
            selected.push_back (chosen->getGridColumn());
        EXPECT_EQ (selected, s.selected) << s.index << (s.shift ? " with Shift" : "");
        // Checked after the last step too: an empty selection must not close the properties
        // window, which would end edit mode.
        EXPECT_TRUE (showPrefsWindow->isVisible());
    }
    for (int i : { 0, 1 })
    {
        EXPECT_FALSE (button (i).getToggleState());
        EXPECT_TRUE (button (i).getLayer()->isStopped());
    }
}

TEST_F (EditMode, aLongPressStopsTheElementAndReloadsIt)
{
    open (buttonsSql);
    click (button (2));
    EXPECT_TRUE (outputReaches (2, 200));
    setEditMode (true);

    auto& b = button (2);
    mouse (b, false);
    // Read before the press, so the tick at this time plus 500 comes at most 500 ms after the
    // press, however slowly the test runs.
    const auto beforePress = juce::Time::getMillisecondCounter();
    mouse (b, true, {}, false); // held with no loop running: see click()
    grid().tickButtons (beforePress + 500);
    EXPECT_TRUE (b.getToggleState()) << "not yet a long press";
    // The clock is read again after the press, so adding longPressMs + 1 surely passes the
    // threshold.
    grid().tickButtons (juce::Time::getMillisecondCounter() + ShowControlButton::longPressMs + 1);
    EXPECT_FALSE (b.getToggleState());
    EXPECT_EQ (getElementTimeline (&b), nullptr);
    ASSERT_NE (b.getLayer(), nullptr);
    // The reloaded button must hold the layer the engine keeps under its key; with another one,
    // later clicks would drive a layer that is not its own.
    EXPECT_EQ (b.getLayer(), engine().getCuelistLayer (b.getElementKey()));
    EXPECT_TRUE (b.getLayer()->isStopped());
    EXPECT_EQ (b.getLayer()->getState(), layerIdle);
    EXPECT_TRUE (outputReaches (2, 0)) << "the stage lets the list go with its button";

    // The release that ends a long press still selects the button, but must not start the element
    // again.
    mouse (b, false);
    EXPECT_TRUE (b.isSelected());
    EXPECT_FALSE (b.getToggleState());
}

// A long press on a lit look button stops the look at once: the stage lets it go as the button
// goes dark, and the next click lights it again.
TEST_F (EditMode, aLongPressOnALitLookButtonTakesTheLookOffStage)
{
    open (buttonsSql);
    auto& b = button (0);
    click (b);
    ASSERT_TRUE (outputReaches (0, 255));
    setEditMode (true);

    mouse (b, false);
    mouse (b, true, {}, false);
    grid().tickButtons (juce::Time::getMillisecondCounter() + ShowControlButton::longPressMs + 1);
    // Released before edit mode ends, so that the release cannot count as a playing click.
    mouse (b, false);
    setEditMode (false);
    EXPECT_FALSE (b.getToggleState());
    EXPECT_TRUE (outputReaches (0, 0));

    click (b);
    EXPECT_TRUE (b.getToggleState());
    EXPECT_TRUE (outputReaches (0, 255));
}

TEST_F (EditMode, movingAButtonSwapsPlacesRowsAndAddresses)
{
    open (buttonsSql);
    auto& first = button (0);
    auto& second = button (1);
    // The two references stay with their components while button (i) looks up by position, so
    // after the swap button (0) is the former second button.
    grid().swapButtons (first, second);
    EXPECT_EQ (&button (0), &second);
    EXPECT_EQ (&button (1), &first);
    // The last number of an address is the column counted from 1: the button now at index 1 ends
    // in 2.
    EXPECT_EQ (first.getStateAddress(), "/sc/btn/run/1/1/2");
    EXPECT_EQ (second.getLabelAddress(), "/sc/btn/label/1/1/1");
    EXPECT_EQ (rowCount ("ShowControlID = 1 AND PositionInGrid = 1"), 1);
    EXPECT_EQ (rowCount ("ShowControlID = 2 AND PositionInGrid = 0"), 1);

    click (button (0));
    EXPECT_TRUE (outputReaches (1, 128)) << "the element moved with its button";
}

TEST_F (EditMode, clearingAPlayingCuelistButtonStopsItsElement)
{
    open (buttonsSql);
    auto& b = button (2);
    click (b);
    EXPECT_TRUE (outputReaches (2, 200));
    b.clear (true);
    EXPECT_FALSE (b.hasRow());
    EXPECT_FALSE (b.isEnabled());
    EXPECT_EQ (rowCount ("ShowControlID = 3"), 0);
    EXPECT_TRUE (outputReaches (2, 0)) << "released: it fades out";
    // The cue has a fade-out time of 0.3, so the stop comes some time after the clear and has to
    // be waited for. Layer and timeline are still read through the button, although its row is
    // gone.
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return b.getLayer()->isStopped() && getElementTimeline (&b) == nullptr; }));
}

TEST_F (EditMode, aDropReplacesWhatTheButtonHeldAndStopsItAndItemsBeyondTheGridAreLeftOut)
{
    // The size 2|2|1 gives four cells, indexes 0 to 3, which puts the last item of a later drop
    // outside the grid.
    open (buttonsSql + juce::String ("INSERT INTO Things (Name, Value) VALUES ('ShowControlGridSize', '2|2|1');"));
    click (button (0));
    EXPECT_TRUE (outputReaches (0, 255));

    // The answer is set before the drop, since the question comes up during it; 2 is "No" and 1 is
    // "Yes".
    dialogs->answer (2);
    grid().dropLibraryItems ("Cue", 0, { 2 });
    EXPECT_TRUE (hasBox ("Overwrite buttons"));
    EXPECT_EQ (rowCount ("ShowControlID = 1"), 1) << "\"No\" changes nothing";

    dialogs->answer (1);
    grid().dropLibraryItems ("Cue", 0, { 2 });
    EXPECT_TRUE (outputReaches (0, 0));
    EXPECT_EQ (rowCount ("ShowControlID = 1"), 0);
    // The ids of a "Cue" drop are look ids: item 2 becomes a new row with LookID 2, and the old
    // row 1 is deleted, not rewritten.
    EXPECT_EQ (rowCount ("LookID = 2 AND PositionInGrid = 0 AND IsButton = 1"), 1);
    EXPECT_EQ (button (0).getButtonText(), "Blue wash");
    EXPECT_EQ (button (0).getElementKey(), 3);
    click (button (0));
    EXPECT_TRUE (outputReaches (1, 128));

    dialogs->answer (1);
    // Items take consecutive cells from index 2: the cue list goes to 2, the -1 uses up cell 3 and
    // leaves it empty, and the third would need cell 4.
    grid().dropLibraryItems ("Cuelist", 2, { 1, -1, 1 });
    EXPECT_EQ (button (3).getButtonText(), "");
    EXPECT_EQ (rowCount ("CuelistID = 1"), 1) << "the -1 item is skipped, the third lies beyond the grid";

    // A playing cue list replaced by a drop fades out and stops.
    click (button (2));
    EXPECT_TRUE (outputReaches (2, 200));
    // Kept before the drop, because afterwards the button no longer leads to the replaced element,
    // whose layer must still be found to see it stop.
    const int oldKey = button (2).getElementKey();
    dialogs->answer (1);
    grid().dropLibraryItems ("Cue", 2, { 1 });
    EXPECT_TRUE (outputReaches (2, 0));
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return engine().getCuelistLayer (oldKey)->isStopped(); }));
}

TEST(ElementKeys, buttonKeysNeverMeetFaderKeys)
{
    struct Case { int ordinal, key; };
    // Ordinals up to 9999 are their own keys; from 10000 on 2500 is added, so 10000 gives 12500
    // and 124999 gives 127499. No button gets a key from 10000 to 12499.
    const Case buttons[] = { { 0, 0 }, { 9999, 9999 }, { 10000, 12500 }, { 124999, 127499 } };
    for (auto& c : buttons)
    {
        EXPECT_EQ (ElementKeys::buttonKey (c.ordinal), c.key) << c.ordinal;
        EXPECT_FALSE (ElementKeys::isFaderKey (c.key));
    }
    EXPECT_EQ (ElementKeys::nextButtonKey (9998), 9999);
    // Stepping from key to key must jump the same gap; past it, keys go up by one again.
    EXPECT_EQ (ElementKeys::nextButtonKey (9999), 12500);
    EXPECT_EQ (ElementKeys::nextButtonKey (127499), 127500);
    EXPECT_TRUE (ElementKeys::isFaderKey (ElementKeys::faderKey (0)));
    EXPECT_TRUE (ElementKeys::isFaderKey (ElementKeys::faderKey (ElementKeys::maxFaders - 1)));
}

TEST_F (EditMode, dropsFromTheLibraryWindowAndOfAMovedButtonLandOnTheCellUnderThePointer)
{
    registerLibraryWindow();
    open (buttonsSql);
    window().getButton (ToolWindowKind::library).triggerClick();
    ASSERT_NE (libraryWindow, nullptr);
    selectCuelistInLibrary (1);
    ASSERT_EQ (getLibrarySelectedItemCount(), 1);
    // The drop details below carry only a type text and no source component, so the dragged cue
    // list has to be taken from the tree first.
    getLibraryWindow()->getPanel().getTree().takeDraggedItems(); // as the press on the cue list does

    auto& g = grid();
    g.setCurrentTabIndex (1);
    // Drag positions are relative to the grid, so each button's centre is converted from the
    // button's own coordinates.
    auto centreOf = [&] (int index) { return g.getLocalPoint (&button (index), button (index).getLocalBounds().getCentre()); };
    // Rows times columns is the first index of page 2, so this is its eighth cell; that page's tab
    // must be in front for the pointer to hit it.
    const int target = g.getRows() * g.getColumns() + 7; // page 2
    g.itemDragMove ({ "Cuelist", nullptr, centreOf (target) });
    EXPECT_TRUE (g.isDragInProgress());
    g.itemDropped ({ "Cuelist", nullptr, centreOf (target) });
    EXPECT_FALSE (g.isDragInProgress());
    EXPECT_EQ (button (target).getButtonText(), "Song");
    EXPECT_EQ (rowCount ("CuelistID = 1 AND PositionInGrid = " + juce::String (target)), 1);

    g.setCurrentTabIndex (0);
    g.itemDropped ({ "SCButton", &button (0), centreOf (1) });
    EXPECT_EQ (rowCount ("ShowControlID = 1 AND PositionInGrid = 1"), 1);
    // The swap before has already put row 2 at position 0; a drop into the gap must leave it
    // there.
    g.itemDropped ({ "SCButton", &button (0), { 2, 2 } }); // the gap left of the first button
    EXPECT_EQ (rowCount ("ShowControlID = 2 AND PositionInGrid = 0"), 1);
    click (button (0));
    EXPECT_TRUE (outputReaches (1, 128)) << "clicks work after a drop";
}
