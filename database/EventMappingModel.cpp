/*
 * Stores, deletes and lists event mappings, with the handle's id following the row it created or
 * deleted.
 */
#include "database/EventMappingModel.h"

void EventMappingModel::create (int source, const juce::String& event, int action, const juce::String& actionParam)
{
    // Both texts are escaped because a single quote in them would end the SQL literal early.
    setId (database().execInsert ("INSERT INTO EventMappings(Source, Event, Action, ActionParam) VALUES("
                                  + juce::String (source) + ",'" + escapedForSql (event) + "',"
                                  + juce::String (action) + ",'" + escapedForSql (actionParam) + "')"));
}

void EventMappingModel::deleteMapping()
{
    database().execQuery ("DELETE FROM EventMappings WHERE EventMappingID=" + juce::String (getId()));
    // With id 0 the handle stands for no row.
    setId (0);
}

std::vector<EventMappingModel> EventMappingModel::getAll()
{
    return makeModels<EventMappingModel> (
        queryIds ("SELECT EventMappingID FROM EventMappings ORDER BY Source,Event"));
}
