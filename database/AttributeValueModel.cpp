#include "database/AttributeValueModel.h"
#include "core/OutsideText.h"

#include <cstdio>

int AttributeValueModel::getChannel() const
{
    return getIntColumn ("Channel");
}

int AttributeValueModel::getValue() const
{
    return getIntColumn ("Value");
}

juce::String AttributeValueModel::getValueText() const
{
    const float percent = (float) getValue() * 100.0f / 255.0f;
    char text[32];
    std::snprintf (text, sizeof (text), "%.0f%%", (double) percent);
    return text;
}

juce::String AttributeValueModel::getChannelName() const
{
    const int channel = getChannel();
    if (channel == -1)
        return "Dimmer";

    auto q = database().execQuery (
        "SELECT FdChannels.ShortName FROM AttributeValues"
        " INNER JOIN Tweaks ON (AttributeValues.TweakID = Tweaks.TweakID)"
        " INNER JOIN Groups ON (Tweaks.GroupID = Groups.GroupID)"
        " INNER JOIN GroupDevices ON (Groups.GroupID = GroupDevices.GroupID)"
        " INNER JOIN PatchedFixtures ON (GroupDevices.DeviceNumber = PatchedFixtures.DeviceNumber)"
        " INNER JOIN FdChannels ON (PatchedFixtures.FixtureModeID = FdChannels.FixtureModeID)"
        " WHERE AttributeValues.AttrValueID=" + juce::String (getId())
        + " AND FdChannels.ChannelNumber=" + juce::String (channel + 1));
    if (q.eof())
        return "UNKNOWN";
    return textFromOutsideBytes (q.getStringField (0, ""));
}

juce::String AttributeValueModel::getSummaryText() const
{
    return getChannelName() + "=" + getValueText() + " ";
}
