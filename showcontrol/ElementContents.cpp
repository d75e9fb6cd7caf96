/*
 * Gathers look and cue list ids from grid rows and has them rendered together at the first lookup.
 * Adding rows only marks the result stale, so adding all grids before looking anything up costs a
 * single render. The pointers handed out point into the maps and do not survive the next render.
 */
#include "showcontrol/ElementContents.h"

#include "database/CuelistModel.h"
#include "database/ShowControlModel.h"

#include <algorithm>

void ElementContents::add (const std::vector<ShowControlModel>& rows, int cells)
{
    // As the grids load their rows: a look when the row has one, else its cue list.
    for (auto& row : rows)
    {
        const int position = row.getIntColumn ("PositionInGrid");
        const int lookId = row.getIntColumn ("LookID");
        const int cuelistId = row.getIntColumn ("CuelistID");
        if (position < 0 || position >= cells)
            continue;
        // A row with look 7 and cue list 3 adds look 7 alone; with look -1 it adds cue list 3.
        auto& ids = lookId > 0 ? lookIds : cuelistIds;
        const int id = lookId > 0 ? lookId : cuelistId;
        if (id > 0 && std::find (ids.begin(), ids.end(), id) == ids.end())
            ids.push_back (id);
    }
    rendered = false;
}

void ElementContents::render()
{
    if (rendered)
        return;
    rendered = true;
    looks.clear();
    cuelists = CuelistModel::buildRecords (cuelistIds, lookIds, looks);
}

const LookContent* ElementContents::findLook (int lookId)
{
    render();
    const auto found = looks.find (lookId);
    return found == looks.end() ? nullptr : &found->second;
}

const CuelistData* ElementContents::findCuelist (int cuelistId)
{
    render();
    const auto found = cuelists.find (cuelistId);
    return found == cuelists.end() ? nullptr : &found->second;
}
