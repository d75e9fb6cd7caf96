/*
 * Runs the grid of snapshot buttons, which store the state of the show's buttons and faders and
 * bring it back. Clicks, keys, MIDI and Pendra events all change a button's toggle state and go on
 * to buttonClicked, where recalling, switching off the others and feedback are handled. The
 * buttons lie in one flat list ordered by page, row and column, and the index in it is the
 * PositionInGrid kept in the database; loading, layout, hit testing and swapping all rely on that
 * order. A long press overwrites a stored snapshot. While the properties dialog is visible, clicks
 * select and drags swap places instead.
 */
#include "showcontrol/SnapshotPanel.h"
#include "core/OutsideText.h"
#include "app/Application.h"
#include "app/GuiPalette.h"
#include "app/ShowControlGrids.h"
#include "core/DialogService.h"
#include "database/AskUntilStored.h"
#include "database/HalvixDatabase.h"
#include "database/ShowControlModel.h"
#include "showcontrol/ElementPages.h"
#include "showcontrol/EventButtonPanel.h"
#include "showcontrol/MidiFeedback.h"
#include "showcontrol/ShowControlButton.h"
#include "showcontrol/ShowControlSettings.h"
#include "showcontrol/ShowControlSlider.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/ShowPrefsWindow.h"
#include "showcontrol/SubmasterStrip.h"
#include "triggers/HalvixEventHandler.h"
#include "triggers/OscControlMessage.h"
#include "triggers/OscFeedbackSender.h"

namespace
{
const Colour highlightColour = Colours::yellow.withAlpha (0.5f);

// A process-wide guard: the overwrite box runs its own message loop.
bool overwriteOpen = false;

OscFeedbackSender* osc()
{
    return OscFeedbackSender::getInstance();
}
} // namespace

//==============================================================================
SnapshotButton::SnapshotButton (SnapshotPanel& owner, int pageIndex, int rowIndex, int columnIndex)
    : panel (owner), page (pageIndex), row (rowIndex), column (columnIndex)
{
    setName ("SNAPSHOT_BTN");
    // A click flips the state before buttonClicked runs. In edit mode editModeClick has to flip it
    // back, since selecting must not light the snapshot.
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setColour (TextButton::buttonColourId, GuiPalette::darkestColour);
    // On and off share one colour here, so an empty button never looks lit. refresh sets a lighter
    // on colour once a snapshot is stored.
    setColour (TextButton::buttonOnColourId, GuiPalette::darkestColour);
    setColour (TextButton::textColourOffId, GuiPalette::textColour);
    setColour (TextButton::textColourOnId, GuiPalette::textColour);
}

void SnapshotButton::swapGridPlace (SnapshotButton& other)
{
    // The OSC addresses are built from these three numbers, so they must be swapped before refresh
    // sends anything for the new place.
    std::swap (page, other.page);
    std::swap (row, other.row);
    std::swap (column, other.column);
}

String SnapshotButton::getLabelAddress() const
{
    // Indices count from 0 inside and from 1 in the address: page 0, row 2, column 3 becomes
    // "/sc/snap/label/1/3/4".
    return "/sc/snap/label/" + String (page + 1) + "/" + String (row + 1) + "/" + String (column + 1);
}

String SnapshotButton::getRunAddress() const
{
    return "/sc/snap/run/" + String (page + 1) + "/" + String (row + 1) + "/" + String (column + 1);
}

void SnapshotButton::makeEmpty()
{
    // This drops the model and its triggers but leaves the toggle state alone, and it sends no OSC
    // messages; refresh does that for an empty button.
    snapshot.reset();
    triggers.clear();
    setColour (TextButton::buttonColourId, GuiPalette::darkestColour);
    setColour (TextButton::buttonOnColourId, GuiPalette::darkestColour);
    setButtonText ({});
}

void SnapshotButton::refresh()
{
    if (snapshot == nullptr)
    {
        makeEmpty();
        // A remote surface keeps what it was last sent, so an empty cell has to send a blank label
        // and a 0 to clear what stood there.
        osc()->sendString (getLabelAddress(), {});
        osc()->sendFloat (getRunAddress(), {}, 0.0f);
        return;
    }
    // The triggers are built again from the row each time, so edits in the trigger editor take
    // effect when the button refreshes.
    triggers = ElementTriggers::build (*snapshot);
    const auto name = snapshot->getStringColumn ("Name");
    // The button shows its triggers in front of the name, while the OSC label below carries the
    // stored name alone.
    setButtonText (ElementTriggers::describe (*snapshot) + shownOutsideText (name));
    setEnabled (true);
    setColour (TextButton::buttonOnColourId, GuiPalette::lightestColour);
    osc()->sendString (getLabelAddress(), name);
    osc()->sendFloat (getRunAddress(), {}, getToggleState() ? 1.0f : 0.0f);
}

