/*
    Where input-event observers subscribe, without the event hub: while the
    event handler exists it installs itself here, so code below it (the engine
    layers) subscribes through this small seam and includes nothing of the hub.
    Message thread; getCurrent may be read from any thread.
*/
#pragma once

class HalvixEventObserver;

class HalvixEventSubscriptions
{
public:
    virtual ~HalvixEventSubscriptions() = default;

    // Observers are not owned; each removes itself before it is destroyed.
    virtual void addObserver (HalvixEventObserver* observer) = 0;
    virtual void removeObserver (HalvixEventObserver* observer) = 0;

    // The running event handler's subscriptions; null before it is made and after it is deleted.
    static HalvixEventSubscriptions* getCurrent();

protected:
    // The handler installs itself when made and removes itself when deleted.
    static void install (HalvixEventSubscriptions* subscriptions);
    static void uninstall (HalvixEventSubscriptions* subscriptions);
};
