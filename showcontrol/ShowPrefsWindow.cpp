/*
 * Shows the properties of the selected show control elements and writes each edit back to their
 * database rows. The selection setters only store pointers, so updateFromSelection has to follow
 * them to fill the controls. Slider and button handlers write one column to the selected rows, and
 * reloadSelection then builds the elements again from those rows. The name takes its own path
 * through applyName: it is tied to a row id instead of the selection, because the editor can lose
 * its focus after the selection has moved on. The dialog's visibility is itself the edit mode flag
 * that the snapshot panel asks for.
 */
#include "showcontrol/ShowPrefsWindow.h"
#include "app/GuiPalette.h"
#include "core/DialogService.h"
#include "database/CuelistModel.h"
#include "database/HalvixDatabase.h"
#include "database/LookModel.h"
#include "database/SnapshotModel.h"
#include "editors/EventWindow.h"
#include "showcontrol/EventButtonPanel.h"
#include "showcontrol/ShowControlButton.h"
#include "showcontrol/ShowControlSlider.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/SnapshotPanel.h"
#include "showcontrol/SubmasterStrip.h"


namespace
{
const char* const hintText = "Select button or fader (shift to select multiples)";

// The name a button or fader row shows: its own, else its look's or cue list's.
String elementName (const ShowControlModel& row)
{
    auto text = row.getStringColumn ("Name");
    if (text.isNotEmpty())
        return text;
    const int lookId = row.getIntColumn ("LookID");
    const int cuelistId = row.getIntColumn ("CuelistID");
    // A look wins when both ids are set. Ids of zero or less count as unset, and with neither set
    // the name stays empty.
    if (lookId > 0)
        return LookModel (lookId).getStringColumn ("Name");
    if (cuelistId > 0)
        return CuelistModel (cuelistId).getName();
    return {};
}
} // namespace

RadioSlider::RadioSlider()
    : Slider ("radioSlider")
{
}

String RadioSlider::getTextFromValue (double value)
{
    // Zero means no group and reads "Radio group : OFF"; a value of 3 reads "Radio group : 3". The
    // cast loses nothing because the slider moves in steps of 1.
    if (value == 0.0)
        return TRANS ("Radio group : OFF");
    return TRANS ("Radio group : $1").replace ("$1", String ((int) value));
}

//==============================================================================
ShowPrefsWindow::ShowPrefsWindow()
    : DialogWindow (TRANS ("Properties"), GuiPalette::baseColour, false, false)
{
    setTitleBarHeight (20);
    setTitleBarButtonsRequired (0, false);
    // The content is a member of this class, so the window must not own or delete it. The false
    // keeps the window from taking its size from the content, which is still empty here.
    setContentNonOwned (&content, false);

    name.setName (TRANS ("Name"));
    // Positions and widths set in this constructor are provisional: resized keeps each y and
    // height but sets the widths, and it moves the right-hand controls of the paired rows beside
    // the left-hand ones.
    name.setBounds (10, 10, 100, 25);
    name.setFont (Font ("Arial", GuiPalette::smallFontSize, Font::bold));
    name.addListener (this);
    name.setWantsKeyboardFocus (true);
    content.addAndMakeVisible (name);

    trigger.setButtonText (TRANS ("Start trigger"));
    trigger.setBounds (10, 45, 100, 25);
    content.addAndMakeVisible (trigger);

    for (auto [slider, sliderName, suffix] : { std::tuple (&fadeIn, "fadeIn", "s fade in"), std::tuple (&fadeOut, "fadeOut", "s fade out") })
    {
        slider->setName (sliderName);
        slider->setSliderStyle (Slider::LinearBar);
        slider->setRange (0.0, 600.0, 0.1);
        slider->setBounds (10, 80, 100, 25);
        slider->setTextValueSuffix (TRANS (suffix));
        // The skew gives short fades most of the bar. Half way along, the value is 600 *
        // 0.5^(1/0.3), about 59.5 s, not 300 s.
        slider->setSkewFactor (0.3, false);
        slider->addListener (this);
        content.addAndMakeVisible (slider);
    }

    momentary.setButtonText (TRANS ("Momentary (flash)"));
    momentary.setBounds (10, 115, 100, 25);
    // The button flips its state before the listener is told, so buttonClicked reads the new
    // state, not the old one.
    momentary.setClickingTogglesState (true);
    content.addAndMakeVisible (momentary);
    override.setButtonText (TRANS ("Override"));
    override.setBounds (10, 115, 100, 25);
    override.setClickingTogglesState (true);
    content.addAndMakeVisible (override);

    radioGroup.setSliderStyle (Slider::IncDecButtons);
    radioGroup.setRange (0.0, 100.0, 1.0);
    radioGroup.setBounds (10, 150, 100, 25);
    radioGroup.addListener (this);
    content.addAndMakeVisible (radioGroup);

    clear.setButtonText (TRANS ("Clear"));
    clear.setBounds (10, 185, 100, 25);
    content.addAndMakeVisible (clear);

    for (auto* button : { &momentary, &override, &clear, &trigger })
        button->addListener (this);
    // Sizing comes after all controls have their y and height, since resized reads those back
    // while it lays them out.
    setSize (dialogWidth, dialogHeight);
    // The dialog starts hidden, which leaves the window in play mode until a selection is shown.
    setVisible (false);
}

