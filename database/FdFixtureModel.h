/*
    A fixture row of the fixture library (FdFixtures). The library is attached to the show's
    connection as "Fixtures". The scripting thread reads modes and channels
    while a script runs; otherwise the message thread.
*/
#pragma once

#include "database/DbModel.h"
#include "database/FdFixtureModeModel.h"

class FdFixtureModel : public DbModel
{
public:
    explicit FdFixtureModel (int rowId = 0) : DbModel ("FdFixtures", "FixtureID", rowId) {}

    std::vector<FdFixtureModeModel> getModes() const;
};
