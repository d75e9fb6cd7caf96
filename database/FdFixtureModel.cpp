/*
 * Builds a fixture's modes from their ids, in no promised order.
 */
#include "database/FdFixtureModel.h"

std::vector<FdFixtureModeModel> FdFixtureModel::getModes() const
{
    return makeModels<FdFixtureModeModel> (
        queryIds ("SELECT FixtureModeID FROM FdFixtureModes WHERE FixtureID = " + juce::String (getId())));
}
