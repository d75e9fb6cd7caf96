/*
 * Keeps a fader's bar, label and outgoing OSC and MIDI feedback in step with the show row it
 * holds. setRow() reads the element ids from the row, and refresh() then builds the label from
 * them and reports label and level. Outside edit mode the pointer moves the level through the base
 * slider; in edit mode the same presses select the fader or drag it to another place. Playing is
 * left to the strip, which clear() asks to release the fader before the row is deleted.
 */
#include "showcontrol/ShowControlSlider.h"
#include "app/Application.h"
#include "app/GuiPalette.h"
#include "app/ToolWindows.h"
#include "core/OutsideText.h"
#include "database/CuelistModel.h"
#include "editors/LibraryWindow.h"
#include "database/LookModel.h"
#include "showcontrol/EventButtonPanel.h"
#include "showcontrol/MidiFeedback.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/ShowPrefsWindow.h"
#include "showcontrol/SubUpDownSlider.h"
#include "showcontrol/SubmasterStrip.h"
#include "triggers/OscFeedbackSender.h"

ShowControlSlider::ShowControlSlider (SubmasterStrip& owner, int pageIndex, int rowInPage)
    : Slider ("Fader"), strip (owner), page (pageIndex), rowIndex (rowInPage)
{
    setTextBoxIsEditable (false);
    setWantsKeyboardFocus (true);
    setSliderStyle (LinearBar);
    setRange (0.0, 255.0, 1.0);
    setValue (0.0, sendNotificationAsync);
}

ShowControlSlider::~ShowControlSlider() = default;

String ShowControlSlider::getLabelAddress() const
{
    // Page and row are held from 0 but addressed from 1: page 0, row 2 is "/sc/fade/label/1/3".
    return "/sc/fade/label/" + String (page + 1) + "/" + String (rowIndex + 1);
}

String ShowControlSlider::getLevelAddress() const
{
    return "/sc/fade/run/" + String (page + 1) + "/" + String (rowIndex + 1);
}

void ShowControlSlider::setRow (std::unique_ptr<ShowControlModel> newRow, bool deleteOld)
{
    // Must come before the move, which destroys the old row object. Without deleteOld only that
    // object goes and the row stays in the show.
    if (deleteOld && row != nullptr)
        row->deleteShowControl();
    row = std::move (newRow);
    setValue (getValue(), sendNotificationAsync);
    if (row != nullptr)
    {
        lookId = row->getIntColumn ("LookID");
        cuelistId = row->getIntColumn ("CuelistID");
        override = row->getIntColumn ("Override") != 0;
    }
}

void ShowControlSlider::setLabel (const String& text)
{
    label = text;
    // The value has not changed, so the slider has to be told to ask getTextFromValue() again.
    updateText();
}

String ShowControlSlider::getTextFromValue (double)
{
    return label;
}

void ShowControlSlider::refresh()
{
    auto* osc = OscFeedbackSender::getInstance();
    // An empty fader still reports, with an empty label and level 0, so a surface does not go on
    // showing the previous element.
    if (row == nullptr)
    {
        setEnabled (false);
        setLabel ({});
        setColour (Slider::backgroundColourId, GuiPalette::darkestColour);
        osc->sendString (getLabelAddress(), {});
        osc->sendFloat (getLevelAddress(), {}, 0.0f);
        return;
    }

    setColour (Slider::backgroundColourId, GuiPalette::darkestColour.withAlpha ((uint8) 0x1A));
    const auto triggerText = ElementTriggers::describe (*row);
    // A name set on the row wins over the name of the look or cue list it plays.
    String name = row->getStringColumn ("Name");
    if (name.isEmpty())
        name = hasLook() ? LookModel (lookId).getStringColumn ("Name") : CuelistModel (cuelistId).getName();
    // The fader draws its label at every paint: a long name is shown cut, OSC gets it whole.
    auto oscLabel = label;
    if (hasLook() || hasCuelist())
    {
        const String separator = hasLook() ? " " : "";
        setEnabled (true);
        setLabel (triggerText + separator + shownOutsideText (name));
        oscLabel = triggerText + separator + name;
    }
    osc->sendString (getLabelAddress(), oscLabel);
    osc->sendFloat (getLevelAddress(), {}, (float) (getValue() / 255.0));
}

