// The database failure box as the program shows it: it does not wait for its
// answer (no modal loop inside a failed transaction), and a run of failures
// shows one box until the operator closes it.
#include "app/WindowedDialogService.h"
#include "database/HalvixDatabase.h"
#include "database/ShowFileHelpers.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

TEST (DatabaseFailureBox, isAsynchronousAndShownOncePerRunOfFailures)
{
    WindowTestEnvironment env;
    TempFolder folder;
    const auto show = folder.file ("Failing.lsf");
    makeNewShow (show);
    auto* db = HalvixDatabase::getInstance();
    ASSERT_TRUE (db->open (show.getFullPathName()));
    db->acceptWrites();
    setDialogService (createWindowedDialogService());

    auto boxesUp = [] { return ModalComponentManager::getInstance()->getNumModalComponents(); };
    for (int i = 0; i < 3; ++i)
        db->execQuery ("INSERT INTO NoSuchTable VALUES (1)"); // returns at once: no loop ran
    EXPECT_EQ (boxesUp(), 1);

    // Closed, the next failure shows a new box.
    ModalComponentManager::getInstance()->cancelAllModalComponents();
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (boxesUp(), 0);
    db->execQuery ("INSERT INTO NoSuchTable VALUES (2)");
    EXPECT_EQ (boxesUp(), 1);

    ModalComponentManager::getInstance()->cancelAllModalComponents();
    JuceTestEnvironment::runFor (20);
    setDialogService (nullptr);
    db->close();
}
