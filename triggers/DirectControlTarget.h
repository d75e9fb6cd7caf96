/*
    What remote actions 19 and 20 need of the DMX engine: direct overrides
    of absolute channels (universe x 512 + channel, from 0). The event handler
    parses and range-checks the channel lists. Registered in
    RemoteActionTargets by the engine; called on the message thread.
*/
#pragma once

class DirectControlTarget
{
public:
    virtual ~DirectControlTarget() = default;

    virtual int getUniverseCount() const = 0;
    virtual void setDirectControl (int absoluteChannel, int level) = 0; // level 0..255
    virtual void cancelDirectControl (int absoluteChannel) = 0;
    virtual void cancelAllDirectControl() = 0;
};
