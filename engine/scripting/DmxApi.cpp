/*
 * Implements the functions scripts call to declare parameters, read them back, and set or
 * oscillate the attributes of devices. Calls that address a device go from its index through
 * deviceAt to a ScriptAttribute, whose setters write to the engine's current target layer; an
 * index that leads nowhere is ignored or reads as 0. Attribute indices count slots, not
 * attributes, and there are two ways of counting: one for menus and OscAttribute, one for
 * SetAttributeVal and GetAttributeVal. The declaring functions take the scripting lock themselves,
 * while the parameter getters and attribute functions take none.
 */
#include "engine/scripting/DmxApi.h"

#include "core/ConsoleLog.h"
#include "engine/scripting/PythonEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using Colour = ScriptAttribute::Colour;
using Kind = ScriptAttribute::Kind;

PythonEngine& engine()
{
    return *PythonEngine::getInstance();
}

// None arrives as a null text.
juce::String text (const char* s)
{
    return s == nullptr ? juce::String() : juce::String::fromUTF8 (s);
}

// The device at that index, or null when it is out of range, unpatched or
// (when the filter applies) not in the run's device filter.
ScriptDevice* deviceAt (int deviceIdx, bool applyFilter = true)
{
    auto& devices = engine().getDevices();
    // The negative test comes before the cast, which would turn -1 into a huge index.
    if (deviceIdx < 0 || deviceIdx >= (int) devices.size() || devices[(size_t) deviceIdx] == nullptr)
        return nullptr;

    auto* device = devices[(size_t) deviceIdx];
    // The filter holds device numbers, not indices. With devices 5 and 7 and a filter of 7, index
    // 0 gives null and index 1 gives the device. An empty filter lets every device through.
    auto& filter = engine().getDeviceFilter();
    if (applyFilter && ! filter.empty()
        && std::find (filter.begin(), filter.end(), device->getDeviceNumber()) == filter.end())
        return nullptr;
    return device;
}

// Truncates toward zero. A product beyond the int range saturates (so an
// infinite level still reaches full), and a value that is no number gives 0.
int truncated (double value)
{
    // Clamping would let NaN through, and converting it to int is undefined.
    if (std::isnan (value))
        return 0;
    // Limited before the cast, because converting a double outside the int range is undefined.
    // Both int limits are exact as doubles.
    return (int) std::clamp (value, (double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max());
}

ScriptOscillator scaleOscillator (int wv, float period, float phase, float amplitude, float pulseWidth)
{
    // A period of 1.5 becomes 1500, a phase of 0.25 becomes 16383 (from 16383.75), an amplitude of
    // 0.5 becomes 500 and a pulse width of 0.5 becomes 5000.
    return { wv, truncated (period * 1000.0), truncated (phase * 65535.0), truncated (amplitude * 1000.0),
             truncated (pulseWidth * 10000.0) };
}

int toLevel (float value)
{
    // 1.0 gives 255 and 0.5 gives 127 (from 127.5). Nothing limits the result to 255 here;
    // SetAttributeVal limits its value beforehand.
    return truncated (value * 255.0);
}

// The menu's slots of a colour attribute, in order (also OscAttribute's).
std::vector<Colour> menuColourSlots (const ScriptAttribute& a)
{
    std::vector<Colour> slots;
    if (a.isCmy())
        slots = { ScriptAttribute::cyan, ScriptAttribute::magenta, ScriptAttribute::yellow };
    else
        slots = { ScriptAttribute::red, ScriptAttribute::green, ScriptAttribute::blue };
    // Amber goes before white, so white is slot 4 of an RGBAW attribute but slot 3 of an RGBW one.
    if (a.isRgba() || a.isRgbaw())
        slots.push_back (ScriptAttribute::amber);
    if (a.isRgbw() || a.isRgbaw())
        slots.push_back (ScriptAttribute::white);
    return slots;
}

int menuSlotCount (const ScriptAttribute& a)
{
    // These counts must match the labels AddAttributeMenu adds for each kind; otherwise a menu
    // index would reach the wrong attribute in OscAttribute.
    switch (a.getKind())
    {
        case Kind::position: return 2;
        case Kind::colour:   return (int) menuColourSlots (a).size();
        default:             return 1;
    }
}

// SetAttributeVal and GetAttributeVal count every colour attribute as three slots.
int valueSlotCount (const ScriptAttribute& a)
{
    // For an RGBW colour followed by a plain attribute, the plain one is slot 3 in this count but
    // slot 4 in menuSlotCount, so an index from one count must not be used with the other.
    switch (a.getKind())
    {
        case Kind::position: return 2;
        case Kind::colour:   return 3;
        default:             return 1;
    }
}

// The attribute holding that slot, and the slot's place within it.
template <typename SlotCount>
ScriptAttribute* findSlot (ScriptDevice& device, int attIdx, SlotCount slotCount, int& within)
{
    // k is the first slot of the current attribute. With a position followed by an RGB colour,
    // index 3 passes the position's slots 0 and 1, then falls in the colour's slots 2 to 4 with
    // within = 1, its green.
    int k = 0;
    for (auto* a : device.getAttributes())
    {
        const int count = slotCount (*a);
        if (attIdx >= k && attIdx < k + count)
        {
            within = attIdx - k;
            return a;
        }
        k += count;
    }
    // A negative index or one past the last slot ends here, with within unchanged.
    return nullptr;
}

// Turns a value slot from 0 to 2 into its colour channel.
const Colour rgbSlots[] = { ScriptAttribute::red, ScriptAttribute::green, ScriptAttribute::blue };

// Runs one declaration on the engine under the scripting lock. The lambdas convert their texts
// inside it, while the script's pointers are still valid.
template <typename Add>
void declare (Add&& add)
{
    const ScopedRankedLock sl (getScriptingLock());
    add (engine());
}
} // namespace

