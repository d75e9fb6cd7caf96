// A show killed while it is being edited keeps every edit reported done and opens intact.
#include "HardKillRun.h"
#include "ShowFileHelpers.h"
#include "support/ScriptedDialogService.h"

#include <gtest/gtest.h>

TEST (HardKill, aKilledEditorLosesNoCommittedEditAndLeavesAnIntactShow)
{
    // 100 kills: bench/HardKillBench (see the README).
    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    const auto figures = runHardKills (folder.file ("Killed.lsf").getFullPathName(), 5, 150, 20261213);
    for (const auto& p : figures.problems)
        ADD_FAILURE() << p;
    EXPECT_EQ (figures.kills, 5);
    EXPECT_EQ (figures.corruptFiles, 0);
    EXPECT_EQ (figures.unopenableFiles, 0);
    EXPECT_EQ (figures.lostEdits, 0);
    EXPECT_GT (figures.editsDone, 0);
    EXPECT_TRUE (dialogs->boxes().empty());
}