void SnapshotButton::sendFeedback()
{
    // Feedback has just two levels, full 127 for on and 0 for off. Each MIDI trigger of the button
    // gets its own message; other kinds of trigger are passed over by the cast.
    const int level = getToggleState() ? 127 : 0;
    for (auto& trigger : triggers)
        if (auto* midi = dynamic_cast<const HalvixEventMidi*> (trigger.get()))
        {
            MidiMessage feedback;
            // A false result means there is no feedback message for this trigger, and then nothing
            // is sent.
            if (makeMidiFeedback (midi->message, level, feedback))
                sendMidiFeedback (feedback);
        }
    osc()->sendFloat (getRunAddress(), {}, getToggleState() ? 1.0f : 0.0f);
}

bool SnapshotButton::matchesMidiTrigger (const HalvixEventMidi* event) const
{
    return event != nullptr && ElementTriggers::matchesMidi (triggers, *event);
}

void SnapshotButton::mouseDown (const MouseEvent& e)
{
    // The click is reported at release without a mouse event, so the shift key is noted here for
    // editModeClick to ask about.
    shiftAtPress = e.mods.isShiftDown();
    move.pressed (e);
    panel.pressStarted (this, Time::getMillisecondCounter());
    TextButton::mouseDown (e);
}

void SnapshotButton::mouseUp (const MouseEvent& e)
{
    move.released();
    // The hold ends before the click is handled, so a box opened by that click can't be followed
    // by a long press on the same button.
    panel.pressEnded (this);
    // A press that moved, or that Escape or a box ended, neither recalls, stores nor selects.
    if (move.isOver())
        setState (isMouseOver() ? buttonOver : buttonNormal); // ends the press without a click
    else
        TextButton::mouseUp (e);
}

void SnapshotButton::mouseDrag (const MouseEvent& e)
{
    TextButton::mouseDrag (e);
    // Moving is allowed only in edit mode and not in a player build. Once a drag has begun, the
    // press no longer counts as a hold.
    if (isShowControlEditMode() && ! isPlayerBuild() && move.dragged (e, *this, "SnapshotButton", *this, true))
        panel.pressEnded (this);
}

void SnapshotButton::paintButton (Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    const auto body = findColour (getToggleState() ? TextButton::buttonOnColourId : TextButton::buttonColourId);
    lf.drawButtonBackground (g, *this, bodyColourToDraw (body), highlighted, down);
    lf.drawButtonText (g, *this, highlighted, down);
    // The highlight is painted last and is half transparent, so it covers the whole button while
    // the label still shows through.
    if (selected && isShowControlEditMode())
        g.fillAll (highlightColour);
}

//==============================================================================
SnapshotPanel::SnapshotPanel()
    : TabbedComponent (TabbedButtonBar::TabsAtTop),
      drag ([] (Component& c, bool lit) { static_cast<SnapshotButton&> (c).setDropHighlight (lit); })
{
    setName ("SnapshotPanel");
    // From here on eventReceived can be called; the destructor removes the observer again.
    HalvixEventHandler::getInstance()->addObserver (this);
    midiLatching = ShowControlSettings::isOn ("MidiLatching", 0);
    const auto size = ShowControlSettings::readSize ("ShowControlSnapshots", ShowControlGrids::snapshotDefaults,
                                                     ShowControlGrids::snapshotLimits);
    // The stored size comes in the order rows, columns, pages.
    rows = size[0];
    columns = size[1];
    pages = size[2];

    buttons.reserve ((size_t) (rows * columns * pages));
    // This nesting fixes the list order: index = page * rows * columns + row * columns + column.
    // With 2 rows and 4 columns, page 1, row 1, column 2 is 8 + 4 + 2 = 14. Changing the order
    // would move every stored snapshot.
    for (int p = 0; p < pages; ++p)
    {
        auto* box = new ColouredBox (GuiPalette::darkerColour);
        box->setName ("ColouredBox");
        pageBoxes.push_back (box);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
            {
                auto* button = new SnapshotButton (*this, p, r, c);
                // Each label is blanked first, so a remote surface shows nothing left from before
                // in cells that stay empty.
                osc()->sendString (button->getLabelAddress(), {});
                button->addListener (this);
                buttons.push_back (button);
                box->addAndMakeVisible (button);
            }
        // The last argument hands the page to the tab, which deletes it together with the buttons
        // on it.
        addTab (TRANS ("Snapshots") + " " + String (p + 1), GuiPalette::lighterColour, box, true);
    }
    // A single page needs no tabs, so the bar is given no height.
    setTabBarDepth (pages == 1 ? 0 : 30);
    setOutline (0);
    loadSnapshots();
    startTimer (100);
}

