/*
    The observers of the Pendra comms, in the order they were added; not
    owned. Adding and removing take the Pendra lock (message thread);
    notify is called by the surface models on the comms thread inside the
    cycle, with the Pendra lock held.
*/
#pragma once

#include "triggers/PendraObserver.h"

#include <vector>

class PendraObservable
{
public:
    virtual ~PendraObservable() = default;

    void addObserver (PendraObserver* observer);
    // Removes the first entry equal to it; nothing when absent.
    void removeObserver (PendraObserver* observer);

    void notify (const PendraEvent& event);

    int getObserverCount() const;

private:
    std::vector<PendraObserver*> observers;
};
