// The look content builder: apart from the row model, so it alone includes
// the engine, the Python engine and the fixture proxies.
#include "assembly/LookContentBuilder.h"

#include "core/ConsoleLog.h"
#include "database/FdFixtureModeModel.h"
#include "database/HalvixDatabase.h"
#include "database/LookModel.h"
#include "database/PatchedFixtureModel.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "engine/scripting/PythonEngine.h"
#include "fixtures/FixtureProxy.h"
#include "fixtures/FixtureProxyFactory.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>

namespace
{
void logWithArgument (const char* message, const juce::String& argument)
{
    logToConsole (juce::translate (message).replace ("$1", argument));
}

// The fixture's dimmer channel counted from its first channel, or -1 when it has none.
int dimmerOffsetOf (const FixtureProxy* proxy)
{
    if (proxy == nullptr || proxy->dimmer == nullptr)
        return -1;
    return proxy->dimmer->getChannelOffset();
}

// Where a device's channels start, read once per render from one query of the
// patch: the show does not change while it renders.
struct Plan
{
    struct Place
    {
        int universe, channel, dimmerOffset, fixtureModeId;
    };

    const Place* findDevice (int number)
    {
        if (! patchRead)
            readPatch();
        const auto found = places.find (number);
        return found == places.end() ? nullptr : &found->second;
    }

    void readPatch()
    {
        patchRead = true;
        auto* proxies = FixtureProxyFactory::getInstance();
        for (auto q = HalvixDatabase::getInstance()->execQuery (
                 "SELECT DeviceNumber, PatchedFixtureID, DmxUniverse, DmxChannel, FixtureModeID FROM PatchedFixtures"
                 " WHERE DeviceNumber IS NOT NULL");
             ! q.eof(); q.nextRow())
        {
            const int id = q.getIntField (1, 0);
            if (id != 0)
                places.try_emplace (q.getIntField (0, 0), Place { q.getIntField (2, 0), q.getIntField (3, 0),
                                                                  dimmerOffsetOf (proxies->getFixtureProxy (id)),
                                                                  q.getIntField (4, 0) });
        }
    }

    // None for a mode missing from this machine's library.
    std::optional<int> channelSpanOf (int fixtureModeId)
    {
        auto [entry, added] = channelSpans.try_emplace (fixtureModeId);
        if (added)
            entry->second = FdFixtureModeModel (fixtureModeId).getChannelSpan();
        return entry->second;
    }

    // A mode missing from this machine's library bounds nothing (the universes still do):
    // its devices play what the show stores, as they did where it was recorded.
    int channelCountOf (int fixtureModeId)
    {
        return channelSpanOf (fixtureModeId).value_or (std::numeric_limits<int>::max());
    }

