// The look content builder: apart from the row model, so it alone includes
// the engine, the Python engine and the fixture proxies.
#include "database/LookContentBuilder.h"

#include "core/ConsoleLog.h"
#include "database/LookModel.h"
#include "database/PatchedFixtureModel.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "engine/scripting/PythonEngine.h"
#include "fixtures/FixtureProxyFactory.h"

#include <algorithm>

namespace
{
// Longest wait for a script to finish declaring its parameters.
constexpr int queryTimeoutMs = 3000;

// Translates the message while it still holds "$1" and puts the argument in afterwards, so the
// translation is looked up by the same fixed text whatever number or file name is reported.
void logWithArgument (const char* message, const juce::String& argument)
{
    logToConsole (juce::translate (message).replace ("$1", argument));
}

// The fixture's dimmer channel counted from its first channel, or -1 when it has none.
int dimmerOffsetOf (int patchedFixtureId)
{
    // Both a fixture without a proxy and a proxy without a dimmer give -1; the proxy is tested
    // first because its dimmer is read through it.
    auto* proxy = FixtureProxyFactory::getInstance()->getFixtureProxy (patchedFixtureId);
    if (proxy == nullptr || proxy->dimmer == nullptr)
        return -1;
    return proxy->dimmer->getChannelOffset();
}

// Writes each stored value to each device. A row's channel counts from the fixture's first
// channel: with the fixture at 100, channel 3 goes to 103. Channel -1 stands for the dimmer,
// wherever the fixture has it.
void applyAttributeTweak (DmxEngineLayer* layer, TweakModel& tweak, const std::vector<int>& devices)
{
    struct Value
    {
        int channel, level;
    };
    // Read once before the device loop, so the rows are not queried again for every device.
    std::vector<Value> values;
    for (auto& row : tweak.getAttributeValues())
        values.push_back ({ row.getChannel(), row.getValue() });

    for (int number : devices)
    {
        PatchedFixtureModel fixture;
        fixture.findByDeviceNumber (number);
        if (fixture.getId() == 0)
        {
            // An unpatched number costs only that device; the remaining ones still get their
            // values.
            logWithArgument ("Error: device number $1 is not patched. Ignoring device.", juce::String (number));
            continue;
        }
        const int universe = fixture.getDmxUniverse();
        const int start = fixture.getDmxChannel();
        // A copy on purpose: the dimmer offset found for this fixture must not replace the -1 that
        // the next fixture, perhaps of another mode, has to resolve for itself.
        for (auto value : values)
        {
            if (value.channel == -1)
            {
                value.channel = dimmerOffsetOf (fixture.getId());
                if (value.channel == -1)
                    continue;
            }
            layer->setValueAt (universe, start + value.channel, value.level);
        }
    }
}

// False when the script never finished declaring its parameters: the rest of the look is skipped.
bool applyEffectTweak (DmxEngineLayer* layer, TweakModel& tweak, int groupId, const std::vector<int>& devices)
{
    const auto effect = tweak.getEffect();
    const auto scriptName = effect.getStringColumn ("PythonFilename");
    auto* python = PythonEngine::getInstance();

    // The two texts are joined as they are, so the data folder has to end with its separator. The
    // absolute test comes first because juce::File expects an absolute path.
    const auto path = python->getDataFolder() + scriptName;
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
    {
        logWithArgument ("Error: could not find FX script '$1'", scriptName);
        // A missing script counts as handled: only this tweak is left out and the look goes on.
        return true;
    }

    python->queryScriptParams (tweak.getId(), scriptName, groupId, layer);
    // Counts the requested sleeps, not the clock: it gives up at 3002 ms, after 1501 rounds, and
    // the real wait can be longer because a sleep may overrun.
    for (int waitedMs = 0; python->isQueryingParams();)
    {
        juce::Thread::sleep (2);
        waitedMs += 2;
        if (waitedMs > queryTimeoutMs)
        {
            logWithArgument ("Error: failed while loading FX script '$1'", scriptName);
            return false;
        }
    }

    // The values are handed over as plain texts without names, in the order getParameters gives
    // them.
    std::vector<juce::String> values;
    for (auto& parameter : effect.getParameters())
        values.push_back (parameter.getStringColumn ("ParamValue"));
    python->runScript (tweak.getId(), values, groupId, layer, devices);
    return true;
}
} // namespace

//==============================================================================
void applyLookToLayer (DmxEngineLayer* layer, LookModel& look, GroupModel limit)
{
    if (layer == nullptr)
        return;

    // set_intersection needs both lists sorted. Devices 7, 3, 5 under a limit of 5, 7, 9 leave 5,
    // 7; without a limit the group's own order is kept and reaches the script that way.
    auto limitDevices = limit.getDeviceNumbers();
    std::sort (limitDevices.begin(), limitDevices.end());

    for (auto& tweak : look.getTweaks())
    {
        const auto group = tweak.getGroup();
        auto devices = group.getDeviceNumbers();
        if (! limitDevices.empty())
        {
            std::sort (devices.begin(), devices.end());
            std::vector<int> common;
            std::set_intersection (devices.begin(), devices.end(), limitDevices.begin(), limitDevices.end(),
                                   std::back_inserter (common));
            devices = std::move (common);
        }
        // Covers an empty group as well as one with no device inside the limit, before any script
        // is started for nothing.
        if (devices.empty())
            continue;

        if (tweak.hasEffect())
        {
            // What earlier tweaks wrote stays in the layer; only the tweaks after this one are
            // dropped.
            if (! applyEffectTweak (layer, tweak, group.getId(), devices))
                return;
        }
        else
        {
            applyAttributeTweak (layer, tweak, devices);
        }
    }
}

// Renders the palettes first and the look's own tweaks last, so an own value replaces a palette's
// on the same channel. Palettes go one level deep: applyLookToLayer reads only tweaks, so
// references held by a palette are not followed.
LookContent buildLookContent (LookModel& look, DmxEngine& engine)
{
    LookContent built;

    auto scratch = std::make_unique<DmxEngineLayer> (&engine);
    {
        // The lock ends with this block, because the rendering below waits for scripts and must
        // not hold an engine lock.
        const ScopedRankedLock sl (getEngineLayerLock());
        scratch->setStopped (false);
    }

    for (auto& reference : look.getPaletteRefs())
    {
        LookModel palette (reference.getIntColumn ("PaletteLookID"));
        applyLookToLayer (scratch.get(), palette, GroupModel (reference.getIntColumn ("GroupID")));
    }
    applyLookToLayer (scratch.get(), look, GroupModel (0));

    scratch->captureContent (built);
    return built;
}

void LookModel::buildContent()
{
    // Dropped before the build, so if that throws no outdated content is left and the next use
    // builds again.
    content.reset();
    content = std::make_shared<const LookContent> (buildLookContent (*this, *DmxEngine::getInstance()));
}

LookContent LookModel::getContent()
{
    if (content == nullptr)
        buildContent();
    return *content;
}

// Builds the content before looking at the layer, so a call with a null layer still fills the
// cache.
void LookModel::loadIntoLayer (DmxEngineLayer* layer, double fadeSeconds)
{
    if (content == nullptr)
        buildContent();
    if (layer == nullptr)
        return;
    // A negative time becomes 0 before the cast, as converting a negative double to unsigned is
    // undefined. 2.5 s gives 2500 ms; fractions of a millisecond are cut off.
    const auto fadeMs = (unsigned) std::max (0.0, fadeSeconds * 1000.0);
    layer->applyLook (*content, false, {}, (int) fadeMs, 0);
}
