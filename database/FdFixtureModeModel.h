/*
    A fixture-mode row of the fixture library (FdFixtureModes); the mode id
    -1 is the built-in generic dimmer, which has no rows: it names itself
    "Dimmer" and has the one channel -1. The library is attached to the show's
    connection as "Fixtures". The scripting thread reads modes and channels
    while a script runs; otherwise the message thread.
*/
#pragma once

#include "database/DbModel.h"
#include "database/FdChannelModel.h"

#include <optional>

class FdFixtureModeModel : public DbModel
{
public:
    static constexpr int genericDimmerId = -1;

    explicit FdFixtureModeModel (int rowId = 0) : DbModel ("FdFixtureModes", "FixtureModeID", rowId) {}

    std::vector<FdChannelModel> getChannels() const;
    // How many channels a device of this mode spans from its first: up to the highest
    // channel number, since imported numbers may skip one. None when the library lacks the mode.
    std::optional<int> getChannelSpan() const;
    // "fixture name:mode name"; "Dimmer" for the generic dimmer.
    juce::String getFullName() const;
};
