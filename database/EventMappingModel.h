/*
    One row of EventMappings, the show's remote-control configuration: which
    input event (source and its text form) runs which remote action with
    which parameter text. No operation announces a change: the event handler
    reloads the mappings itself. Message thread.
*/
#pragma once

#include "database/DbModel.h"

class EventMappingModel : public DbModel
{
public:
    explicit EventMappingModel (int rowId = 0) : DbModel ("EventMappings", "EventMappingID", rowId) {}

    void create (int source, const juce::String& event, int action, const juce::String& actionParam);
    void deleteMapping();

    // Ordered by source, then by the event text.
    static std::vector<EventMappingModel> getAll();
};
