/*
    One row of Snapshots: a snapshot, with the trigger operations that start it.
    Message thread.
*/
#pragma once

#include "database/TriggerOwnerModel.h"

class SnapshotModel : public TriggerOwnerModel
{
public:
    explicit SnapshotModel (int id = 0) : TriggerOwnerModel ("Snapshots", "SnapshotID", id) {}
};
