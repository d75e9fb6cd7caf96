/*
 * Reads one attribute value's row and words it for display. The summary joins the channel's name
 * and its level; the name comes from the fixture library through the tweak's group and its patched
 * devices, with fallbacks for dimmers. Nothing is cached, so each call queries again.
 */
#include "database/AttributeValueModel.h"
#include "core/DmxPercent.h"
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
    return dmxLevelPercentText (getValue());
}

juce::String AttributeValueModel::getChannelName() const
{
    const int channel = getChannel();
    if (channel == -1)
        return "Dimmer";

    // The stored channel counts from 0 and the library from 1, so channel 0 looks up ChannelNumber
    // 1. A group with several devices can match several rows, of which the first returned is used.
    auto q = database().execQuery (
        "SELECT FdChannels.ShortName FROM AttributeValues"
        " INNER JOIN Tweaks ON (AttributeValues.TweakID = Tweaks.TweakID)"
        " INNER JOIN Groups ON (Tweaks.GroupID = Groups.GroupID)"
        " INNER JOIN GroupDevices ON (Groups.GroupID = GroupDevices.GroupID)"
        " INNER JOIN PatchedFixtures ON (GroupDevices.DeviceNumber = PatchedFixtures.DeviceNumber)"
        " INNER JOIN FdChannels ON (PatchedFixtures.FixtureModeID = FdChannels.FixtureModeID)"
        " WHERE AttributeValues.AttrValueID=" + juce::String (getId())
        + " AND FdChannels.ChannelNumber=" + juce::String (channel + 1));
    // Only channel 0 can be a generic dimmer's; a higher one without a library row stays
    // "UNKNOWN".
    if (q.eof())
        return channel == 0 && isOnGenericDimmer() ? "Dimmer" : "UNKNOWN";
    return textFromOutsideBytes (q.getStringField (0, ""));
}

bool AttributeValueModel::isOnGenericDimmer() const
{
    // A generic dimmer has no library channels: its one channel is its dimmer.
    auto q = database().execQuery (
        "SELECT count(*) FROM AttributeValues"
        " INNER JOIN Tweaks ON (AttributeValues.TweakID = Tweaks.TweakID)"
        " INNER JOIN GroupDevices ON (Tweaks.GroupID = GroupDevices.GroupID)"
        " INNER JOIN PatchedFixtures ON (GroupDevices.DeviceNumber = PatchedFixtures.DeviceNumber)"
        " WHERE AttributeValues.AttrValueID=" + juce::String (getId()) + " AND PatchedFixtures.FixtureModeID=-1");
    // One generic dimmer in the group is enough, even among other fixtures.
    return ! q.eof() && q.getIntField (0) > 0;
}

juce::String AttributeValueModel::getSummaryText() const
{
    // The closing blank lets summaries be strung together, as in "Dimmer=50% ".
    return getChannelName() + "=" + getValueText() + " ";
}