void ShowControlSlider::sendFeedback()
{
    // Halves 0..255 to MIDI's 0..127, cut to a whole number: 255 gives 127, 2 gives 1 and 1 gives
    // 0.
    const int midiValue = (int) (getValue() * 0.5);
    for (auto& trigger : triggers)
        if (auto* midi = dynamic_cast<const HalvixEventMidi*> (trigger.get()))
        {
            // Status bytes 0x80 to 0x8F are note-off and 0x90 to 0x9F note-on, over all 16
            // channels. Other messages get the halved level itself.
            const auto& m = midi->message;
            // Notes are on/off feedback: full velocity from level 2 on.
            const bool note = m.getRawDataSize() > 0 && m.getRawData()[0] >= 0x80 && m.getRawData()[0] <= 0x9F;
            MidiMessage feedback;
            if (makeMidiFeedback (m, note ? (midiValue > 0 ? 127 : 0) : midiValue, feedback))
                sendMidiFeedback (feedback);
        }
    OscFeedbackSender::getInstance()->sendFloat (getLevelAddress(), {}, (float) (getValue() / 255.0));
}

void ShowControlSlider::clear()
{
    // The strip releases the fader while its row and ids are still in place. refresh() comes last,
    // as it needs the row gone to show the fader empty.
    strip.releaseFader (*this);
    if (row != nullptr)
        row->deleteShowControl();
    row.reset();
    setValue (0.0, sendNotificationAsync);
    refresh();
}

void ShowControlSlider::sliderValueChanged (Slider* slider)
{
    // A slider does not notify for a value it already has, so two partners that follow each other
    // come to rest instead of calling back and forth.
    setValue (slider->getValue(), sendNotificationSync);
}

void ShowControlSlider::paint (Graphics& g)
{
    Slider::paint (g);
    if (selected && isShowControlEditMode())
        g.fillAll (Colour (0xFFFFFF00).withAlpha (0.5f));
}

void ShowControlSlider::mouseDown (const MouseEvent& e)
{
    move.pressed (e);
    // A right press on a filled fader pulls the level to 0, in edit mode too, and goes no further:
    // it neither selects nor starts a slider drag. The player build ignores it.
    if (row != nullptr && e.mods.isRightButtonDown())
    {
        if (! isPlayerBuild())
            setValue (0.0, sendNotificationAsync);
        return;
    }
    if (! isShowControlEditMode())
    {
        Slider::mouseDown (e);
        return;
    }
    if (row == nullptr)
        return;

    // Read before the selection is cleared, so a plain click on a selected fader deselects it
    // instead of selecting it again. With Shift the other faders stay selected.
    const bool wasSelected = selected;
    if (! e.mods.isShiftDown())
        showControlClearSelection();
    selected = ! wasSelected;
    repaint();
    if (showPrefsWindow != nullptr)
    {
        // Gathered afresh from the whole strip, so the dialog gets the selection as it stands
        // after this click.
        std::vector<ShowControlSlider*> selection;
        for (auto* fader : strip.getFaders())
            if (fader->selected)
                selection.push_back (fader);
        showPrefsWindow->setSelectedFaders (std::move (selection));
        showPrefsWindow->updateFromSelection (false);
    }
}

void ShowControlSlider::mouseDrag (const MouseEvent& e)
{
    if (! isShowControlEditMode())
    {
        // The level follows only a left press that Escape or a box has not ended.
        if (move.followsPointer())
            Slider::mouseDrag (e);
        return;
    }
    // The strip holds the drag: a move never leaves it.
    if (row != nullptr)
        move.dragged (e, strip, "SCSlider", *this, false);
}

void ShowControlSlider::mouseUp (const MouseEvent& e)
{
    move.released();
    Slider::mouseUp (e);
}

void ShowControlSlider::focusGained (FocusChangeType)
{
    // An open library follows the keyboard focus to the fader's element; a look goes before a cue
    // list, as in hasCuelist().
    if (libraryWindow == nullptr)
        return;
    if (lookId > 0)
        selectCueInLibrary (lookId);
    else if (cuelistId > 0)
        selectCuelistInLibrary (cuelistId);
}
