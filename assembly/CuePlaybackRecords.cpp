// The playback records of cue lists and cues: apart from the row models, so
// those include nothing of the engine.
#include "database/CuelistModel.h"

#include "database/HalvixDatabase.h"
#include "assembly/LookContentBuilder.h"
#include "engine/CueData.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "engine/EngineLocks.h"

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
    out = CueData();
    out.levels = look.levels;
    out.oscillators = look.oscillators;

    out.name = getStringColumn ("Name");
    out.numberText = getNumberText();
    out.cueId = getId();

    for (int i = 0; i <= highestAttributeCategory; ++i)
        out.timings.push_back ({ i, 0, 0, 0, 0 });
    loadAllTimings (out);

    out.finishAction = getIntColumn ("FinishAction");

    for (auto& row : getTriggers())
    {
        SnapshotCueTrigger trigger;
        trigger.source = row.getSource();
        if (trigger.source == EventSource::keyboard)
            trigger.key = row.getKeyPress();
        else if (trigger.source == EventSource::midi)
            trigger.midi = row.getMidiMessage();
        else if (trigger.source == EventSource::pendra)
            trigger.pendra = std::make_shared<HalvixEventPendra> (row.getPendraEvent().event);
        else
            continue;
        out.triggers.push_back (std::move (trigger));
    }
}

void CuelistModel::loadCuelistData()
{
    cache.reset();
    auto data = std::make_shared<CuelistData>();
    const ScopedReadTransaction transaction;
    data->name = getName();
    const auto cues = getCues();
    // Every cue's look rendered afresh, all scripts in one turn of the scripting thread.
    std::vector<LookModel> looks;
    for (auto& cue : cues)
        looks.push_back (cue.getLook());
    const auto contents = buildLookContents (looks, *DmxEngine::getInstance());
    for (size_t i = 0; i < cues.size(); ++i)
    {
        CueData record;
        cues[i].loadCueData (record, contents[i]);
        data->cues.push_back (std::move (record));
    }
    cache = std::move (data);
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

    const auto cues = getCues();
    const auto count = std::min (cues.size(), data->cues.size());
    for (size_t i = 0; i < count; ++i)
        cues[i].loadAllTimings (data->cues[i]);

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
    const auto cues = getCues();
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
        auto found = contents.find (cues[i].getIntColumn ("LookID"));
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

// The in, hold and out times in seconds from the three fields from first on; NULL keeps the start.
void readTimes (CppSQLite3Query& q, int first, CueTiming& entry)
{
    int32_t* const targets[3] = { &entry.fadeInMs, &entry.holdMs, &entry.fadeOutMs };
    for (int i = 0; i < 3; ++i)
    {
        if (q.fieldIsNull (first + i))
            continue;
        // A show file may hold any number: In and Hold are kept within 0 to the
        // longest time, a negative Out stays "No Fade".
        double seconds = q.getFloatField (first + i);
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
    // All 27 columns in one query: the row read once, not once per category. Category c
    // (1..8) is the c-th in, hold, out triple of the category columns.
    juce::StringArray columns;
    for (auto& column : overallTimeColumns())
        columns.add (column);
    for (auto& column : categoryTimeColumns())
        columns.add (column);
    // Column names reach the SQL unquoted: only the table's own names pass.
    for (auto& column : columns)
        if (! checkColumn (column))
            return;
    auto q = database().execQuery ("SELECT " + columns.joinIntoString (",") + " FROM Cues WHERE CueID="
                                   + juce::String (getId()));
    for (int c = 0; c <= highestAttributeCategory; ++c)
        if (auto* entry = startTiming (cue, c == 0 ? AttributeCategory::none : categoryFromStored (c)); entry != nullptr && ! q.eof())
            readTimes (q, 3 * c, *entry);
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
    if (! q.eof())
        readTimes (q, 0, *entry);
}
