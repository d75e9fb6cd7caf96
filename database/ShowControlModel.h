/*
    One row of ShowControls: a show-control element (a button or fader of the show-control grid), with the trigger operations that start it.
    Message thread.
*/
#pragma once

#include "database/TriggerOwnerModel.h"

class ShowControlModel : public TriggerOwnerModel
{
public:
    explicit ShowControlModel (int id = 0) : TriggerOwnerModel ("ShowControls", "ShowControlID", id) {}
};
