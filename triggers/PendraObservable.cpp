#include "triggers/PendraObservable.h"

#include "triggers/PendraComms.h"

#include <algorithm>

void PendraObservable::addObserver (PendraObserver* observer)
{
    const juce::ScopedLock sl (PendraComms::getPendraLock());
    observers.push_back (observer);
}

void PendraObservable::removeObserver (PendraObserver* observer)
{
    const juce::ScopedLock sl (PendraComms::getPendraLock());

    if (auto it = std::find (observers.begin(), observers.end(), observer); it != observers.end())
        observers.erase (it);
}

void PendraObservable::notify (const PendraEvent& event)
{
    const juce::ScopedLock sl (PendraComms::getPendraLock());

    for (auto* observer : observers)
        observer->pendraEventReceived (event);
}

int PendraObservable::getObserverCount() const
{
    const juce::ScopedLock sl (PendraComms::getPendraLock());
    return (int) observers.size();
}