SnapshotPanel::~SnapshotPanel()
{
    stopTimer();
    // The buttons outlive this destructor, as the base class deletes them with its tabs, so they
    // must stop pointing at the panel as a listener now.
    for (auto* button : buttons)
        button->removeListener (this);
    // This form doesn't create the handler anew if it has already gone during shutdown.
    if (auto* handler = HalvixEventHandler::getInstanceWithoutCreating())
        handler->removeObserver (this);
    // The tabs delete the pages with their buttons.
}

void SnapshotPanel::loadSnapshots()
{
    for (int p = 0; p < pages; ++p)
        setTabName (p, ElementPages::shownPageName ("SnapshotBtnTabName", p, TRANS ("Snapshots")));
    // All buttons are emptied first, so a snapshot that was deleted or moved doesn't remain in its
    // old cell. Toggle states survive the reload.
    for (auto* button : buttons)
        button->makeEmpty();
    for (auto& row : SnapshotModel::getAll())
    {
        const int index = row.getIntColumn ("PositionInGrid");
        // A position outside the present grid is skipped and its row left untouched. A grid of 8
        // buttons ignores position 11, for example, and the snapshot shows again if the grid has
        // room for it later.
        if (index < 0 || index >= (int) buttons.size())
            continue;
        buttons[(size_t) index]->setSnapshot (std::make_unique<SnapshotModel> (row.getId()));
        buttons[(size_t) index]->refresh();
    }
}

int SnapshotPanel::builtPages() const
{
    // The first tab lays the panel out while the pages after it are still to be built.
    return jmin ((int) pageBoxes.size(), (int) buttons.size() / (rows * columns));
}

void SnapshotPanel::resized()
{
    TabbedComponent::resized();
    auto* shown = getCurrentContentComponent();
    const int perPage = rows * columns;
    for (int p = 0; p < builtPages(); ++p)
    {
        auto* box = pageBoxes[(size_t) p];
        // The tabs size only the page in front. The others get the same bounds here, so their
        // buttons are in place before they are shown.
        if (shown != nullptr && box != shown)
            box->setBounds (shown->getBounds());
        // Cells include a gap of 5 pixels. A box 405 wide with 4 columns gives cells of 100 and
        // buttons of 95 at x 5, 105, 205 and 305, with 5 left at the right edge.
        const int cellWidth = (box->getWidth() - 5) / columns;
        const int cellHeight = (box->getHeight() - 5) / rows;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                buttons[(size_t) (p * perPage + r * columns + c)]->setBounds (5 + c * cellWidth, 5 + r * cellHeight,
                                                                             cellWidth - 5, cellHeight - 5);
    }
}

int SnapshotPanel::getCellAt (int x, int y) const
{
    // The result is the cell within a page, not an index in the list; callers add the current
    // tab's offset. The pages share the same bounds, so it doesn't matter which one matches. A
    // point in a gap between buttons gives -1.
    const int perPage = rows * columns;
    for (int p = 0; p < builtPages(); ++p)
    {
        // Button bounds are relative to their page, and the offset turns them into panel
        // coordinates, in which x and y are given.
        const auto offset = pageBoxes[(size_t) p]->getPosition();
        for (int i = 0; i < perPage; ++i)
        {
            const auto b = buttons[(size_t) (p * perPage + i)]->getBounds() + offset;
            if (x >= b.getX() && x <= b.getRight() && y >= b.getY() && y <= b.getBottom())
                return i;
        }
    }
    return -1;
}

