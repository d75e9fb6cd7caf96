/*
    One row of ShowControls: a button or submaster fader of the show-control
    grid that plays a look, a palette or a cue list (-1 for the one it does
    not use), with the trigger operations that start it. Message thread.
*/
#pragma once

#include "database/TriggerOwnerModel.h"

class ShowControlModel : public TriggerOwnerModel
{
public:
    explicit ShowControlModel (int rowId = 0) : TriggerOwnerModel ("ShowControls", "ShowControlID", rowId) {}

    void create (int lookId, int cuelistId);
    // Its triggers first (one announcement each), then the row and its snapshot elements.
    void deleteShowControl();

    static std::vector<ShowControlModel> getAllSubmasters();
    static std::vector<ShowControlModel> getAllButtons();
};