ShowPrefsWindow::~ShowPrefsWindow()
{
    for (auto* button : { &momentary, &override, &clear, &trigger })
        button->removeListener (this);
    for (auto* slider : { (Slider*) &fadeIn, (Slider*) &fadeOut, (Slider*) &radioGroup })
        slider->removeListener (this);
    name.removeListener (this);
    // The content member is destroyed before the base window is, so it is detached here while both
    // still exist.
    clearContentComponent();
}

void ShowPrefsWindow::resized()
{
    DialogWindow::resized();
    const int w = getWidth();
    // Two columns with margins and a gap of 10 pixels. At a width of 360 each is 165 wide: the
    // left one spans 10 to 175, the right one 185 to 350.
    const int h2 = (w - 30) / 2;
    for (Component* c : { (Component*) &name, (Component*) &trigger, (Component*) &radioGroup, (Component*) &clear })
        c->setBounds (c->getX(), c->getY(), w - 20, c->getHeight());
    fadeIn.setBounds (10, fadeIn.getY(), h2, fadeIn.getHeight());
    momentary.setBounds (10, momentary.getY(), h2, momentary.getHeight());
    fadeOut.setBounds (h2 + 20, fadeOut.getY(), h2, fadeOut.getHeight());
    override.setBounds (h2 + 20, override.getY(), h2, override.getHeight());
    radioGroup.setSize (radioGroup.getWidth(), fadeOut.getHeight());
    // The text box takes the row except for 60 pixels, which remain for the step buttons: at a
    // width of 360 the slider is 340 wide and its text box 280. The lower bound of 0 covers a
    // window narrower than 80 pixels.
    radioGroup.setTextBoxStyle (Slider::TextBoxRight, false, jmax (0, w - 80), fadeOut.getHeight());
}

