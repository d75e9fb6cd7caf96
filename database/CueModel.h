/*
    One row of Cues: a cue, with the trigger operations that start it.
    Message thread.
*/
#pragma once

#include "database/TriggerOwnerModel.h"

class CueModel : public TriggerOwnerModel
{
public:
    explicit CueModel (int id = 0) : TriggerOwnerModel ("Cues", "CueID", id) {}
};