SnapshotButton* SnapshotPanel::getButtonAt (int page, int row, int column) const
{
    // A place outside the grid gives null, so callers have to check the result.
    const int index = OscControlMessage::gridIndex (page, row, column, pages, rows, columns);
    return index < 0 || index >= (int) buttons.size() ? nullptr : buttons[(size_t) index];
}

//==============================================================================
void SnapshotPanel::buttonClicked (Button* clicked)
{
    // Besides real clicks, every setToggleState with sendNotificationSync arrives here, which is
    // how keys, MIDI and Pendra events recall a snapshot.
    auto* button = dynamic_cast<SnapshotButton*> (clicked);
    if (button == nullptr)
        return;

    if (isShowControlEditMode())
    {
        if (button->isStored())
            editModeClick (*button);
        return;
    }

    if (! button->isStored())
    {
        createSnapshot (*button);
    }
    else if (button->getToggleState())
    {
        // Only switching on recalls; switching off leaves the stage as it is.
        showControlRecallSnapshot (button->getSnapshot()->getId());
        for (auto* other : buttons)
            if (other != button && other->isStored() && other->getToggleState())
                other->setToggleState (false, sendNotificationSync);
    }
    button->sendFeedback();
}

void SnapshotPanel::editModeClick (SnapshotButton& button)
{
    // The state is read before the selection is cleared, as clearing resets it. A plain click on a
    // selected button therefore deselects it, together with any others; with shift, only this
    // button changes.
    const bool wasSelected = button.isSelected();
    if (! button.wasShiftDown())
        showControlClearSelection();
    button.setSelected (! wasSelected);
    button.repaint();
    // This undoes the flip made by the click itself, without a notification, so nothing is
    // recalled.
    button.setToggleState (! button.getToggleState(), dontSendNotification);

    // The selection is gathered from the whole list, so it comes out in grid order and not in the
    // order of the clicks.
    std::vector<SnapshotButton*> selection;
    for (auto* b : buttons)
        if (b->isSelected())
            selection.push_back (b);
    showPrefsSetSnapshotSelection (selection);
}

void SnapshotPanel::createSnapshot (SnapshotButton& button)
{
    // Both live outside the lambdas: the typed name has to survive a refused save, and the id is
    // needed after the last attempt.
    String name;
    int id = 0;
    // The row, its place and its state together; a save the show refused asks again with the typed name.
    const bool stored = askUntilStored (
        TRANS ("The snapshot was not stored"),
        [&] {
            // Cancelling the box or leaving the name empty ends the attempt, and no row is
            // created.
            return getDialogService().askText (TRANS ("Create Snapshot"), TRANS ("Enter a name for this snapshot:"), name)
                && name.isNotEmpty();
        },
        [&] {
            SnapshotModel row;
            row.create (name);
            id = row.getId();
            if (id <= 0)
                return;
            // The place is the button's index in the flat list, the same number loadSnapshots uses
            // to find the button again.
            row.setIntColumn ("PositionInGrid", (int) (std::find (buttons.begin(), buttons.end(), &button) - buttons.begin()), 1);
            showControlStoreSnapshot (id);
        });
    // The id is checked as well, because the store step returns early when no row could be
    // created.
    if (! stored || id <= 0)
        return;
    loadSnapshots();
    // The new snapshot is what is now on stage, so the others go dark. No recall is needed for
    // that.
    for (auto* other : buttons)
        if (other != &button)
            other->setToggleState (false, dontSendNotification);
}

void SnapshotPanel::overwrite (SnapshotButton& button)
{
    if (! button.isStored())
        return;
    // The id and name are copied because the box runs a message loop, during which the button
    // could be given another model. The steps below work from the id alone.
    const int id = button.getSnapshot()->getId();
    String name = button.getSnapshot()->getStringColumn ("Name");
    // The new name and the state together; a save the show refused asks again with the typed name.
    const bool stored = askUntilStored (
        TRANS ("The snapshot was not overwritten"),
        [&] {
            std::vector<DialogService::Field> fields { { "Snapshot name", {}, name } };
            if (! getDialogService().askFields (DialogService::Icon::none, TRANS ("Overwrite Snapshot"),
                                                TRANS ("Overwrite the snapshot in this button?"), fields, TRANS ("Yes"),
                                                TRANS ("No")))
                return false;
            name = fields.front().value;
            return name.isNotEmpty();
        },
        [&] {
            // The row keeps its id, place and triggers; only its name and the stored element
            // states are replaced.
            SnapshotModel (id).setStringColumn ("Name", name, 1);
            showControlStoreSnapshot (id);
        });
    if (stored)
        loadSnapshots();
}