//==============================================================================
void ShowPrefsWindow::updateFromSelection (bool centre)
{
    // A name typed for the element shown so far is its own: the focus leaving the
    // editor is told later, when the editor already shows the new selection.
    applyName();
    // Both ids stay 0 unless exactly one named element is shown below. With both at 0 applyName
    // writes nothing, so the hint or the "Editing" text can't end up as a name.
    nameRowId = nameSnapshotId = 0;

    // Taken after the name is stored: storing it reloads its element, which replaces the row.
    const int count = (int) (selectedFaders.size() + selectedSnapshots.size() + selectedButtons.size());
    // In a mixed selection the first button supplies the values shown, then the first fader. With
    // snapshots alone this is null, since they have no fades, override, momentary or radio group.
    const ShowControlModel* shown = ! selectedButtons.empty() ? selectedButtons.front()->getRow()
                                  : ! selectedFaders.empty()  ? selectedFaders.front()->row.get()
                                                              : nullptr;

    // Controls show the selection without notification: showing is never a write.
    name.setText (TRANS (hintText), false);
    // Everything is disabled first, and the branches below enable just what the selected kinds
    // support. Without this, controls from the previous selection would stay usable.
    for (Component* c : { (Component*) &name, (Component*) &trigger, (Component*) &fadeIn, (Component*) &fadeOut,
                          (Component*) &radioGroup, (Component*) &clear, (Component*) &momentary, (Component*) &override })
        c->setEnabled (false);
    fadeIn.setValue (0.0, dontSendNotification);
    fadeOut.setValue (0.0, dontSendNotification);

    if (count == 1)
    {
        name.setEnabled (true);
        if (shown != nullptr || selectedSnapshots.front()->isStored())
        {
            // The edit object remembers the text as shown. applyName compares the editor with that
            // text, so a long name that was cut for display isn't written back in its cut form.
            nameEdit = OutsideTextEdit (shown != nullptr ? elementName (*shown)
                                                         : selectedSnapshots.front()->getSnapshot()->getStringColumn ("Name"));
            name.setText (nameEdit.getShown(), false);
            if (shown != nullptr)
                nameRowId = shown->getId();
            else
                nameSnapshotId = selectedSnapshots.front()->getSnapshot()->getId();
        }
    }
    else if (count > 1)
    {
        // The editor stays disabled here: one name can't be given to several elements at once.
        name.setText (TRANS ("Editing $1 objects").replace ("$1", String (count)), false);
    }

    if (count >= 1)
    {
        // These properties belong to buttons and faders alike. The values come from one element,
        // but a change goes to every selected button and fader that has a row.
        if (shown != nullptr)
        {
            fadeIn.setEnabled (true);
            fadeOut.setEnabled (true);
            fadeIn.setValue (shown->getFloatColumn ("FadeIn"), dontSendNotification);
            fadeOut.setValue (shown->getFloatColumn ("FadeOut"), dontSendNotification);
            override.setEnabled (true);
            override.setToggleState (shown->getIntColumn ("Override") != 0, dontSendNotification);
        }
        // Only buttons have these two properties. The values are those of the first button even
        // when faders are selected too, because shown prefers buttons.
        if (! selectedButtons.empty())
        {
            momentary.setEnabled (true);
            momentary.setToggleState (shown->getIntColumn ("Momentary") != 0, dontSendNotification);
            radioGroup.setEnabled (true);
            radioGroup.setValue (shown->getIntColumn ("RadioGroup"), dontSendNotification);
        }
        // Triggers and clearing apply to all three kinds, so these two work for a selection of
        // snapshots alone as well.
        trigger.setEnabled (true);
        clear.setEnabled (true);
    }

    setVisible (true);
    // The false brings the dialog forward without taking the keyboard focus.
    toFront (false);
    // Centring happens just on request, so a change of selection leaves the dialog where the
    // operator has put it.
    if (centre)
        if (auto* parent = getParentComponent())
            setCentrePosition (parent->getLocalBounds().getCentre());
}

void showPrefsSetSnapshotSelection (const std::vector<SnapshotButton*>& buttons)
{
    if (showPrefsWindow == nullptr)
        return;
    // Replacing the list before the pending name is stored loses nothing, because applyName finds
    // its element by row id and not through the selection.
    showPrefsWindow->setSelectedSnapshots (buttons);
    showPrefsWindow->updateFromSelection (false);
}

