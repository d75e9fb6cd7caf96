#include "engine/TimelineObservable.h"

#include <algorithm>

void TimelineObservable::addObserver (TimelineObserver* observer)
{
    observers.push_back (observer);
}

void TimelineObservable::removeObserver (TimelineObserver* observer)
{
    auto it = std::find (observers.begin(), observers.end(), observer);
    if (it != observers.end())
        observers.erase (it);
}

void TimelineObservable::notify (int kind, int index)
{
    // A copy, so an observer may remove itself from within its callback.
    const auto current = observers;
    for (auto* observer : current)
        observer->timelineSelectionChanged (kind, index);
}
