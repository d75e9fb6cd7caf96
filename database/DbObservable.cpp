#include "database/DbObservable.h"

#include <algorithm>

void DbObservable::addObserver (DbObserver* observer)
{
    observers.push_back (observer);
}

void DbObservable::removeObserver (DbObserver* observer)
{
    auto it = std::find (observers.begin(), observers.end(), observer);
    if (it == observers.end())
        return;

    const auto removed = static_cast<size_t> (it - observers.begin());
    observers.erase (it);

    // A walk at or past the removed entry steps back one, so the observer
    // that moved into the removed place is not skipped.
    for (auto* position : activeWalks)
        if (removed <= *position)
            --*position;
}

void DbObservable::notify (const char* table, int id, int kind)
{
    if (suspendDepth > 0)
    {
        lastTable = table;
        lastId = id;
        lastKind = kind;
        pending = true;
        pendingUndone = false;
        return;
    }
    deliver (table, id, kind, false);
}

void DbObservable::markPendingUndone()
{
    pendingUndone = pending;
}

void DbObservable::deliver (const char* table, int id, int kind, bool undone)
{
    const juce::ScopedValueSetter<bool> announcing (announcingUndone, undone);
    // Copied first: the table text may be our own last-table buffer.
    const juce::String tableName (table);
    // Consumed before the walk: an observer that groups its own reads would
    // otherwise be told the same change again when its group ends.
    pending = false;
    pendingUndone = false;

    size_t i = 0;
    activeWalks.push_back (&i);
    struct WalkEnd
    {
        std::vector<size_t*>& walks;
        ~WalkEnd() { walks.pop_back(); }
    } walkEnd { activeWalks };

    // The length is read again at every step: an observer added during the walk is called too.
    // The position wraps to SIZE_MAX when the first entry removes itself, so ++ gives 0.
    for (; i < observers.size(); ++i)
        observers[i]->dbChanged (tableName.toRawUTF8(), id, kind);
}

void DbObservable::suspendNotifications (bool suspend)
{
    suspendDepth += suspend ? 1 : -1;
    if (suspendDepth < 0)
        suspendDepth = 0;

    if (suspendDepth == 0 && pending)
        deliver (lastTable.toRawUTF8(), lastId, lastKind, pendingUndone);
}