void logScriptLine (const juce::String& line)
{
    auto trimmed = line;
    // A text made only of line ends, such as the one Python's print writes after its argument,
    // becomes empty and is not logged.
    while (trimmed.endsWithChar ('\n'))
        trimmed = trimmed.dropLastCharacters (1);
    if (trimmed.isNotEmpty())
        logToConsole ("[Python engine] " + trimmed);
}

bool QueryParams()
{
    const ScopedRankedLock sl (getScriptingLock());
    // Stays true until a script calls QueryParamsComplete, or the engine itself clears it.
    return engine().isQueryingParams();
}

void AddTitle (char* name)
{
    declare ([&] (PythonEngine& e) { e.addTitleParam (text (name)); });
}

void AddParam (char* name, char* suffix, float min, float max, float defaultVal, bool logarithmic)
{
    declare ([&] (PythonEngine& e) { e.addFloatParam (text (name), text (suffix), min, max, defaultVal, logarithmic); });
}

void AddIntParam (char* name, char* suffix, int min, int max, int defaultVal)
{
    declare ([&] (PythonEngine& e) { e.addIntParam (text (name), text (suffix), min, max, defaultVal); });
}

void AddColourParam (char* name, int r, int g, int b)
{
    declare ([&] (PythonEngine& e) { e.addColourParam (text (name), r, g, b); });
}

void AddSwitch2 (char* name, char* l1, char* l2, int defaultVal)
{
    // The switch functions differ only in their number of labels; each declares one enum
    // parameter, read back through GetSwitchVal.
    declare ([&] (PythonEngine& e) { e.addEnumParam (text (name), { text (l1), text (l2) }, defaultVal); });
}

void AddSwitch3 (char* name, char* l1, char* l2, char* l3, int defaultVal)
{
    declare ([&] (PythonEngine& e) {
        e.addEnumParam (text (name), { text (l1), text (l2), text (l3) }, defaultVal);
    });
}

void AddSwitch4 (char* name, char* l1, char* l2, char* l3, char* l4, int defaultVal)
{
    declare ([&] (PythonEngine& e) {
        e.addEnumParam (text (name), { text (l1), text (l2), text (l3), text (l4) }, defaultVal);
    });
}

void AddSwitch5 (char* name, char* l1, char* l2, char* l3, char* l4, char* l5, int defaultVal)
{
    declare ([&] (PythonEngine& e) {
        e.addEnumParam (text (name), { text (l1), text (l2), text (l3), text (l4), text (l5) }, defaultVal);
    });
}

void AddAttributeMenu (char* name, int defaultVal)
{
    const ScopedRankedLock sl (getScriptingLock());
    // The labels come from the first device alone, so an index chosen from the menu fits the other
    // devices only if their attributes are laid out alike. With no first device, no parameter is
    // declared.
    auto& devices = engine().getDevices();
    if (devices.empty() || devices.front() == nullptr)
        return;

    // Indexed by Colour value, so the names must stay in the order of that enum.
    static const char* const colourNames[] = { "Red", "Green", "Blue", "Amber", "White", "Cyan", "Magenta", "Yellow" };
    juce::StringArray labels;
    // A position, an RGBW colour and a plain attribute give Pan, Tilt, Red, Green, Blue, White and
    // the plain one's name: seven labels, the same 2 + 4 + 1 that menuSlotCount counts.
    for (auto* a : devices.front()->getAttributes())
    {
        switch (a->getKind())
        {
            case Kind::position:
                labels.add ("Pan");
                labels.add ("Tilt");
                break;
            case Kind::colour:
                for (auto c : menuColourSlots (*a))
                    labels.add (colourNames[c]);
                break;
            default:
                labels.add (a->getName());
                break;
        }
    }
    engine().addEnumParam (text (name), labels, defaultVal);
}