void SnapshotPanel::pressStarted (SnapshotButton* button, uint32 nowMs)
{
    held = button;
    heldSinceMs = nowMs;
}

void SnapshotPanel::pressEnded (SnapshotButton* button)
{
    // Only the button being held can end the hold, so a late release of another one doesn't cancel
    // a newer press.
    if (held == button)
        held = nullptr;
}

void SnapshotPanel::checkLongPress (uint32 nowMs)
{
    // The unsigned difference stays right when the millisecond counter wraps: a press at
    // 4294967000 checked at 500 gives 796 ms. The hold has to last longer than longPressMs, not
    // just reach it.
    if (held == nullptr || held->isPressOver() || overwriteOpen || isShowControlEditMode() || isPlayerBuild() || nowMs - heldSinceMs <= longPressMs)
        return;
    auto* button = held;
    held = nullptr; // one overwrite per press
    // The flag is set around the box because its message loop may run this check again, and a
    // second box must not open over the first.
    overwriteOpen = true;
    overwrite (*button);
    overwriteOpen = false;
}

void SnapshotPanel::clearSelection()
{
    // The dialog's list is emptied but its controls aren't updated here, so the caller has to show
    // the new selection, as editModeClick does.
    if (showPrefsWindow != nullptr)
        showPrefsWindow->setSelectedSnapshots ({});
    for (auto* button : buttons)
        if (button->isSelected())
        {
            button->setSelected (false);
            button->repaint();
        }
}

//==============================================================================
bool SnapshotPanel::eventReceived (const HalvixEvent& event)
{
    // True means the event was left alone and false that a button took it. In edit mode nothing is
    // played, so the answer is true.
    if (isShowControlEditMode() || buttons.empty())
        return true;

    auto* key = dynamic_cast<const HalvixEventKbd*> (&event);
    auto* midi = dynamic_cast<const HalvixEventMidi*> (&event);
    auto* pendra = dynamic_cast<const HalvixEventPendra*> (&event);
    bool taken = false;

    for (auto* button : buttons)
    {
        if (button->getTriggers().empty())
            continue;
        // The state is read afresh for each button, because a recall by an earlier one may have
        // changed it. If two dark buttons share a key, the first recalls and lights, then the
        // second recalls and switches the first off.
        const bool current = button->getToggleState();
        if (key != nullptr && ElementTriggers::matchesKey (button->getTriggers(), event))
        {
            button->setToggleState (! current, sendNotificationSync);
            taken = true;
        }
        else if (midi != nullptr && button->matchesMidiTrigger (midi))
        {
            // Keys and Pendra events simply flip the button, but for MIDI the next state depends
            // on the message, the present state and the latching setting.
            const bool next = ElementTriggers::nextMidiState (midi->message, current, midiLatching);
            // A matching message counts as taken even if it leaves the state unchanged and so
            // causes no click.
            taken = true;
            if (next != current)
                button->setToggleState (next, sendNotificationSync);
        }
        else if (pendra != nullptr && ElementTriggers::matchesPendra (button->getTriggers(), event))
        {
            button->setToggleState (! current, sendNotificationSync);
            taken = true;
        }
    }
    return ! taken;
}

//==============================================================================
bool SnapshotPanel::isInterestedInDragSource (const SourceDetails& details)
{
    // This is the text that mouseDrag gives its drags; drags with any other description are
    // refused.
    return details.description.toString() == "SnapshotButton";
}

void SnapshotPanel::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void SnapshotPanel::itemDragMove (const SourceDetails& details)
{
    if (! isInterestedInDragSource (details))
        return;
    const int cell = getCellAt (details.localPosition.x, details.localPosition.y);
    // The cell becomes a list index by adding the pages before the current tab: cell 3 on tab 1 of
    // a grid with 2 rows and 4 columns is 3 + 8 = 11. The lower bound of 0 covers the case of no
    // current tab.
    const int index = cell < 0 ? -1 : cell + jmax (0, getCurrentTabIndex()) * rows * columns;
    drag.moved (details, index < 0 ? nullptr : buttons[(size_t) index]);
}

void SnapshotPanel::itemDragExit (const SourceDetails&)
{
    drag.end();
}

