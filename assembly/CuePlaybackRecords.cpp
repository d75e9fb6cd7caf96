// The playback records of cue lists and cues: apart from the row models, so
// those include nothing of the engine.
#include "database/CuelistModel.h"

#include "database/HalvixDatabase.h"
#include "assembly/LookContentBuilder.h"
#include "engine/CueData.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"
#include "events/TriggerText.h"

#include <cmath>

void CueModel::loadCueData (CueData& out) const
{
    // A fresh look handle renders the look, scripts included, for every cue.
    auto look = getLook();
    look.buildContent();
    loadCueData (out, look.getContent());
}

void CueModel::loadCueData (CueData& out, const LookContent& look) const
{
    const auto rows = readRows ("CueID=" + juce::String (getId()));
    loadCueData (out, rows.empty() ? CueRow { .id = getId() } : rows.front(), look);
}

void CueModel::loadCueData (CueData& out, const CueRow& row, const LookContent& look)
{
    out = CueData();
    out.levels = look.levels;
    out.oscillators = look.oscillators;

    out.name = row.name;
    out.numberText = numberTextOf (row);
    out.cueId = row.id;

    for (int i = 0; i <= highestAttributeCategory; ++i)
        out.timings.push_back ({ i, 0, 0, 0, 0 });
    loadAllTimings (out, row);

    out.finishAction = row.finishAction;

    for (auto& [source, params] : row.triggers)
    {
        SnapshotCueTrigger trigger;
        trigger.source = source;
        if (trigger.source == EventSource::keyboard)
            trigger.key = TriggerText::keyFromTriggerString (params);
        else if (trigger.source == EventSource::midi)
            trigger.midi = TriggerText::midiFromTriggerString (params);
        else if (trigger.source == EventSource::pendra)
            trigger.pendra = std::make_shared<HalvixEventPendra> (HalvixEventPendra (params).event);
        else
            continue;
        out.triggers.push_back (std::move (trigger));
    }
}

void CuelistModel::loadCuelistData()
{
    cache.reset();
    std::map<int, LookContent> none;
    auto records = buildRecords ({ getId() }, {}, none);
    cache = std::make_shared<CuelistData> (std::move (records[getId()]));
}

std::map<int, CuelistData> CuelistModel::buildRecords (const std::vector<int>& cuelistIds,
                                                       const std::vector<int>& lookIds,
                                                       std::map<int, LookContent>& looks)
{
    const ScopedReadTransaction transaction;
    struct List
    {
        int id;
        juce::String name;
        std::vector<CueRow> rows;
    };
    std::vector<List> lists;
    std::vector<LookModel> toRender;
    for (int lookId : lookIds)
        toRender.emplace_back (lookId);
    for (int cuelistId : cuelistIds)
    {
        const CuelistModel list (cuelistId);
        lists.push_back ({ cuelistId, list.getName(), list.getCueRows() });
        for (auto& row : lists.back().rows)
            toRender.emplace_back (row.lookId);
    }
    // Every look rendered afresh, all scripts in few turns of the scripting thread.
    const auto contents = buildLookContents (toRender, *DmxEngine::getInstance());

    size_t next = 0;
    for (int lookId : lookIds)
        looks.insert_or_assign (lookId, contents[next++]);
    std::map<int, CuelistData> records;
    for (auto& list : lists)
    {
        CuelistData data;
        data.name = list.name;
        for (auto& row : list.rows)
        {
            CueData record;
            CueModel::loadCueData (record, row, contents[next++]);
            data.cues.push_back (std::move (record));
        }
        records.insert_or_assign (list.id, std::move (data));
    }
    return records;
}

CuelistData CuelistModel::getCuelistData()
{
    if (cache == nullptr)
        loadCuelistData();
    return *cache;
}

void CuelistModel::loadIntoLayer (DmxEngineLayer& layer)
{
    if (cache == nullptr)
        loadCuelistData();
    layer.loadCuelist (*cache);
}

namespace
{
// Copied under the lock, so a command on another thread cannot change it meanwhile.
std::shared_ptr<CuelistData> copyOfLayerData (const DmxEngineLayer& layer)
{
    auto data = std::make_shared<CuelistData>();
    const ScopedRankedLock sl (getEngineLayerLock());
    *data = layer.getCuelistData();
    return data;
}
} // namespace

void CuelistModel::refreshLayerTimings (DmxEngineLayer& layer)
{
    cache.reset();
    auto data = copyOfLayerData (layer);

    const auto rows = getCueRows();
    const auto count = std::min (rows.size(), data->cues.size());
    for (size_t i = 0; i < count; ++i)
        CueModel::loadAllTimings (data->cues[i], rows[i]);

    cache = std::move (data);
    layer.updateCuelist (*cache);
}