//==============================================================================
void ShowPrefsWindow::sliderValueChanged (Slider* slider)
{
    // Only the changed property is written, to every selected button and fader.
    auto write = [&] (ShowControlModel& row) {
        // The slider's address tells which column to write. The rows change while the slider
        // moves; the elements themselves are reloaded later, in sliderDragEnded.
        if (slider == &fadeIn)
            row.setFloatColumn ("FadeIn", (float) fadeIn.getValue(), 1);
        else if (slider == &fadeOut)
            row.setFloatColumn ("FadeOut", (float) fadeOut.getValue(), 1);
        else if (slider == &radioGroup)
            row.setIntColumn ("RadioGroup", (int) radioGroup.getValue(), 1);
    };
    for (auto* button : selectedButtons)
        if (button->hasRow())
            write (*button->getRow());
    for (auto* fader : selectedFaders)
        if (fader->hasRow())
            write (*fader->row);
}

void ShowPrefsWindow::sliderDragEnded (Slider*)
{
    // One reload at the end of the drag is enough, as sliderValueChanged has already written the
    // rows. Reloading at each step would rebuild every selected element many times during one
    // drag.
    reloadSelection();
}

void ShowPrefsWindow::reloadSelection()
{
    // The reload replaces the element's row, so a pointer from getRow must not be kept across this
    // call. The new model is built from the id before the old row goes. Elements without a row are
    // skipped.
    for (auto* button : selectedButtons)
        if (button->hasRow())
            button->getPanel().loadButton (ShowControlModel (button->getRow()->getId()), button->getElementKey(), true);
    for (auto* snapshot : selectedSnapshots)
        if (snapshot->isStored())
            snapshot->refresh();
    if (auto* window = getShowControlWindow())
        for (auto* fader : selectedFaders)
            if (fader->hasRow())
                window->getSubmasterStrip().loadFader (ShowControlModel (fader->row->getId()), fader->key);
}

void ShowPrefsWindow::textEditorReturnKeyPressed (TextEditor&)
{
    applyName();
}

void ShowPrefsWindow::textEditorFocusLost (TextEditor&)
{
    applyName();
}

void ShowPrefsWindow::applyName()
{
    // Only a name typed over the shown one is written: a shown name may be the look's
    // or cue list's, which must not become the element's own by a focus change.
    const auto typed = name.getText();
    // If "Wash" is shown and "Wash 2" typed, the name is written. If "Wash" is left as it is,
    // nothing is written, even when it came from the look. A disabled editor or a missing id also
    // ends here.
    if (! name.isEnabled() || typed == nameEdit.getShown() || (nameRowId == 0 && nameSnapshotId == 0))
        return;
    bool stored = true;
    {
        // The block ends the transaction before the elements reload below, so they read what has
        // been stored.
        ScopedTransaction transaction (TRANS ("The name was not stored"));
        if (nameRowId != 0)
            ShowControlModel (nameRowId).setStringColumn ("Name", typed, 1);
        if (nameSnapshotId != 0)
            SnapshotModel (nameSnapshotId).setStringColumn ("Name", typed, 1);
        stored = transaction.commit();
    }
    // A name the show refused (a full disk) stays in the box, so the operator can try again.
    if (! stored)
        return;
    // The stored text becomes the one that later edits are compared with. It is set only after a
    // successful commit, so a refused name still counts as typed and the next Return or focus
    // change tries it again.
    nameEdit = OutsideTextEdit (typed);

    // The element may no longer be selected: it is found by its row.
    if (auto* window = getShowControlWindow(); window != nullptr && nameRowId != 0)
    {
        // The list of buttons may hold null entries. The search stops at the first match, whose
        // row the reload has just replaced.
        for (auto* button : window->getButtonPanel().getButtons())
            if (button != nullptr && button->hasRow() && button->getRow()->getId() == nameRowId)
            {
                button->getPanel().loadButton (ShowControlModel (nameRowId), button->getElementKey(), true);
                break;
            }
        for (auto* fader : window->getSubmasterStrip().getFaders())
            if (fader->hasRow() && fader->row->getId() == nameRowId)
            {
                window->getSubmasterStrip().loadFader (ShowControlModel (nameRowId), fader->key);
                break;
            }
    }
    if (snapshotPanel != nullptr && nameSnapshotId != 0)
        for (auto* snapshot : snapshotPanel->getButtons())
            if (snapshot->isStored() && snapshot->getSnapshot()->getId() == nameSnapshotId)
            {
                snapshot->refresh();
                break;
            }
}