float GetParamVal (char* name)
{
    return engine().getFloatParamValue (text (name));
}

int GetIntParamVal (char* name)
{
    return engine().getIntParamValue (text (name));
}

int GetSwitchVal (char* name)
{
    return engine().getSwitchValue (text (name));
}

int GetColourParamRed (char* name)
{
    // An unknown name reads as 0, here and in the green and blue getters, so a missing colour
    // comes out as black.
    auto* p = engine().findColourParam (text (name));
    return p != nullptr ? p->red : 0;
}

int GetColourParamGreen (char* name)
{
    auto* p = engine().findColourParam (text (name));
    return p != nullptr ? p->green : 0;
}

int GetColourParamBlue (char* name)
{
    auto* p = engine().findColourParam (text (name));
    return p != nullptr ? p->blue : 0;
}

void QueryParamsComplete()
{
    const ScopedRankedLock sl (getScriptingLock());
    engine().setQueryingParams (false);
}

int HalvixWrite (char* s)
{
    const ScopedRankedLock sl (getScriptingLock());
    logScriptLine (text (s));
    return 0;
}

int GetNumSelDevices()
{
    const ScopedRankedLock sl (getScriptingLock());
    // The devices were filled from the group's numbers for this run, one entry per number.
    return engine().getDeviceSource() != nullptr ? (int) engine().getDevices().size() : 0;
}

bool hasDimmer (int deviceNo)
{
    // deviceNo goes to the source as it is; it is not an index into the run's devices. Without a
    // source the answer is false.
    auto* source = engine().getDeviceSource();
    return source != nullptr && source->hasDimmer (deviceNo);
}

int GetAttributeVal (char* name)
{
    // Gives the index chosen in a menu made by AddAttributeMenu, since that menu is stored as an
    // enum parameter. The result can serve as the attIdx of OscAttribute.
    return engine().getSwitchValue (text (name));
}

float GetAttributeVal (int deviceIdx, int attIdx)
{
    // The filter is off, so a script can read devices that the run's filter keeps it from
    // changing.
    auto* device = deviceAt (deviceIdx, false);
    if (device == nullptr)
        return 0.0f;

    auto* layer = engine().getTargetLayer();
    int within = 0;
    auto* a = findSlot (*device, attIdx, valueSlotCount, within);
    if (a == nullptr)
        return 0.0f;

    float value = 0.0f;
    switch (a->getKind())
    {
        case Kind::position:
        {
            float pan = 0.0f, tilt = 0.0f;
            a->getPanTiltNormalised (layer, pan, tilt);
            value = within == 0 ? pan : tilt;
            break;
        }
        case Kind::colour:
        {
            // Starts at zero, so a colour reads as 0 when there is no target layer.
            int levels[ScriptAttribute::numColours] = {};
            if (layer != nullptr)
                a->getChannelValues (layer, levels);
            value = (float) levels[rgbSlots[within]] / 255.0f;
            break;
        }
        default:
            value = (float) a->getValue (layer) / 255.0f;
            break;
    }
    return juce::jlimit (0.0f, 1.0f, value);
}

void SetAttributeVal (int deviceIdx, int attIdx, float newVal)
{
    auto* device = deviceAt (deviceIdx);
    if (device == nullptr)
        return;

    // NaN is replaced first, because every comparison with it is false and jlimit would return it
    // unchanged.
    newVal = std::isnan (newVal) ? 0.0f : juce::jlimit (0.0f, 1.0f, newVal);
    auto* layer = engine().getTargetLayer();
    int within = 0;
    auto* a = findSlot (*device, attIdx, valueSlotCount, within);
    if (a == nullptr)
        return;

    switch (a->getKind())
    {
        case Kind::position:
        {
            float pan = 0.0f, tilt = 0.0f;
            // The setter takes both axes, so the current pair is read first and the axis not
            // addressed is written back as it was.
            a->getPanTiltNormalised (layer, pan, tilt);
            (within == 0 ? pan : tilt) = newVal;
            a->setPanTiltNormalised (layer, pan, tilt);
            break;
        }
        case Kind::colour:
        {
            int levels[ScriptAttribute::numColours] = {};
            // All channels are read, one is replaced and the whole set is written back. Levels of
            // 255, 128, 0 with 0.5 for slot 1 become 255, 127, 0.
            a->getChannelValues (layer, levels);
            levels[rgbSlots[within]] = toLevel (newVal);
            a->setChannelValues (layer, levels);
            break;
        }
        default:
            a->setValue (layer, toLevel (newVal));
            break;
    }
}

