/*
    A channel-mode row of the fixture library (FdChannelModes). The library is attached to the show's
    connection as "Fixtures". The scripting thread reads modes and channels
    while a script runs; otherwise the message thread.
*/
#pragma once

#include "database/DbModel.h"

class FdChannelModeModel : public DbModel
{
public:
    explicit FdChannelModeModel (int rowId = 0) : DbModel ("FdChannelModes", "ChannelModeID", rowId) {}
};
