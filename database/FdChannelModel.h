/*
    A channel row of the fixture library (FdChannels); the channel id -1 is
    the generic dimmer's one channel. The library is attached to the show's
    connection as "Fixtures". The scripting thread reads modes and channels
    while a script runs; otherwise the message thread.
*/
#pragma once

#include "database/DbModel.h"

class FdChannelModel : public DbModel
{
public:
    explicit FdChannelModel (int rowId = 0) : DbModel ("FdChannels", "ChannelID", rowId) {}
};
