/*
    A manufacturer row of the fixture library (FdManufacturers). The library is attached to the show's
    connection as "Fixtures". The scripting thread reads modes and channels
    while a script runs; otherwise the message thread.
*/
#pragma once

#include "database/DbModel.h"
#include "database/FdFixtureModel.h"

class FdManufacturerModel : public DbModel
{
public:
    explicit FdManufacturerModel (int rowId = 0) : DbModel ("FdManufacturers", "ManufacturerID", rowId) {}

    // Every manufacturer, ordered by name.
    static std::vector<FdManufacturerModel> getAll();
    std::vector<FdFixtureModel> getFixtures() const;
};
