/*
    What remote actions 10 to 18 need of the show control window. The event
    handler has already applied each action's value rule; the window only
    carries the result out. The window registers itself in RemoteActionTargets
    while it is open. Message thread only.
*/
#pragma once

class ShowControlTarget
{
public:
    virtual ~ShowControlTarget() = default;

    // Submasters count the faders of the strip from 0, page after page; a
    // number at or beyond the number of faders does nothing.
    virtual void submasterRunPause (int submaster) = 0;
    virtual void submasterNext (int submaster) = 0;
    virtual void submasterPrevious (int submaster) = 0;

    virtual void setGrandMaster (double level) = 0;   // 0..255
    virtual void setSpeedPercent (double percent) = 0; // 100 = normal speed
    virtual void setTempoBpm (double bpm) = 0;         // 120 = normal speed
    virtual void tapTempo() = 0;
    virtual void resyncFx() = 0;
    virtual void resetOutput() = 0;                    // without asking

    // The OSC elements, positions counted from 1; a position outside the
    // panel names no element (OscControlMessage::gridIndex). A run switch
    // returns false when the element does not exist or is empty, and then
    // changes nothing. Effects change only a layer that exists.
    virtual bool switchButton (int /*page*/, int /*row*/, int /*column*/, bool /*on*/) { return false; }
    virtual bool switchSnapshot (int /*page*/, int /*row*/, int /*column*/, bool /*on*/) { return false; }
    virtual void setFaderLevel (int /*page*/, int /*fader*/, double /*level 0..255*/) {}
    virtual void setButtonEffectSpeed (int /*page*/, int /*row*/, int /*column*/, float) {}
    virtual void setButtonEffectPhase (int /*page*/, int /*row*/, int /*column*/, float) {}
    virtual void setFaderEffectSpeed (int /*page*/, int /*fader*/, float) {}
    virtual void setFaderEffectPhase (int /*page*/, int /*fader*/, float) {}
};
