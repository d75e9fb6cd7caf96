/*
    What an effect script drives: the devices of the effect's group and their
    typed attributes, in the fixture proxies' attribute order. The fixture
    proxies (and their factory, for a group's devices) implement these
    interfaces; the scripting module sees nothing else of them.
    Every value lives in the engine layer passed in; with a null layer writes do
    nothing and reads give 0. Called on the Python engine's thread while the
    message thread waits for the script.
*/
#pragma once

#include "core/AttributeCategory.h"

#include <juce_core/juce_core.h>
#include <vector>

class DmxEngineLayer;

// The oscillator values handed to the layer unchanged (waveform number, period
// in ms, phase 0..65535, amplitude per mille, pulse width 0..10000).
struct ScriptOscillator
{
    int waveform = 0;
    int periodMs = 0;
    int phase = 0;
    int amplitude = 0;
    int pulseWidth = 0;
};

class ScriptAttribute
{
public:
    enum class Kind { plain, stepped, colour, position };

    // The colour channels in the proxies' fixed order.
    enum Colour { red, green, blue, amber, white, cyan, magenta, yellow, numColours };

    virtual ~ScriptAttribute() = default;

    virtual Kind getKind() const = 0;
    virtual juce::String getName() const = 0;
    virtual AttributeCategory getCategory() const = 0;

    // Plain and stepped channels: the static 8-bit value, a clamped write, an oscillator.
    virtual int getValue (DmxEngineLayer*) { return 0; }
    virtual void setValue (DmxEngineLayer*, int) {}
    virtual void oscChannel (DmxEngineLayer*, const ScriptOscillator&) {}

    // Colour attributes. getChannelValues sets amber and white to 0, reads every
    // present channel and leaves the other outputs as they were.
    virtual bool hasColourChannel (Colour) const { return false; }
    virtual void getChannelValues (DmxEngineLayer*, int (&)[numColours]) {}
    virtual void setChannelValues (DmxEngineLayer*, const int (&)[numColours]) {}
    virtual void oscColour (DmxEngineLayer*, Colour, const ScriptOscillator&) {}

    // Position attributes.
    virtual void getPanTiltNormalised (DmxEngineLayer*, float& pan, float& tilt) { pan = tilt = 0.0f; }
    virtual void setPanTiltNormalised (DmxEngineLayer*, float, float) {}
    virtual void setPanTilt8 (DmxEngineLayer*, int, int) {}
    virtual void oscPan (DmxEngineLayer*, const ScriptOscillator&) {}
    virtual void oscTilt (DmxEngineLayer*, const ScriptOscillator&) {}

    bool hasAllOf (std::initializer_list<Colour> colours) const
    {
        for (auto c : colours)
            if (! hasColourChannel (c))
                return false;
        return true;
    }
    bool isCmy() const { return hasAllOf ({ cyan, magenta, yellow }); }
    bool isRgba() const { return hasAllOf ({ red, green, blue, amber }) && ! hasColourChannel (white); }
    bool isRgbw() const { return hasAllOf ({ red, green, blue, white }) && ! hasColourChannel (amber); }
    bool isRgbaw() const { return hasAllOf ({ red, green, blue, amber, white }); }
};

class ScriptDevice
{
public:
    virtual ~ScriptDevice() = default;
    virtual int getDeviceNumber() const = 0;
    // The attributes in attribute-index order (main dimmer, position, colours, the rest).
    virtual std::vector<ScriptAttribute*> getAttributes() const = 0;
};

// Where the engine finds a group's devices and the fixture library's answers.
class ScriptDeviceSource
{
public:
    virtual ~ScriptDeviceSource() = default;
    // The group's device numbers in group order, read from the show at the moment of the call.
    virtual std::vector<int> getGroupDeviceNumbers (int groupId) = 0;
    // The device of that number, or null when no patched fixture or proxy carries it.
    virtual ScriptDevice* findDevice (int deviceNumber) = 0;
    // Whether that device's fixture mode has a dimmer channel (false for an unknown number).
    virtual bool hasDimmer (int deviceNumber) = 0;
};
