#include "showcontrol/ShowControlButton.h"
#include "core/OutsideText.h"
#include "app/Application.h"
#include "showcontrol/ElementTriggers.h"
#include "app/GuiPalette.h"
#include "core/DialogService.h"
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "database/TriggerModel.h"
#include "editors/LibraryWindow.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "showcontrol/EventButtonPanel.h"
#include "showcontrol/MidiFeedback.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/ShowPrefsWindow.h"
#include "triggers/OscFeedbackSender.h"

namespace
{
// The addresses are built only while the sender is connected: a large grid has many.
bool oscConnected()
{
    return OscFeedbackSender::getInstance()->isConnected();
}

void sendOscLabel (const ShowControlButton& b, const String& text)
{
    if (oscConnected())
        OscFeedbackSender::getInstance()->sendString (b.getLabelAddress(), text);
}

void sendOscState (const ShowControlButton& b, bool on)
{
    if (oscConnected())
        OscFeedbackSender::getInstance()->sendFloat (b.getStateAddress(), {}, on ? 1.0f : 0.0f);
}
} // namespace

Colour radioGroupColour (int radioGroup)
{
    static const Colour colours[] = { Colour (255, 68, 68), Colour (255, 255, 68), Colour (68, 255, 68),
                                      Colour (68, 68, 255) };
    return colours[((radioGroup % 4) + 4) % 4];
}

ShowControlButton::ShowControlButton (EventButtonPanel& owner, int pageIndex, int rowIndex, int columnIndex)
    : panel (owner), page (pageIndex), gridRow (rowIndex), gridColumn (columnIndex)
{
    setName ("SHOWCONTROL_BTN");
    setComponentID ("SHOWCONTROL_BTN");
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
    setEnabled (false);
    sendOscLabel (*this, {});
}

ShowControlButton::~ShowControlButton() = default;

String ShowControlButton::getLabelAddress() const
{
    return "/sc/btn/label/" + String (page + 1) + "/" + String (gridRow + 1) + "/" + String (gridColumn + 1);
}

String ShowControlButton::getStateAddress() const
{
    return "/sc/btn/run/" + String (page + 1) + "/" + String (gridRow + 1) + "/" + String (gridColumn + 1);
}

void ShowControlButton::readRowFlags()
{
    reloadElementIds();
    radioGroup = row->getIntColumn ("RadioGroup");
    momentary = row->getIntColumn ("Momentary") != 0;
    override = row->getIntColumn ("Override") != 0;
}

void ShowControlButton::reloadElementIds()
{
    lookId = row->getIntColumn ("LookID");
    cuelistId = row->getIntColumn ("CuelistID");
}

void ShowControlButton::setElementKey (int key)
{
    if (layer != nullptr && elementKey != key)
        layer->removeObserver (this); // that registration stays until the window unloads all
    elementKey = key;
}

void ShowControlButton::attachLayer (DmxEngineLayer* newLayer)
{
    layer = newLayer;
    layer->addObserver (this);
    layer->setStopped (true);
}

void ShowControlButton::detachLayer()
{
    layer->removeObserver (this);
    layer = nullptr;
}

void ShowControlButton::swapGridPlace (ShowControlButton& other)
{
    std::swap (page, other.page);
    std::swap (gridRow, other.gridRow);
    std::swap (gridColumn, other.gridColumn);
}

void ShowControlButton::setRow (std::unique_ptr<ShowControlModel> newRow, bool deleteOld)
{
    if (deleteOld && row != nullptr)
        row->deleteShowControl();
    row = std::move (newRow);
    if (row != nullptr)
        readRowFlags();
}

void ShowControlButton::stopElement()
{
    // The first release starts a running cue list's fade-out, the second ends it.
    releaseButtonElement (this, false, true, override);
    releaseButtonElement (this, false, true, override);
    setToggleState (false, dontSendNotification);
    removeElementTimeline (this);
}

