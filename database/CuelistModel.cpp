#include "database/CuelistModel.h"

#include <set>

namespace
{
// A cue placed just below the next major number takes a minor number half way to this.
constexpr int minorMiddle = 500;
} // namespace

void CuelistModel::create (const juce::String& name, const juce::String& folder, int number)
{
    if (number == -1)
        number = nextFreeNumber ("IsTemp=0");
    setId (database().execInsert ("INSERT INTO Cuelists(Name,Number,Folder) VALUES('" + escapedForSql (name) + "',"
                                  + juce::String (number) + ",'" + escapedForSql (folder) + "')"));
    announce();
}

void CuelistModel::createTemporary()
{
    setId (database().execInsert ("INSERT INTO Cuelists(Name, IsTemp) VALUES('TEMP FOR EDITING', 1)"));
}

bool CuelistModel::copyFrom (CuelistModel source)
{
    CopiedRows rowOfSource;
    return copyFrom (source, rowOfSource);
}

CuelistModel::CopiedRows CuelistModel::CopiedRows::inverted() const
{
    CopiedRows result;
    for (auto& [from, to] : cues)
        result.cues[to] = from;
    for (auto& [from, to] : audioEvents)
        result.audioEvents[to] = from;
    return result;
}

namespace
{
// Pairs each source row with the row of this list it is written into: the one rowOfSource
// names while this list still holds it (it keeps its id, so whatever follows it by id still
// finds it), else a new one from makeRow (0: none made). The rows no source row took go to
// unkept. The new rows come before any delete, so none of them takes the id of a removed row.
template <typename Model, typename MakeRow>
std::vector<std::pair<int, int>> keepRows (const std::vector<Model>& own, const std::vector<Model>& sources,
                                           const std::map<int, int>& rowOfSource, MakeRow makeRow,
                                           std::vector<int>& unkept)
{
    std::set<int> ownRows, keptRows;
    for (auto& row : own)
        ownRows.insert (row.getId());
    std::vector<std::pair<int, int>> rows;
    for (auto& source : sources)
    {
        const auto named = rowOfSource.find (source.getId());
        if (named != rowOfSource.end() && ownRows.count (named->second) != 0 && keptRows.insert (named->second).second)
            rows.emplace_back (source.getId(), named->second);
        else if (const int made = makeRow (source); made != 0)
            rows.emplace_back (source.getId(), made);
    }
    for (int row : ownRows)
        if (keptRows.count (row) == 0)
            unkept.push_back (row);
    return rows;
}
} // namespace

bool CuelistModel::copyFrom (CuelistModel source, CopiedRows& rowOfSource)
{
    // A copy onto itself would delete the cues it is about to copy.
    if (source.getId() == getId())
        return true;
    // One transaction with the deletes: a failing insert leaves the cue list as it was, not empty.
    ScopedTransaction transaction;
    if (const auto name = source.getName(); name != getName())
        setStringColumn ("Name", name, 1);

    std::vector<int> unkeptCues, unkeptAudioEvents;
    const auto cues = keepRows (getCues(), source.getCues(), rowOfSource.cues, [this] (const CueModel& sourceCue) {
        CueModel cue;
        cue.create (getId(), sourceCue.getIntColumn ("LookID"));
        return cue.getId();
    }, unkeptCues);
    const auto audioEvents = keepRows (getAudioEvents(), source.getAudioEvents(), rowOfSource.audioEvents,
                                       [this] (const AudioEventModel&) {
                                           AudioEventModel event;
                                           event.create (getId(), {}, 0.0f, 0, 0, 0, 0);
                                           return event.getId();
                                       }, unkeptAudioEvents);
    for (auto& [sourceCueId, row] : cues)
        CueModel (row).copyFrom (sourceCueId);
    for (auto& [sourceEventId, row] : audioEvents)
        AudioEventModel (row).copyFrom (sourceEventId);
    for (int row : unkeptCues)
        CueModel (row).deleteCue();
    for (int row : unkeptAudioEvents)
        AudioEventModel (row).deleteAudioEvent();
    if (! transaction.commit())
        return false;
    rowOfSource.cues = std::map<int, int> (cues.begin(), cues.end());
    rowOfSource.audioEvents = std::map<int, int> (audioEvents.begin(), audioEvents.end());
    return true;
}

void CuelistModel::deleteCuelist()
{
    // One transaction: a failure leaves the cue list with all its cues and audio events.
    const ScopedTransaction transaction;
    deleteAllCues();
    deleteAudioEvents();
    database().execQuery ("DELETE FROM Cuelists WHERE CuelistID=" + juce::String (getId()));
}

void CuelistModel::deleteAllCues()
{
    const ScopedTransaction transaction;
    for (auto& cue : getCues())
        cue.deleteCue();
}

void CuelistModel::deleteAudioEvents()
{
    for (auto& event : getAudioEvents())
        event.deleteAudioEvent();
}

void CuelistModel::removeCue (int cueId)
{
    for (auto& cue : getCues())
    {
        if (cue.getId() == cueId)
        {
            cue.deleteCue();
            return;
        }
    }
}