void CuelistModel::refreshLayerLook (DmxEngineLayer& layer, int lookId)
{
    if (lookId <= 0)
    {
        loadCuelistData();
        layer.updateCuelist (*cache);
        return;
    }

    cache.reset();
    auto data = copyOfLayerData (layer);
    const auto cues = getCueRows();
    if (cues.size() != data->cues.size())
    {
        loadCuelistData(); // the layer holds another list: every look again
        layer.updateCuelist (*cache);
        return;
    }

    // Each look that shows it (itself, or a look using it as a palette) rendered once.
    std::map<int, LookContent> contents;
    for (int showing : lookIdsShowing (lookId))
    {
        LookModel look (showing);
        look.buildContent();
        contents[showing] = look.getContent();
    }
    for (size_t i = 0; i < cues.size(); ++i)
    {
        auto found = contents.find (cues[i].lookId);
        if (found == contents.end())
            continue;
        data->cues[i].levels = found->second.levels;
        data->cues[i].oscillators = found->second.oscillators;
    }
    cache = std::move (data);
    layer.updateCuelist (*cache);
}

//==============================================================================
namespace
{
// The timing rule's starting values of the category's entry (entry 0 final before the
// others); null for a category the record has no entry for.
CueTiming* startTiming (CueData& cue, AttributeCategory category)
{
    const int index = storedNumber (category);
    if (index < 0 || (size_t) index >= cue.timings.size())
        return nullptr;

    const auto overall = cue.timings[0];
    auto& entry = cue.timings[(size_t) index];
    if (category == AttributeCategory::position || category == AttributeCategory::colour
        || category == AttributeCategory::dimmer)
    {
        // Position, Colour and Dimmer start from the overall times.
        entry.fadeInMs = overall.fadeInMs;
        entry.holdMs = overall.holdMs;
        entry.fadeOutMs = overall.fadeOutMs;
        entry.isExplicit = 1;
    }
    else
    {
        // The others change at once and hold until the overall fade-in and hold have passed.
        entry.fadeInMs = 0;
        entry.holdMs = cue.timings[0].holdMs + cue.timings[0].fadeInMs;
        entry.fadeOutMs = 10;
        entry.isExplicit = 0;
    }
    return &entry;
}

// The in, hold and out times in seconds; NULL (none) keeps the start.
void readTimes (const std::optional<double>* times, CueTiming& entry)
{
    int32_t* const targets[3] = { &entry.fadeInMs, &entry.holdMs, &entry.fadeOutMs };
    for (int i = 0; i < 3; ++i)
    {
        if (! times[i])
            continue;
        // A show file may hold any number: In and Hold are kept within 0 to the
        // longest time, a negative Out stays "No Fade".
        double seconds = *times[i];
        if (std::isnan (seconds))
            continue;
        seconds = i < 2 || seconds >= 0.0 ? juce::jlimit (0.0, (double) CueModel::maxTimeSeconds, seconds)
                                          : (double) CueModel::noFade;
        // Seconds to milliseconds, truncated toward zero.
        *targets[i] = (int32_t) (seconds * 1000.0);
        entry.isExplicit = 1;
    }
}
} // namespace

void CueModel::loadAllTimings (CueData& cue) const
{
    const auto rows = readRows ("CueID=" + juce::String (getId()));
    loadAllTimings (cue, rows.empty() ? CueRow() : rows.front());
}

void CueModel::loadAllTimings (CueData& cue, const CueRow& row)
{
    // Category c (1..8) is the c-th in, hold, out triple of the category columns.
    for (int c = 0; c <= highestAttributeCategory; ++c)
        if (auto* entry = startTiming (cue, c == 0 ? AttributeCategory::none : categoryFromStored (c)); entry != nullptr)
            readTimes (row.times.data() + 3 * c, *entry);
}

void CueModel::loadTiming (CueData& cue, AttributeCategory category, const juce::String& inColumn,
                           const juce::String& holdColumn, const juce::String& outColumn) const
{
    auto* entry = startTiming (cue, category);
    if (entry == nullptr)
        return;

    // Column names reach the SQL unquoted: only the table's own names pass.
    for (auto* column : { &inColumn, &holdColumn, &outColumn })
        if (! checkColumn (*column))
            return;

    auto q = database().execQuery ("SELECT " + escapedForSql (inColumn) + "," + escapedForSql (holdColumn) + ","
                                   + escapedForSql (outColumn) + " FROM Cues WHERE CueID=" + juce::String (getId()));
    if (q.eof())
        return;
    std::optional<double> times[3];
    for (int i = 0; i < 3; ++i)
        if (! q.fieldIsNull (i))
            times[i] = q.getFloatField (i);
    readTimes (times, *entry);
}