void ShowControlButton::clear (bool deleteRow)
{
    if (deleteRow && row != nullptr)
    {
        // What plays on the button is released with its row, instead of playing on out of reach;
        // a cue list fades out and the idle report stops its layer as after a click.
        if (layer != nullptr)
        {
            releaseButtonElement (this, false, false, override);
            sendFeedback();
        }
        row->deleteShowControl();
    }
    row.reset();
    lookId = 0;
    cuelistId = 0;
    radioGroup = -1;
    setBodyColours (GuiPalette::darkestColour, GuiPalette::darkestColour);
    setButtonText ({});
    setEnabled (false);
}

void ShowControlButton::refresh()
{
    if (row == nullptr)
    {
        setEnabled (false);
        setButtonText ({});
        setBodyColours (GuiPalette::darkestColour, GuiPalette::darkestColour);
        sendOscLabel (*this, {});
        sendOscState (*this, false);
        return;
    }

    const String triggerText = ElementTriggers::describe (*row);

    String name = row->getStringColumn ("Name");
    if (hasLook() || hasCuelist())
    {
        setEnabled (true);
        setBodyColours (offColour, GuiPalette::lightestColour);
        if (name.isEmpty())
            name = hasLook() ? LookModel (lookId).getStringColumn ("Name") : CuelistModel (cuelistId).getName();
        setButtonText (triggerText + shownOutsideText (name));
    }

    if (radioGroup != 0)
    {
        const auto colour = radioGroupColour (radioGroup);
        setBodyColours (colour.withAlpha (0.2f), colour.withAlpha (0.8f));
    }

    sendOscLabel (*this, name);
    sendOscState (*this, getToggleState());
}

void ShowControlButton::sendFeedback()
{
    const int value = getToggleState() ? 127 : 0;
    for (auto& trigger : triggers)
        if (auto* midi = dynamic_cast<const HalvixEventMidi*> (trigger.get()))
            if (MidiMessage feedback; makeMidiFeedback (midi->message, value, feedback))
                sendMidiFeedback (feedback);
    sendOscState (*this, getToggleState());
}

//==============================================================================
bool ShowControlButton::matchesKeyTrigger (const HalvixEvent& event) const
{
    return ElementTriggers::matchesKey (triggers, event);
}

bool ShowControlButton::matchesMidiTrigger (const HalvixEvent& event) const
{
    return ElementTriggers::matchesMidi (triggers, event);
}

bool ShowControlButton::matchesPendraTrigger (const HalvixEvent& event) const
{
    return ElementTriggers::matchesPendra (triggers, event);
}

bool ShowControlButton::matchesTrigger (const HalvixEvent& event) const
{
    return matchesKeyTrigger (event) || matchesMidiTrigger (event) || matchesPendraTrigger (event);
}

//==============================================================================
void ShowControlButton::engineLayerChanged (DmxEngineLayer*, int event, int, int)
{
    if (event == layerIdle)
        layerWentIdle.store (true);
}

// A click may have started the layer again since it reported idle: that
// report is stale, and stopping the running layer would freeze its levels.
bool ShowControlButton::stopIfStillIdle()
{
    if (layer == nullptr)
        return true;
    const ScopedRankedLock sl (getEngineLayerLock());
    if (layer->getState() != layerIdle)
        return false;
    layer->setStopped (true);
    return true;
}

void ShowControlButton::tick (uint32 nowMs)
{
    if (layerWentIdle.exchange (false) && stopIfStillIdle())
    {
        setToggleState (false, dontSendNotification);
        removeElementTimeline (this);
        if (vertPanel != nullptr)
            vertPanel->resized();
        // A controller's display follows the cue list's end as it follows a click.
        sendFeedback();
    }

    // The long press that reloads a button for editing does not exist in the player.
    if (row != nullptr && ! isPlayerBuild() && isShowControlEditMode() && isDown() && pressStartMs != 0 && nowMs > pressStartMs
        && nowMs - pressStartMs > longPressMs && ! move.isOver())
    {
        stopElement();
        panel.loadButton (ShowControlModel (row->getId()), elementKey, true);
    }
}

//==============================================================================
void ShowControlButton::setBodyColours (Colour off, Colour on)
{
    if (off == offColour && on == onColour)
        return;
    offColour = off;
    onColour = on;
    repaint();
}