void ShowPrefsWindow::buttonClicked (Button* button)
{
    // The box and the trigger editor run modal loops: the dialog goes with its window.
    const SafePointer<ShowPrefsWindow> self (this);
    if (button == &clear)
    {
        const int n = (int) (selectedButtons.size() + selectedFaders.size() + selectedSnapshots.size());
        // The box comes before any change, so answering "No" leaves all elements as they were. The
        // check of self follows the answer, because the dialog may have been deleted while the box
        // was open.
        if (! getDialogService().askOkCancel (DialogService::Icon::none, TRANS ("Clear selected"),
                                              "Do you want to clear the " + String (n) + " selected objects?",
                                              TRANS ("Yes"), TRANS ("No"))
            || self == nullptr)
            return;
        // The loops walk copies, so a change to the dialog's own lists during the clearing can't
        // invalidate them.
        const auto buttons = selectedButtons;
        const auto faders = selectedFaders;
        const auto snapshots = selectedSnapshots;
        for (auto* b : buttons)
            b->clear (true);
        for (auto* f : faders)
            f->clear();
        for (auto* s : snapshots)
            if (s->isStored())
            {
                // The stored snapshot has to be deleted first: makeEmpty drops the model, and
                // getSnapshot would then return null.
                s->getSnapshot()->deleteSnapshot();
                s->makeEmpty();
            }
        selectedSnapshots.clear();
        showControlClearSelection();
    }
    else if (button == &trigger)
    {
        // The three kinds share the base DbModel, so one editor can handle them together. They are
        // handed over as buttons, snapshots, then faders, each in grid order, and elements without
        // a row are left out.
        std::vector<DbModel*> rows;
        for (auto* b : selectedButtons)
            if (b->hasRow())
                rows.push_back (b->getRow());
        for (auto* s : selectedSnapshots)
            if (s->isStored())
                rows.push_back (s->getSnapshot());
        for (auto* f : selectedFaders)
            if (f->hasRow())
                rows.push_back (f->row.get());
        // Several items may take consecutive MIDI numbers; centred on the screen. The editor
        // copies the rows: the name field's focus leaving as it opens reloads the elements.
        if (! rows.empty())
            runTriggerEditor (rows, true, nullptr);
        if (self == nullptr)
            return;
    }
    else if (button == &override)
    {
        // All selected elements get the same value, whatever each had before. If the first shows
        // off and the second is on, a click turns the toggle on and both rows receive 1.
        const int on = override.getToggleState() ? 1 : 0;
        for (auto* b : selectedButtons)
            if (b->hasRow())
                b->getRow()->setIntColumn ("Override", on, 1);
        for (auto* f : selectedFaders)
            if (f->hasRow())
                f->row->setIntColumn ("Override", on, 1);
    }
    else if (button == &momentary)
    {
        const int on = momentary.getToggleState() ? 1 : 0;
        for (auto* b : selectedButtons)
            if (b->hasRow())
                b->getRow()->setIntColumn ("Momentary", on, 1);
    }
    else
    {
        return;
    }
    // Each branch that changed something ends here, so the elements take up new triggers and flags
    // at once. After a clear, whatever is still selected but has no row is skipped.
    reloadSelection();
}

bool isShowControlEditMode()
{
    return showPrefsWindow != nullptr && showPrefsWindow->isVisible();
}
