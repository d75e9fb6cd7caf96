/*
    One row of Cuelists: an ordered sequence of cues that plays on one engine
    layer, with its audio events. Temporary working copies (IsTemp 1, named
    "TEMP FOR EDITING") are what the cue list editor edits. Message thread,
    except the Gx2 export worker's reads.
*/
#pragma once

#include "database/AudioEventModel.h"
#include "database/CueModel.h"

#include <map>
#include <memory>

class DmxEngineLayer;
struct CuelistData;
struct LookContent;

class CuelistModel : public DbModel
{
public:
    explicit CuelistModel (int rowId = 0) : DbModel ("Cuelists", "CuelistID", rowId) {}

    // A copy names the same row but starts without records: the cache belongs to one handle.
    CuelistModel (const CuelistModel& other) : DbModel (other) {}
    CuelistModel& operator= (const CuelistModel& other)
    {
        DbModel::operator= (other);
        cache.reset();
        return *this;
    }
    // A move hands the cache over: it still belongs to one handle.
    CuelistModel (CuelistModel&&) noexcept = default;
    CuelistModel& operator= (CuelistModel&&) noexcept = default;

    // number -1: one above the highest number of the saved cue lists (0 for the first).
    void create (const juce::String& name, const juce::String& folder, int number);
    void createTemporary();
    // Makes this cue list a copy of the source: its name, cues and audio events.
    // False when it was not stored (the cue list is then as it was).
    bool copyFrom (CuelistModel source);
    // Which row of a list each source cue and audio event was written into, by source id.
    struct CopiedRows
    {
        std::map<int, int> cues, audioEvents;
        // The same pairs the other way round: the source id by row.
        CopiedRows inverted() const;
    };
    // The same, keeping rows: a source cue or audio event that rowOfSource maps to a row of
    // this list is written into that row, which keeps its id; the others get new rows, and the
    // rows of this list no source row took are deleted. Once stored, rowOfSource maps every
    // source cue and audio event to its row here.
    bool copyFrom (CuelistModel source, CopiedRows& rowOfSource);
    void deleteCuelist();
    void deleteAllCues();
    void deleteAudioEvents();
    void removeCue (int cueId);

    juce::String getName() const;
    // In cue-number order.
    std::vector<CueModel> getCues() const;
    // The same cues' rows, their looks' names and triggers, read at once.
    std::vector<CueRow> getCueRows() const;
    std::vector<AudioEventModel> getAudioEvents() const;
    bool hasCueNumber (int major, int minor) const;
    // Renumbers the cue so that it sorts at index (past the end: at the end);
    // false, and nothing changed, when no number fits there.
    bool placeCueAt (int cueId, unsigned index);
    // True when a cue shows the look or refers to it as a palette.
    bool usesLook (int lookId) const;
    // The looks of the cues that show the look or refer to it as a palette.
    std::vector<int> lookIdsShowing (int lookId) const;
    bool isUsedByShowControls() const;
    bool findByNumber (int number);
    // A saved cue list (not a working copy) has that number.
    static bool isNumberInUse (int number);
    bool findByName (const juce::String& name);

    // Playback records. The handle caches the records it built (never changed
    // in place); the cache does not follow later database changes.
    // Discards the cache and builds it again, rendering every cue's look.
    void loadCuelistData();
    // A copy of the cached records, built first when there are none.
    CuelistData getCuelistData();
    // Hands the cached records (built first when there are none) to the layer.
    void loadIntoLayer (DmxEngineLayer& layer);
    // The records of these lists, rendered in one pass with the looks of lookIds, each look
    // once however many lists, cues and callers show it; those looks' contents go to looks.
    static std::map<int, CuelistData> buildRecords (const std::vector<int>& cuelistIds,
                                                    const std::vector<int>& lookIds,
                                                    std::map<int, LookContent>& looks);
    // Gives a loaded layer the cues' current timings without rendering any look again.
    void refreshLayerTimings (DmxEngineLayer& layer);
    // Renders the look again into the loaded layer's cues that show it (lookId 0: every
    // cue's look), keeping the layer's position and state.
    void refreshLayerLook (DmxEngineLayer& layer, int lookId);

    static std::vector<CuelistModel> getAll();
    static std::vector<CuelistModel> getTemporaryCuelists();

    // The cue number for a cue placed between two neighbours (or at an end),
    // as major and minor; false when there is no room. Any thread.
    struct CueNumber
    {
        int major = 0, minor = 0;
    };
    static bool numberBetween (const CueNumber* before, const CueNumber* after, CueNumber& result);

private:
    std::shared_ptr<const CuelistData> cache;
};
