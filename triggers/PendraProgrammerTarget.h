/*
    What a Program surface needs of the programmer: the engine layer it
    plays on, the recording of an attribute as a tweak of the selection, and
    the refresh of its window after recordings. The programmer panel
    implements it and hands itself in with PendraComms::setProgrammerSelection.
    getProgrammerLayer is read under the Pendra lock (also on the comms
    thread), so the programmer changes its layer under that lock; the other
    two run on the message thread.
*/
#pragma once

class AttributeProxy;
class DmxEngineLayer;

class PendraProgrammerTarget
{
public:
    virtual ~PendraProgrammerTarget() = default;

    virtual DmxEngineLayer* getProgrammerLayer() const = 0;
    virtual void recordAttributeTweak (AttributeProxy* attribute) = 0;
    // The editors show the layer's levels and the recorder the selection's tweak.
    virtual void showRecordedLevels() = 0;
};
