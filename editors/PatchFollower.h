/*
    The one path by which the patch in memory follows the show: whoever
    changes the PatchedFixtures rows (the patch window, the command line, any
    other writer), the fixture proxies follow the edit once (see
    FixtureProxyFactory::followEdit), then each view of the open device
    browser is rebuilt once and the highlight follows. The patch window sends its
    fixture-library changes through the same reload, so a change announced
    from inside a reload (definitions it imports) starts no second one and
    asks no second question. The main window owns the follower for its whole
    life. Message thread only.
*/
#pragma once

#include "database/DbObserver.h"

class PatchFollower final : public DbObserver
{
public:
    // Registers with the show database.
    PatchFollower();
    ~PatchFollower() override;

    void dbChanged (const char* table, int id, int kind) override;
};

// Reloads the fixture proxies (libraryChanged) or follows a patch edit, then rebuilds the patch window's library parts
// (when libraryChanged, or when the reload itself imported definitions), the
// open device browser's views and the highlight. Called again while its reload
// runs, it only notes a library change for the end of that reload.
void followPatchChange (bool libraryChanged);