void ShowControlButton::paintButton (Graphics& g, bool highlighted, bool down)
{
    // The standard text button, with the body colour kept in the button itself.
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, bodyColourToDraw (getBodyColour (getToggleState())), highlighted, down);
    lf.drawButtonText (g, *this, highlighted, down);
    const auto inner = getLocalBounds().reduced (3);

    if (momentary)
    {
        const int d = jmin (getHeight() / 2, 60);
        const auto base = GuiPalette::darkestColour;
        const Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (inner);
        g.setColour (Colour ((uint8) (base.getRed() / 2), (uint8) (base.getGreen() / 2), (uint8) (base.getBlue() / 2))
                         .withAlpha (0.5f));
        g.fillEllipse ((float) (-d / 2), (float) (getHeight() - d / 2), (float) d, (float) d);
    }

    if (selected && isShowControlEditMode())
    {
        g.setColour (Colours::yellow.withAlpha (0.5f));
        g.fillRect (inner);
    }
}

void ShowControlButton::mouseDown (const MouseEvent& e)
{
    // Every press has its one owner, a right-button one too: its notice ends it, and it moves nothing.
    move.pressed (e);
    if (e.mods.isRightButtonDown())
    {
        getDialogService().showNotice ("Information", "To edit button properties, click on the 'gear' icon below");
        return;
    }
    shiftDown = e.mods.isShiftDown();

    if (isShowControlEditMode())
    {
        pressStartMs = Time::getMillisecondCounter();
        TextButton::mouseDown (e);
        return;
    }

    // The element starts on the press, not on the release.
    setToggleState (momentary ? true : ! getToggleState(), dontSendNotification);
    panel.buttonClicked (this);
}

void ShowControlButton::mouseUp (const MouseEvent& e)
{
    move.released();
    if (e.mods.isRightButtonDown())
        return;
    pressStartMs = 0;
    if (momentary)
    {
        if (isShowControlEditMode())
            setState (buttonNormal); // ends the press without a click of its own
        setToggleState (false, dontSendNotification);
        // The release that ends a move of the button is no click, however the move ended;
        // nor is one whose press a box interrupted. Outside edit mode it releases the flash.
        if (! move.hasMoved() && ! (isShowControlEditMode() && move.isInterrupted()))
            panel.buttonClicked (this);
        return;
    }
    if (isShowControlEditMode())
    {
        if (move.isOver())
            setState (isMouseOver() ? buttonOver : buttonNormal); // ends the press without a click
        else
            TextButton::mouseUp (e);
        return;
    }
    // The press played or released the element. A focus change during the press can have
    // put the framework's button down, and its release would be a second click.
    setState (isMouseOver() ? buttonOver : buttonNormal);
}

void ShowControlButton::mouseDrag (const MouseEvent& e)
{
    if (isShowControlEditMode())
        move.dragged (e, *this, "SCButton", *this, true);
}

void ShowControlButton::focusGained (FocusChangeType)
{
    if (libraryWindow == nullptr)
        return;
    if (lookId >= 1)
        selectCueInLibrary (lookId);
    else if (cuelistId >= 1)
        selectCuelistInLibrary (cuelistId);
}

//==============================================================================
void releaseButtonElement (ShowControlButton* button, bool additive, bool immediate, bool crossfade)
{
    if (button == nullptr || button->getLayer() == nullptr)
        return;
    auto* engine = DmxEngine::getInstance();
    if (button->hasLook())
    {
        engine->releaseLook (button->getElementKey(), additive, crossfade, immediate);
        button->setToggleState (false, dontSendNotification);
    }
    else if (button->getLayer()->getState() != layerIdle)
    {
        engine->releaseCuelist (button->getElementKey(), additive, crossfade);
        // Lit until the engine reports the layer idle.
        if (button->getLayer()->getState() != layerIdle)
            button->setToggleState (true, dontSendNotification);
    }
    // A cue list is marked stopped only once it has stopped: the stop's defaults go out through
    // the merge, which leaves a layer marked stopped out (a look's immediate release stops it).
    if (immediate && (button->hasLook() || button->getLayer()->getState() == layerIdle))
        button->getLayer()->setStopped (true);
}
