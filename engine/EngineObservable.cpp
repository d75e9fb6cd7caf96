/*
 * Keeps a plain list of observer pointers, neither owned nor checked for duplicates: one added
 * twice is called twice.
 */
#include "engine/EngineObservable.h"

#include "engine/EngineLocks.h"

#include <algorithm>

void EngineObservable::addObserver (EngineObserver* observer)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    observers.push_back (observer);
}

void EngineObservable::removeObserver (EngineObserver* observer)
{
    const ScopedRankedLock sl (getEngineLayerLock());
    auto it = std::find (observers.begin(), observers.end(), observer);
    if (it != observers.end())
        observers.erase (it);
}

// Takes no lock itself. An observer that another one's callback removes still gets this event from
// the copy.
void EngineObservable::notify (DmxEngineLayer* layer, int event, int arg, int timeMs)
{
    // A copy, so an observer may remove itself from within its callback.
    const auto current = observers;
    for (auto* observer : current)
        observer->engineLayerChanged (layer, event, arg, timeMs);
}
