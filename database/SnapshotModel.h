/*
    One row of Snapshots: a stored state of show-control elements, with the
    trigger operations that recall it. Deleting the row deletes its elements
    in the database itself. Message thread.
*/
#pragma once

#include "database/SnapshotElementModel.h"
#include "database/TriggerOwnerModel.h"

class SnapshotModel : public TriggerOwnerModel
{
public:
    explicit SnapshotModel (int rowId = 0) : TriggerOwnerModel ("Snapshots", "SnapshotID", rowId) {}

    void create (const juce::String& name);
    // Silent: observers hear of a stored snapshot from create or deleteElements.
    void addElement (int showControlId, float value);
    void deleteElements();
    std::vector<SnapshotElementModel> getElements() const;
    // The ShowControlID and Value columns of the same rows in the same order, read at once.
    struct ElementValue
    {
        int showControlId;
        float value;
    };
    std::vector<ElementValue> getElementValues() const;
    // Its triggers first (one announcement each), then the row and its elements.
    void deleteSnapshot();

    static std::vector<SnapshotModel> getAll();
};
