#include "database/FdFixtureModeModel.h"

#include "database/FdFixtureModel.h"

std::vector<FdChannelModel> FdFixtureModeModel::getChannels() const
{
    if (getId() == genericDimmerId)
        return { FdChannelModel (-1) };
    return makeModels<FdChannelModel> (
        queryIds ("SELECT ChannelID FROM FdChannels WHERE FixtureModeID = " + juce::String (getId())));
}

juce::String FdFixtureModeModel::getFullName() const
{
    if (getId() == genericDimmerId)
        return "Dimmer";
    const FdFixtureModel fixture (getIntColumn ("FixtureID"));
    return fixture.getStringColumn ("Name") + ":" + getStringColumn ("Name");
}
