/*
    The observer pair through which the cue list editor hears what the user
    selected on its timeline: kind 0 an audio event was selected, 1 the
    audio-event selection was cleared, 2 the cue bar with that index was
    clicked; and of a fade-handle drag: 3 a press took a handle (nothing
    written yet), 4 that drag was cancelled and its cue put back as the press
    found it. Message thread only.
*/
#pragma once

#include <vector>

class TimelineObserver
{
public:
    virtual ~TimelineObserver() = default;
    virtual void timelineSelectionChanged (int kind, int index) = 0;
};

class TimelineObservable
{
public:
    virtual ~TimelineObservable() = default;

    void addObserver (TimelineObserver* observer);
    // Erases the first equal entry, keeping the order of the rest.
    void removeObserver (TimelineObserver* observer);
    // Calls every observer in registration order.
    void notify (int kind, int index);

private:
    std::vector<TimelineObserver*> observers;
};