    ScriptBatch batch;
    LookRowsCopy rows;
    bool patchRead = false;
    std::map<int, Place> places; // by device number
    std::map<int, std::optional<int>> channelSpans;
};

// The fixture mode whose channels a tweak's offsets name. Offsets are recorded from one
// kind of fixture, but the group may hold other kinds since (a device re-patched, a
// library group edited) and no row says which it was. So: of the group's modes whose
// channels hold every stored offset (all of them when none does), the mode of most
// devices. None on a tie: an offset means another attribute on each kind, and the group's
// order does not tell which kind the values were set on. A mode this machine lacks may hold
// the offsets or not: the answer stands only when it is the same either way, else none.
std::optional<int> recordedFixtureMode (Plan& plan, const std::vector<int>& groupDevices,
                                        const std::vector<TweakModel::ChannelValue>& values)
{
    struct Mode
    {
        int id, devices;
    };
    std::vector<Mode> modes; // in the order of their first device
    for (int number : groupDevices)
        if (const auto* place = plan.findDevice (number))
        {
            auto mode = std::find_if (modes.begin(), modes.end(),
                                      [place] (const Mode& m) { return m.id == place->fixtureModeId; });
            if (mode == modes.end())
                modes.push_back ({ place->fixtureModeId, 1 });
            else
                ++mode->devices;
        }
    if (modes.size() < 2)
        return modes.empty() ? std::nullopt : std::optional<int> (modes.front().id);

    int highest = -1;
    for (auto& value : values)
        highest = std::max (highest, value.channel);
    std::vector<Mode> fitting, unknown;
    for (auto& m : modes)
        if (const auto span = plan.channelSpanOf (m.id); ! span)
            unknown.push_back (m);
        else if (highest < *span)
            fitting.push_back (m);

    // The mode of most devices among the candidates, none on a tie.
    const auto mostDevices = [] (const std::vector<Mode>& candidates) -> std::optional<int> {
        const auto most = std::max_element (candidates.begin(), candidates.end(),
                                            [] (const Mode& a, const Mode& b) { return a.devices < b.devices; });
        const auto alike = std::count_if (candidates.begin(), candidates.end(),
                                          [most] (const Mode& m) { return m.devices == most->devices; });
        return alike == 1 ? std::optional<int> (most->id) : std::nullopt;
    };
    const auto devicesOf = [] (const Mode& m) { return m.devices; };

    if (unknown.empty())
        return mostDevices (fitting.empty() ? modes : fitting);
    if (! fitting.empty())
    {
        // Whatever the unknown modes hold, the answer stays while each has fewer devices
        // than the most of the known modes that fit.
        const int most = std::ranges::max (fitting, {}, devicesOf).devices;
        const bool outnumbered = std::ranges::all_of (unknown, [most] (const Mode& m) { return m.devices < most; });
        return outnumbered ? mostDevices (fitting) : std::nullopt;
    }
    // No known mode fits: with none of the unknown ones fitting every mode is a candidate, with
    // one fitting that one alone. The same answer both ways only for a single unknown mode.
    const auto answer = mostDevices (modes);
    return unknown.size() == 1 && answer == unknown.front().id ? answer : std::nullopt;
}

std::vector<ScriptBatchStep::Level> attributeLevels (Plan& plan, const std::vector<TweakModel::ChannelValue>& values,
                                                     const std::vector<int>& devices, const std::vector<int>& groupDevices)
{
    const auto recordedMode = recordedFixtureMode (plan, groupDevices, values);

    std::vector<ScriptBatchStep::Level> levels;
    for (int number : devices)
    {
        const auto* place = plan.findDevice (number);
        if (place == nullptr)
        {
            logWithArgument ("Error: device number $1 is not patched. Ignoring device.", juce::String (number));
            continue;
        }
        const int channelCount = plan.channelCountOf (place->fixtureModeId);
        for (auto value : values)
        {
            // An offset means that channel only on the kind it was recorded from; "dimmer" (-1)
            // means each device's own dimmer.
            if (value.channel != -1 && place->fixtureModeId != recordedMode)
                continue;
            const int offset = value.channel == -1 ? place->dimmerOffset : value.channel;
            // Only the device's own channels: its mode may have fewer since the value was set.
            const int channel = deviceChannel (place->universe, place->channel, channelCount, offset);
            if (channel >= 0)
                levels.push_back ({ channel / 512, channel % 512, value.value });
        }
    }
    return levels;
}

// Adds the steps that write the look's tweaks into the layer, limited to the
// devices of the limit group when it has any. The database is read here, on the
// caller's thread; the steps run later, in order, on the scripting thread.
void planLook (Plan& plan, int sequence, const std::shared_ptr<DmxEngineLayer>& layer, LookModel& look,
               GroupModel limit)
{
    auto limitDevices = limit.getDeviceNumbers();
    std::sort (limitDevices.begin(), limitDevices.end());

    for (auto& tweak : plan.rows.tweaksOf (look.getId()))
    {
        const GroupModel group (tweak.groupId);
        const auto groupDevices = group.getDeviceNumbers();
        auto devices = groupDevices;
        if (! limitDevices.empty())
        {
            std::sort (devices.begin(), devices.end());
            std::vector<int> common;
            std::set_intersection (devices.begin(), devices.end(), limitDevices.begin(), limitDevices.end(),
                                   std::back_inserter (common));
            devices = std::move (common);
        }
        if (devices.empty())
            continue;

        ScriptBatchStep step;
        step.sequence = sequence;
        step.target = layer;
        // The tweak's effect row, if it has one (row ids start at 1).
        if (const EffectModel effect (plan.rows.effectOf (tweak.id)); effect.getId() != 0)
        {
            const auto scriptName = effect.getStringColumn ("PythonFilename");
            const auto path = PythonEngine::getInstance()->getDataFolder() + scriptName;
            if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            {
                logWithArgument ("Error: could not find FX script '$1'", scriptName);
                continue;
            }
            step.scriptName = scriptName;
            step.tweakId = tweak.id;
            step.groupId = group.getId();
            for (auto& parameter : effect.getParameters())
                step.paramValues.push_back (parameter.getStringColumn ("ParamValue"));
            step.deviceFilter = devices;
        }
        else
        {
            step.levels = attributeLevels (plan, plan.rows.valuesOf (tweak.id), devices, groupDevices);
        }
        plan.batch.push_back (std::move (step));
    }
}

// Runs the steps: on the scripting thread in one turn when a script is among
// them, else here (a look without effects never starts the interpreter).
void runSteps (std::shared_ptr<const ScriptBatch> batch)
{
    const bool hasScript = std::any_of (batch->begin(), batch->end(),
                                        [] (const ScriptBatchStep& step) { return step.scriptName.isNotEmpty(); });
    if (hasScript)
    {
        PythonEngine::getInstance()->runBatch (std::move (batch));
        return;
    }
    for (auto& step : *batch)
        step.writeLevels();
}
} // namespace

