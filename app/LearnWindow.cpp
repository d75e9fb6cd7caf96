/*
 * Waits for one key, MIDI message or surface event, stores it in the matching learned member and
 * ends the modal state with a result naming its kind. Input arrives by two routes, the window's
 * own key listener and the event handler's observers, and both end in learn.
 */
#include "app/LearnWindow.h"
#include "events/HalvixEvent.h"
#include "triggers/HalvixEventHandler.h"

LearnWindow::LearnWindow()
    : AlertWindow (TRANS ("Waiting for controller message"),
                   TRANS ("Press a key, or activate something on a pendra or MIDI controller"),
                   MessageBoxIconType::NoIcon)
{
    addButton (TRANS ("Cancel"), cancelled);
    // The keys go to the window itself, so the button must not take the focus.
    for (auto* child : getChildren())
        if (dynamic_cast<Button*> (child) != nullptr)
            child->setWantsKeyboardFocus (false);
    setWantsKeyboardFocus (true);

    HalvixEventHandler::getInstance()->addObserver (this);
    // As its own key listener the window sees a key before the alert box's handling of Escape and
    // Return.
    addKeyListener (this);
}

LearnWindow::~LearnWindow()
{
    // Closing the window must not bring a new handler into being during shut-down.
    if (auto* handler = HalvixEventHandler::getInstanceWithoutCreating())
        handler->removeObserver (this);
    removeKeyListener (this);
}

void LearnWindow::learn (Result result)
{
    learned = true;
    exitModalState (result);
}

bool LearnWindow::keyPressed (const KeyPress& key, Component*)
{
    learnedKey = key;
    learn (learnedKeyPress);
    return true;
}

bool LearnWindow::eventReceived (const HalvixEvent& event)
{
    // The window stays an observer until it is destroyed, so later events must not replace what
    // was learned.
    if (learned)
        return true;
    if (auto* key = dynamic_cast<const HalvixEventKbd*> (&event))
    {
        // A release belongs to a key pressed before the window opened.
        if (! key->isDown)
            return true;
        learnedKey = KeyPress (key->key.getKeyCode(), ModifierKeys (key->key.getModifierFlags()), key->key.getTextCharacter());
        learn (learnedKeyPress);
        return false;
    }
    if (auto* midi = dynamic_cast<const HalvixEventMidi*> (&event))
    {
        learnedMessage = midi->message;
        learn (learnedMidi);
        return false;
    }
    if (auto* surface = dynamic_cast<const HalvixEventPendra*> (&event))
    {
        learnedEvent = surface->event;
        learn (learnedSurface);
        return false;
    }
    return true;
}