juce::String CuelistModel::getName() const
{
    return getStringColumn ("Name");
}

std::vector<CueModel> CuelistModel::getCues() const
{
    return makeModels<CueModel> (CueModel::idsInNumberOrder ("CuelistID=" + juce::String (getId())));
}

std::vector<CueRow> CuelistModel::getCueRows() const
{
    return CueModel::readRows ("CuelistID=" + juce::String (getId()));
}

std::vector<AudioEventModel> CuelistModel::getAudioEvents() const
{
    return makeModels<AudioEventModel> (queryIds ("SELECT AudioEventID FROM AudioEvents WHERE CuelistID = "
                                                  + juce::String (getId()) + " ORDER BY StartTimeMs"));
}

bool CuelistModel::hasCueNumber (int major, int minor) const
{
    return hasRows ("SELECT * FROM Cues WHERE CuelistID=" + juce::String (getId()) + " AND NumberMajor="
                    + juce::String (major) + " AND NumberMinor=" + juce::String (minor));
}

bool CuelistModel::numberBetween (const CueNumber* before, const CueNumber* after, CueNumber& result)
{
    if (after == nullptr) // at the end
    {
        result = { before == nullptr ? 1 : before->major + 1, 0 };
        return true;
    }

    if (before == nullptr) // at the start
    {
        if (after->major > 1)
        {
            result = { after->major - 1, 0 };
            return true;
        }
        // Halving the minor keeps the new cue below the first one, whatever its major.
        if (after->minor > 1)
        {
            result = { after->major, after->minor / 2 };
            return true;
        }
        return false;
    }

    const int p = before->major, q = before->minor, r = after->major, s = after->minor;
    if (p == r)
    {
        if (s <= q + 1)
            return false;
        result = { p, q + (s - q) / 2 };
        return true;
    }
    if (r == p + 1)
    {
        // Half way to the middle of the minor numbers; from just below the middle
        // on there is no room, so the new number never sorts before or on p.q.
        const int minor = q + (minorMiddle - q) / 2;
        if (q >= minorMiddle || minor <= q)
            return false;
        result = { p, minor };
        return true;
    }
    result = { p + 1, 0 };
    return true;
}

bool CuelistModel::placeCueAt (int cueId, unsigned index)
{
    auto cues = getCues();
    if (cues.empty())
        return false;
    const size_t n = cues.size();
    if (index >= n)
        index = (unsigned) (n - 1);

    auto numberOf = [] (const CueModel& cue)
    { return CueNumber { cue.getIntColumn ("NumberMajor"), cue.getIntColumn ("NumberMinor") }; };

    CueNumber result;
    bool ok = false;
    if (index == n - 1)
    {
        // The cue being placed sorts last: its neighbour is the last other cue.
        CueNumber last;
        if (n > 1)
            last = numberOf (cues[n - 2]);
        ok = numberBetween (n > 1 ? &last : nullptr, nullptr, result);
    }
    else
    {
        const CueNumber after = numberOf (cues[index]);
        CueNumber before;
        if (index > 0)
            before = numberOf (cues[index - 1]);
        ok = numberBetween (index > 0 ? &before : nullptr, &after, result);
    }
    if (! ok)
        return false;

    CueModel cue (cueId);
    cue.setIntColumn ("NumberMajor", result.major, 1);
    cue.setIntColumn ("NumberMinor", result.minor, 1);
    return true;
}

bool CuelistModel::usesLook (int lookId) const
{
    return ! lookIdsShowing (lookId).empty();
}

std::vector<int> CuelistModel::lookIdsShowing (int lookId) const
{
    // One query: the editor asks at every programmer record.
    const juce::String look (lookId);
    return queryIds ("SELECT DISTINCT c.LookID FROM Cues c WHERE c.CuelistID=" + juce::String (getId())
                     + " AND (c.LookID=" + look + " OR EXISTS (SELECT 1 FROM CuesHavePalettes p"
                     " WHERE p.CueLookID=c.LookID AND p.PaletteLookID=" + look + "))");
}

bool CuelistModel::isUsedByShowControls() const
{
    return hasRows ("SELECT * FROM ShowControls WHERE CuelistID=" + juce::String (getId()));
}

bool CuelistModel::findByNumber (int number)
{
    return findFirst ("SELECT * FROM Cuelists WHERE Number=" + juce::String (number));
}

bool CuelistModel::isNumberInUse (int number)
{
    return hasRows ("SELECT * FROM Cuelists WHERE IsTemp=0 AND Number=" + juce::String (number));
}

bool CuelistModel::findByName (const juce::String& name)
{
    return findFirst ("SELECT * FROM Cuelists WHERE Name='" + escapedForSql (name) + "'");
}

std::vector<CuelistModel> CuelistModel::getAll()
{
    return makeModels<CuelistModel> (queryIds ("SELECT CuelistID FROM Cuelists WHERE IsTemp=0 ORDER BY Number"));
}

std::vector<CuelistModel> CuelistModel::getTemporaryCuelists()
{
    return makeModels<CuelistModel> (queryIds ("SELECT CuelistID FROM Cuelists WHERE IsTemp=1 ORDER BY Number"));
}
