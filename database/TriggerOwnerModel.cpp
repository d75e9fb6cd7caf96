/*
 * Builds the SQL that ties trigger rows to whichever kind of owner the derived class names, by
 * using the owner's id column as the column to match. The writes announce the owner afterwards,
 * even when a delete matched no row.
 */
#include "database/TriggerOwnerModel.h"

// The owner's id column is the column of Triggers that names it.
void TriggerOwnerModel::addTrigger (int source, const juce::String& params)
{
    database().execQuery ("INSERT INTO Triggers(" + getIdColumn() + ", Source, Params) VALUES("
                          + juce::String (getId()) + "," + juce::String (source) + ",'" + escapedForSql (params)
                          + "')");
    announce();
}

void TriggerOwnerModel::deleteTriggersBySource (int source)
{
    database().execQuery ("DELETE FROM Triggers WHERE " + getIdColumn() + "=" + juce::String (getId())
                          + " AND Source=" + juce::String (source));
    announce();
}

void TriggerOwnerModel::deleteTrigger (int triggerId)
{
    // The owner is matched as well as the trigger id, so another owner's trigger is left alone.
    database().execQuery ("DELETE FROM Triggers WHERE " + getIdColumn() + "=" + juce::String (getId())
                          + " AND TriggerID=" + juce::String (triggerId));
    announce();
}

void TriggerOwnerModel::deleteAllTriggers()
{
    // getTriggers has collected the ids before the first delete, so the loop does not read from
    // rows that are being removed.
    for (auto& trigger : getTriggers())
        deleteTrigger (trigger.getId());
}

TriggerModel TriggerOwnerModel::findTrigger (int source) const
{
    return TriggerModel (queryInt ("SELECT TriggerID FROM Triggers WHERE " + getIdColumn() + "="
                                   + juce::String (getId()) + " AND Source=" + juce::String (source)));
}

std::vector<TriggerModel> TriggerOwnerModel::getTriggers() const
{
    return makeModels<TriggerModel> (
        queryIds ("SELECT TriggerID FROM Triggers WHERE " + getIdColumn() + " = " + juce::String (getId())));
}
