/*
 * Keeps the observer list under the Pendra lock and calls observers in order while holding it.
 * Models raise events with that lock already held, so notify depends on the lock being re-entrant.
 */
#include "triggers/PendraObservable.h"

#include "triggers/PendraComms.h"

#include <algorithm>

void PendraObservable::addObserver (PendraObserver* observer)
{
    const ScopedRankedLock sl (PendraComms::getPendraLock());
    // Duplicates are kept: an observer added twice is called twice per event.
    observers.push_back (observer);
}

void PendraObservable::removeObserver (PendraObserver* observer)
{
    const ScopedRankedLock sl (PendraComms::getPendraLock());

    if (auto it = std::find (observers.begin(), observers.end(), observer); it != observers.end())
        observers.erase (it);
}

void PendraObservable::notify (const PendraEvent& event)
{
    const ScopedRankedLock sl (PendraComms::getPendraLock());

    for (auto* observer : observers)
        observer->pendraEventReceived (event);
}

int PendraObservable::getObserverCount() const
{
    const ScopedRankedLock sl (PendraComms::getPendraLock());
    return (int) observers.size();
}
