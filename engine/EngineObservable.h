/*
    The observer pair through which windows and tasks follow an engine layer.
    Observers are called on the thread that changes the layer (often the engine
    thread, inside the merge, with the engine layer lock held): an observer only
    stores the event for a message-thread timer, never blocks and never takes the
    output lock. Adding and removing run under the engine layer lock.
*/
#pragma once

#include <vector>

class DmxEngineLayer;

// The event argument of engineLayerChanged: 0..6 a new LayerState (arg 0),
// 7 the layer is being deleted, 8 its position changed (arg 1).
enum EngineLayerEvent
{
    layerDeleted = 7,
    positionChanged = 8
};

class EngineObserver
{
public:
    virtual ~EngineObserver() = default;
    virtual void engineLayerChanged (DmxEngineLayer* layer, int event, int arg, int timeMs) = 0;
};

class EngineObservable
{
public:
    virtual ~EngineObservable() = default;

    void addObserver (EngineObserver* observer);
    // Erases the first equal entry, keeping the order of the rest.
    void removeObserver (EngineObserver* observer);

protected:
    // Calls every observer in registration order, on the calling thread.
    void notify (DmxEngineLayer* layer, int event, int arg, int timeMs);

private:
    std::vector<EngineObserver*> observers;
};
