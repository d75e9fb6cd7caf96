/*
    The trigger operations that a cue, a show-control element and a snapshot
    share: add, find, list and delete the Triggers rows that name the owner in
    its own column. Every change is announced under the owner's table and id.
    Message thread.
*/
#pragma once

#include "database/DbModel.h"
#include "database/TriggerModel.h"

class TriggerOwnerModel : public DbModel
{
public:
    void addTrigger (int source, const juce::String& params);
    void deleteTriggersBySource (int source);
    void deleteTrigger (int triggerId);
    // One announcement per trigger.
    void deleteAllTriggers();
    // The first trigger of the source, or id 0.
    TriggerModel findTrigger (int source) const;
    std::vector<TriggerModel> getTriggers() const;

protected:
    TriggerOwnerModel (const juce::String& tableName, const juce::String& idColumnName, int rowId)
        : DbModel (tableName, idColumnName, rowId)
    {
    }
};
