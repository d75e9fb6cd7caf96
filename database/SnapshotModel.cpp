/*
 * Keeps a snapshot as one Snapshots row plus one SnapshotElements row for each element added,
 * linked by SnapshotID. The element methods use the model's current id, so the model needs the id
 * of a stored row first, from create or from its constructor.
 */
#include "database/SnapshotModel.h"

void SnapshotModel::create (const juce::String& name)
{
    setId (database().execInsert ("INSERT INTO Snapshots(Name) VALUES('" + escapedForSql (name) + "')"));
    announce();
}

void SnapshotModel::addElement (int showControlId, float value)
{
    database().execQuery ("INSERT INTO SnapshotElements(SnapshotID,ShowControlID,Value) VALUES("
                          + juce::String (getId()) + "," + juce::String (showControlId) + ","
                          + formatFixedFloat (value) + ")");
}

// The Snapshots row, its id and its triggers stay, so the same snapshot can be filled again with
// addElement.
void SnapshotModel::deleteElements()
{
    database().execQuery ("DELETE FROM SnapshotElements WHERE SnapshotID=" + juce::String (getId()));
    announce();
}

std::vector<SnapshotElementModel> SnapshotModel::getElements() const
{
    return makeModels<SnapshotElementModel> (
        queryIds ("SELECT SnapshotElementID FROM SnapshotElements WHERE SnapshotID = " + juce::String (getId())));
}

std::vector<SnapshotModel::ElementValue> SnapshotModel::getElementValues() const
{
    std::vector<ElementValue> values;
    for (auto q = database().execQuery ("SELECT ShowControlID, Value FROM SnapshotElements WHERE SnapshotID = "
                                        + juce::String (getId()));
         ! q.eof(); q.nextRow())
        values.push_back ({ q.getIntField (0, 0), (float) q.getFloatField (1, 0.0) });
    return values;
}

void SnapshotModel::deleteSnapshot()
{
    // Triggers has no foreign key on SnapshotID, so the schema would leave these rows behind; the
    // elements go by ON DELETE CASCADE.
    deleteAllTriggers();
    database().execQuery ("DELETE FROM Snapshots WHERE SnapshotID=" + juce::String (getId()));
}

std::vector<SnapshotModel> SnapshotModel::getAll()
{
    return makeModels<SnapshotModel> (queryIds ("SELECT SnapshotID FROM Snapshots"));
}