void SetRgbColour (int deviceIdx, int r, int g, int b)
{
    auto* device = deviceAt (deviceIdx);
    if (device == nullptr)
        return;

    // Places follow the Colour values. The channels other than red, green and blue are passed as 0
    // instead of keeping their present levels, unlike in SetAttributeVal.
    const int levels[ScriptAttribute::numColours] = { r, g, b, 0, 0, 0, 0, 0 };
    for (auto* a : device->getAttributes())
        if (a->getKind() == Kind::colour)
            a->setChannelValues (engine().getTargetLayer(), levels);
}

void SetDimmer (int deviceIdx, float level)
{
    auto* device = deviceAt (deviceIdx);
    if (device == nullptr)
        return;

    for (auto* a : device->getAttributes())
    {
        // Either the exact name or the category is enough, but only plain attributes are set.
        // OscDimmer goes by category alone and accepts stepped attributes as well.
        const bool isDimmer = a->getName() == "Dimmer" || a->getName() == "Dim" || a->getCategory() == AttributeCategory::dimmer;
        if (isDimmer && a->getKind() == Kind::plain)
            a->setValue (engine().getTargetLayer(), toLevel (level));
    }
}

void SetPanTilt (int deviceIdx, float pan, float tilt)
{
    auto* device = deviceAt (deviceIdx);
    if (device == nullptr)
        return;

    // Sets both axes of every position attribute, as levels: 0.5 is passed as 127. SetAttributeVal
    // changes a single axis and passes the fraction itself.
    for (auto* a : device->getAttributes())
        if (a->getKind() == Kind::position)
            a->setPanTilt8 (engine().getTargetLayer(), toLevel (pan), toLevel (tilt));
}

void OscAttribute (int deviceIdx, int attIdx, int wv, float period, float phase, float amplitude, float pulseWidth)
{
    auto* device = deviceAt (deviceIdx);
    if (device == nullptr)
        return;

    auto* layer = engine().getTargetLayer();
    const auto osc = scaleOscillator (wv, period, phase, amplitude, pulseWidth);
    int within = 0;
    // Counts slots as the menu does, so amber and white can be reached here, which the value
    // functions do not allow.
    auto* a = findSlot (*device, attIdx, menuSlotCount, within);
    if (a == nullptr)
        return;

    switch (a->getKind())
    {
        case Kind::position:
            if (within == 0)
                a->oscPan (layer, osc);
            else
                a->oscTilt (layer, osc);
            break;
        case Kind::colour:
            // within came from a count of this same list, so it is a valid index into it.
            a->oscColour (layer, menuColourSlots (*a)[(size_t) within], osc);
            break;
        default:
            a->oscChannel (layer, osc);
            break;
    }
}

void OscDimmer (int deviceIdx, int wv, float period, float phase, float amplitude, float pulseWidth)
{
    auto* device = deviceAt (deviceIdx);
    if (device == nullptr)
        return;

    auto* layer = engine().getTargetLayer();
    const auto osc = scaleOscillator (wv, period, phase, amplitude, pulseWidth);
    // Decides on the fallback below: once a dimmer attribute has taken the oscillator, the colour
    // channels are left alone.
    bool anyDimmer = false;
    for (auto* a : device->getAttributes())
    {
        if (a->getCategory() == AttributeCategory::dimmer && (a->getKind() == Kind::plain || a->getKind() == Kind::stepped))
        {
            a->oscChannel (layer, osc);
            anyDimmer = true;
        }
    }
    if (anyDimmer)
        return;

    // A colour-only fixture dims through its red, green and blue channels.
    for (auto* a : device->getAttributes())
        if (a->getKind() == Kind::colour)
            for (auto c : rgbSlots)
                if (a->hasColourChannel (c))
                    a->oscColour (layer, c, osc);
}

void OscPan (int deviceIdx, int wv, float period, float phase, float amplitude, float pulseWidth)
{
    // Each position attribute of the device gets the oscillator on its pan only. A device without
    // one, or an index deviceAt rejects, changes nothing.
    if (auto* device = deviceAt (deviceIdx))
        for (auto* a : device->getAttributes())
            if (a->getKind() == Kind::position)
                a->oscPan (engine().getTargetLayer(), scaleOscillator (wv, period, phase, amplitude, pulseWidth));
}

void OscTilt (int deviceIdx, int wv, float period, float phase, float amplitude, float pulseWidth)
{
    // The counterpart for tilt; calling both with different phases moves the two axes against each
    // other.
    if (auto* device = deviceAt (deviceIdx))
        for (auto* a : device->getAttributes())
            if (a->getKind() == Kind::position)
                a->oscTilt (engine().getTargetLayer(), scaleOscillator (wv, period, phase, amplitude, pulseWidth));
}