void SnapshotPanel::itemDropped (const SourceDetails& details)
{
    // The drag display ends before any check, so a refused drop leaves no highlight behind.
    drag.end();
    if (! isInterestedInDragSource (details))
        return;
    auto* source = dynamic_cast<SnapshotButton*> (details.sourceComponent.get());
    const int cell = getCellAt (details.localPosition.x, details.localPosition.y);
    // The source is null if its button was deleted during the drag or is of another type, and the
    // cell is -1 between buttons. Neither case swaps anything.
    if (source == nullptr || cell < 0)
        return;
    const int target = cell + jmax (0, getCurrentTabIndex()) * rows * columns;
    if (buttons[(size_t) target] != source)
        swapButtons (*source, *buttons[(size_t) target]);
}

void SnapshotPanel::swapButtons (SnapshotButton& source, SnapshotButton& target)
{
    // For a button that isn't in the list the search gives the list's size, and the check below
    // then returns before anything has moved.
    const auto si = (size_t) (std::find (buttons.begin(), buttons.end(), &source) - buttons.begin());
    const auto ti = (size_t) (std::find (buttons.begin(), buttons.end(), &target) - buttons.begin());
    if (si >= buttons.size() || ti >= buttons.size())
        return;

    ElementPages::swapPlaces (source, target);

    // The on state stays at its place in the grid.
    const bool sourceOn = source.getToggleState();
    source.setToggleState (target.getToggleState(), dontSendNotification);
    target.setToggleState (sourceOn, dontSendNotification);

    // The list entry and the button's own coordinates describe the same place, so both are
    // swapped, and before the refresh below, which builds its OSC addresses from the coordinates.
    std::swap (buttons[si], buttons[ti]);
    source.swapGridPlace (target);

    // Each button is paired with its new index. If the source was at 3 and the target at 11, the
    // source's row gets 11 and the target's gets 3. An empty button has no row to write, but its
    // refresh still clears the label at its new place.
    for (auto [button, index] : { std::pair (&source, ti), std::pair (&target, si) })
    {
        button->refresh();
        if (button->isStored())
            button->getSnapshot()->setIntColumn ("PositionInGrid", (int) index, 1);
    }
}

//==============================================================================
void SnapshotPanel::popupMenuClickOnTab (int tabIndex, const String&)
{
    if (isPlayerBuild())
        return;
    // A true result leads to a reload, which sets the tab names again along with the buttons.
    if (ElementPages::renamePage ("SnapshotBtnTabName", tabIndex))
        loadSnapshots();
}

void SnapshotPanel::lookAndFeelChanged()
{
    TabbedComponent::lookAndFeelChanged();
    ElementPages::recolour (*this, pageBoxes);
    for (auto* button : buttons)
    {
        button->setColour (TextButton::buttonColourId, GuiPalette::darkestColour);
        button->setColour (TextButton::buttonOnColourId, GuiPalette::darkestColour);
        button->setColour (TextButton::textColourOffId, GuiPalette::textColour);
        button->setColour (TextButton::textColourOnId, GuiPalette::textColour);
    }
    // The reload comes last because the loop above gives all buttons the dark on colour; refresh
    // then restores the lighter one for stored snapshots.
    loadSnapshots();
}

//==============================================================================
void showControlStoreSnapshot (int snapshotId)
{
    auto* window = getShowControlWindow();
    if (window == nullptr)
        return;
    SnapshotModel snapshot (snapshotId);
    const ScopedTransaction transaction;
    // The old elements go first, so storing into an existing snapshot replaces its content instead
    // of adding to it.
    snapshot.deleteElements();
    for (auto* button : window->getButtonPanel().getButtons())
        if (button != nullptr && button->hasRow())
            snapshot.addElement (button->getRow()->getId(), button->getToggleState() ? 1.0f : 0.0f);
    for (auto* fader : window->getSubmasterStrip().getFaders())
        if (fader->hasRow())
            snapshot.addElement (fader->row->getId(), (float) fader->getValue());
}

void showControlRecallSnapshot (int snapshotId)
{
    auto* window = getShowControlWindow();
    if (window == nullptr)
        return;
    // Buttons and faders each recall their own part of the snapshot, the buttons first. Which
    // snapshot button is lit isn't touched here; buttonClicked takes care of that.
    window->getButtonPanel().recallSnapshot (snapshotId);
    window->getSubmasterStrip().recallSnapshot (snapshotId);
}