//==============================================================================
void applyLookToLayer (DmxEngineLayer* layer, LookModel& look, GroupModel limit)
{
    if (layer == nullptr)
        return;
    // The caller owns the layer: the batch only points at it.
    const std::shared_ptr<DmxEngineLayer> target (std::shared_ptr<DmxEngineLayer>(), layer);
    Plan plan;
    planLook (plan, 0, target, look, limit);
    runSteps (std::make_shared<const ScriptBatch> (std::move (plan.batch)));
}

namespace
{
std::vector<LookContent> renderLooks (std::vector<LookModel>& looks, DmxEngine& engine)
{
    // Looks go to the scripting thread a few dozen at a time, so a long cue
    // list never holds a scratch layer for every cue at once.
    constexpr size_t looksPerBatch = 32;

    const ScopedReadTransaction transaction;
    Plan plan;
    std::vector<LookContent> built (looks.size());
    int sequence = 0;
    for (size_t first = 0; first < looks.size(); first += looksPerBatch)
    {
        const auto end = std::min (looks.size(), first + looksPerBatch);
        std::vector<std::shared_ptr<DmxEngineLayer>> scratches;
        plan.batch.clear();
        for (size_t i = first; i < end; ++i)
        {
            auto scratch = std::make_shared<DmxEngineLayer> (&engine);
            {
                const ScopedRankedLock sl (getEngineLayerLock());
                scratch->setStopped (false);
            }
            for (auto& reference : plan.rows.paletteRefsOf (looks[i].getId()))
            {
                LookModel palette (reference.paletteLookId);
                planLook (plan, sequence++, scratch, palette, GroupModel (reference.groupId));
            }
            planLook (plan, sequence++, scratch, looks[i], GroupModel (0));
            scratches.push_back (std::move (scratch));
        }
        runSteps (std::make_shared<const ScriptBatch> (std::move (plan.batch)));

        for (size_t i = first; i < end; ++i)
            scratches[i - first]->captureContent (built[i]);
    }
    return built;
}
} // namespace

std::vector<LookContent> buildLookContents (std::vector<LookModel>& looks, DmxEngine& engine)
{
    // A look that several cues show is rendered once: its rows are the same for each.
    std::vector<LookModel> distinct;
    std::vector<size_t> renderOf;
    std::map<int, size_t> renderOfLook;
    for (auto& look : looks)
    {
        const auto [entry, added] = renderOfLook.try_emplace (look.getId(), distinct.size());
        if (added)
            distinct.push_back (look);
        renderOf.push_back (entry->second);
    }
    const auto rendered = renderLooks (distinct, engine);
    std::vector<LookContent> built;
    built.reserve (looks.size());
    for (size_t index : renderOf)
        built.push_back (rendered[index]);
    return built;
}

LookContent buildLookContent (LookModel& look, DmxEngine& engine)
{
    std::vector<LookModel> one { look };
    return std::move (buildLookContents (one, engine).front());
}

void LookModel::buildContent()
{
    content.reset();
    content = std::make_shared<const LookContent> (buildLookContent (*this, *DmxEngine::getInstance()));
}

LookContent LookModel::getContent()
{
    if (content == nullptr)
        buildContent();
    return *content;
}

void LookModel::loadIntoLayer (DmxEngineLayer* layer, double fadeSeconds)
{
    if (content == nullptr)
        buildContent();
    if (layer == nullptr)
        return;
    const auto fadeMs = (unsigned) std::max (0.0, fadeSeconds * 1000.0);
    layer->applyLook (*content, false, {}, (int) fadeMs, 0);
}
