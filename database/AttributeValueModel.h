/*
    One row of AttributeValues: a DMX level (0-255) that a tweak sets on a
    channel counted from a fixture's first channel (-1: the fixture's dimmer,
    wherever it lies). Message thread.
*/
#pragma once

#include "database/DbModel.h"

class AttributeValueModel : public DbModel
{
public:
    explicit AttributeValueModel (int rowId = 0) : DbModel ("AttributeValues", "AttrValueID", rowId) {}

    int getChannel() const;
    int getValue() const;
    // The level in percent, e.g. "50%".
    juce::String getValueText() const;
    // "Dimmer" for -1 and for a generic dimmer's channel; else the channel's short name
    // in the fixture library, "UNKNOWN" when not found.
    juce::String getChannelName() const;
    // Name, "=", value text and a blank.
    juce::String getSummaryText() const;

private:
    bool isOnGenericDimmer() const;
};
