/*
    A value-range row of the fixture library (FdChannelRange). The library is attached to the show's
    connection as "Fixtures". The scripting thread reads modes and channels
    while a script runs; otherwise the message thread.
*/
#pragma once

#include "database/DbModel.h"

class FdChannelRangeModel : public DbModel
{
public:
    explicit FdChannelRangeModel (int rowId = 0) : DbModel ("FdChannelRange", "ChannelRangeID", rowId) {}
};
