/*
    One row of SnapshotElements: the stored state of one show-control element
    in a snapshot (1.0 / 0.0 for a button on / off, the level 0-255 for a
    fader). Read with the generic column readers. Message thread.
*/
#pragma once

#include "database/DbModel.h"

class SnapshotElementModel : public DbModel
{
public:
    explicit SnapshotElementModel (int rowId = 0) : DbModel ("SnapshotElements", "SnapshotElementID", rowId) {}
};
