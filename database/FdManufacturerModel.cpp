/*
 * Leads from manufacturers to their fixtures, building models from queried ids.
 */
#include "database/FdManufacturerModel.h"

std::vector<FdManufacturerModel> FdManufacturerModel::getAll()
{
    return makeModels<FdManufacturerModel> (queryIds ("SELECT ManufacturerID FROM FdManufacturers ORDER BY Name"));
}

std::vector<FdFixtureModel> FdManufacturerModel::getFixtures() const
{
    // No ORDER BY: unlike getAll, the order is not guaranteed.
    return makeModels<FdFixtureModel> (
        queryIds ("SELECT FixtureID FROM FdFixtures WHERE ManufacturerID = " + juce::String (getId())));
}
