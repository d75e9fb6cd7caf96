/*
    The observer list of the show database and the batching of its change
    notifications: while notifications are suspended (a window's batch or an
    open transaction) only the last change is remembered and it is announced
    once when the suspension ends.

    Not locked: message thread only. A worker thread's changes reach it
    through its WorkerConnection, which hands them to the message thread.
*/
#pragma once

#include "database/DbObserver.h"

#include <juce_core/juce_core.h>
#include <vector>

class DbObservable
{
public:
    DbObservable() = default;
    virtual ~DbObservable() = default;

    // Appends; the same observer may stand twice.
    void addObserver (DbObserver* observer);
    // Erases the first entry equal to observer; safe while a notification is under way.
    void removeObserver (DbObserver* observer);

    void notify (const char* table, int id, int kind);

    // true deepens the suspension, false lifts one level (never below 0) and
    // delivers the pending change when the depth reaches 0.
    void suspendNotifications (bool suspend);

    int getSuspendDepth() const { return suspendDepth; }

    // A change waiting to be announced that was stored (not one a rolled-back transaction undid).
    bool hasPendingStoredChange() const { return pending && ! pendingUndone; }
    // The change waiting to be announced was undone (a rolled-back transaction): observers
    // still hear it, to show the rows as they are again, and can tell that nothing was stored.
    void markPendingUndone();
    // True while the change being announced is one that was undone.
    bool isAnnouncingUndoneChange() const { return announcingUndone; }

private:
    void deliver (const char* table, int id, int kind, bool undone);

    std::vector<DbObserver*> observers;
    // Positions of the notification walks under way, so that removal keeps them on course.
    std::vector<size_t*> activeWalks;

    bool pending = false;
    int suspendDepth = 0;
    juce::String lastTable;
    int lastId = 0;
    int lastKind = 0;
    bool pendingUndone = false;
    bool announcingUndone = false;

    JUCE_DECLARE_NON_COPYABLE (DbObservable)
};
