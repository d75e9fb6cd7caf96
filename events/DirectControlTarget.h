/*
    What remote actions 19 and 20 need of the DMX engine: direct control of
    the channels of a list such as "1,2,3" (channels from 1 across all
    universes). The engine parses and range-checks the lists. Registered in
    RemoteActionTargets by the engine; called on the message thread.
*/
#pragma once

#include <juce_core/juce_core.h>

class DirectControlTarget
{
public:
    virtual ~DirectControlTarget() = default;

    // level 0..1 (clamped) for every listed channel.
    virtual void setDirectControl (const juce::String& channelList, float level) = 0;
    // Channel 0 cancels every channel and ends the list.
    virtual void cancelDirectControl (const juce::String& channelList) = 0;
};
