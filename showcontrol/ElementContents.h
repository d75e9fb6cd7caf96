/*
    What the show control's elements play, rendered in one pass: the looks of
    buttons and faders and the records of their cue lists, each look rendered
    once however many elements and cues show it. Rows are added with the
    number of cells of their grid (a row placed outside it plays nothing);
    the render runs at the first lookup. Message thread.
*/
#pragma once

#include "engine/CueData.h"

#include <map>
#include <vector>

class ShowControlModel;

class ElementContents
{
public:
    void add (const std::vector<ShowControlModel>& rows, int cells);

    // Null for an element no added row plays.
    const LookContent* findLook (int lookId);
    const CuelistData* findCuelist (int cuelistId);

private:
    void render();

    std::vector<int> lookIds, cuelistIds;
    bool rendered = false;
    std::map<int, LookContent> looks;
    std::map<int, CuelistData> cuelists;
};
