/*
 * Passes key presses and key state changes on to the event handler, which is looked up again for
 * each event and given the key state reader each time, so a handler created anew can tell which
 * keys are down from its first key on.
 */
#include "app/EventHandlerKeyListener.h"
#include "app/DragEnding.h"
#include "triggers/HalvixEventHandler.h"

namespace
{
HalvixEventHandler& handlerWithKeyboard()
{
    auto* handler = HalvixEventHandler::getInstance();
    handler->setKeyStateReader ([] (int code) { return KeyPress::isKeyCurrentlyDown (code); });
    return *handler;
}

class EventHandlerKeyListener final : public KeyListener
{
public:
    bool keyPressed (const KeyPress& key, Component*) override
    {
        // Escape during a drag ends the drag, dropping nothing; without one it is a key trigger.
        if (key == KeyPress::escapeKey && endDragsInProgress())
            return true;
        return handlerWithKeyboard().keyPressed (toKeyStroke (key));
    }

    bool keyStateChanged (bool, Component*) override
    {
        handlerWithKeyboard().keyStateChanged();
        // False leaves the change to the other listeners as well.
        return false;
    }
};
} // namespace

KeyStroke toKeyStroke (const KeyPress& key)
{
    return KeyStroke (key.getKeyCode(), key.getModifiers().getRawFlags(), key.getTextCharacter());
}

KeyListener* getEventHandlerKeyForwarder()
{
    static EventHandlerKeyListener listener;
    // Installs the key state reader now, before a first key arrives.
    handlerWithKeyboard();
    return &listener;
}
