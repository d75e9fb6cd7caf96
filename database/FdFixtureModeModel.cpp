/*
 * Answers a mode's channels, span and full name by querying on its id; the generic dimmer gets
 * fixed answers before any query.
 */
#include "database/FdFixtureModeModel.h"

#include "database/FdFixtureModel.h"

#include <algorithm>

std::vector<FdChannelModel> FdFixtureModeModel::getChannels() const
{
    if (getId() == genericDimmerId)
        return { FdChannelModel (-1) };
    return makeModels<FdChannelModel> (
        queryIds ("SELECT ChannelID FROM FdChannels WHERE FixtureModeID = " + juce::String (getId())));
}

std::optional<int> FdFixtureModeModel::getChannelSpan() const
{
    if (getId() == genericDimmerId)
        return 1;
    const auto id = juce::String (getId());
    // MAX over no rows yields NULL, not an empty result, so an unknown mode must be ruled out
    // first.
    if (! hasRows ("SELECT 1 FROM FdFixtureModes WHERE FixtureModeID = " + id))
        return std::nullopt;
    // Channels numbered 1, 2 and 4 give 4; a negative result becomes 0.
    return std::max (0, queryInt ("SELECT MAX(ChannelNumber) FROM FdChannels WHERE FixtureModeID = " + id));
}

juce::String FdFixtureModeModel::getFullName() const
{
    if (getId() == genericDimmerId)
        return "Dimmer";
    const FdFixtureModel fixture (getIntColumn ("FixtureID"));
    return fixture.getStringColumn ("Name") + ":" + getStringColumn ("Name");
}
