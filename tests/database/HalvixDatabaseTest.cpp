// Opening, failure reports, transactions and change notification of the show database.
#include "database/HalvixDatabase.h"
#include "database/ThingModel.h"
#include "database/ShowOpening.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogService.h"
#include "ShowFileHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace
{
// Holds the table name as a juce::String, which copies the text, so a recorded change can still be
// compared after the caller's char pointer is gone.
struct Change
{
    juce::String table;
    int id, kind;
    // EXPECT_EQ on two vectors of changes needs this: it compares their lengths, then the elements
    // in order, so a wrong count or a wrong order fails as well as a wrong value.
    bool operator== (const Change& o) const { return table == o.table && id == o.id && kind == o.kind; }
};

// Keeps the changes in the order they arrive and then runs an optional hook, with which a test
// acts from inside the announcement: unregisters an observer, suspends notifications or reads the
// database's state.
struct RecordingObserver : DbObserver
{
    std::vector<Change> changes;
    std::function<void()> onChange;
    void dbChanged (const char* table, int id, int kind) override
    {
        // Recorded before the hook runs, so a hook that looks at changes.size() already counts the
        // change it is being called for.
        changes.push_back ({ table, id, kind });
        if (onChange)
            onChange();
    }
};

// Gives a test a new show file, opened and accepting writes, with an empty list of dialog boxes.
// The database object is a singleton shared with the other tests, so TearDown closes it; that runs
// before the members are destroyed, while the folder and the scripted dialogs still exist.
class HalvixDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeNewShow (show);
        ASSERT_TRUE (db->open (show.getFullPathName()));
        // Without this the database refuses statements that write, so it has to follow open()
        // before a test can change rows.
        db->acceptWrites();
        dialogs->clear();
    }
    void TearDown() override { db->close(); }

    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    // Initialised from folder, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    juce::File show = folder.file ("show.lsf");
    HalvixDatabase* db = HalvixDatabase::getInstance();
};
} // namespace

// Compares the file byte for byte around a session that tries two writes before acceptWrites(),
// then repeats the settings write after it to show that the call makes the difference.
TEST (HalvixDatabaseOpen, nothingIsWrittenBeforeTheOpenerAcceptsTheShow)
{
    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    const auto show = folder.file ("pending.lsf");
    makeNewShow (show);
    juce::MemoryBlock before;
    ASSERT_TRUE (show.loadFileAsData (before));

    auto* db = HalvixDatabase::getInstance();
    ASSERT_TRUE (db->open (show.getFullPathName()));
    EXPECT_FALSE (db->acceptsWrites());
    ThingModel::setStringValue ("LumetraPos", "dropped");   // settings are dropped quietly
    // The result is -1 and not 0, because 0 would also be the count of an UPDATE that ran and
    // matched no row.
    EXPECT_EQ (db->execDML ("UPDATE Looks SET Name = 'x'"), -1); // anything else is refused
    db->close();
    juce::MemoryBlock after;
    ASSERT_TRUE (show.loadFileAsData (after));
    EXPECT_TRUE (after == before);

    ASSERT_TRUE (db->open (show.getFullPathName()));
    db->acceptWrites();
    ThingModel::setStringValue ("LumetraPos", "kept");
    EXPECT_EQ (ThingModel::getStringValue ("LumetraPos", {}), "kept");
    db->close();
}

TEST (HalvixDatabaseSingleton, oneInstanceUntilDeleted)
{
    auto* first = HalvixDatabase::getInstance();
    EXPECT_EQ (first, HalvixDatabase::getInstance());
    HalvixDatabase::deleteInstance();
    // Checks just that a new instance appears. Comparing it with first would prove nothing, since
    // the new object may get the address of the deleted one.
    EXPECT_NE (HalvixDatabase::getInstance(), nullptr);
}

TEST (EscapeForSql, doublesQuotesAndTurnsBackslashes)
{
    juce::String text ("O'Neil\\Stage");
    // The two helpers treat a backslash differently: this one changes it to a slash, while
    // quotedSqlLiteral keeps it, doubles the quotes and adds the enclosing ones, so a path comes
    // through with its characters unchanged.
    escapeForSql (text);
    EXPECT_EQ (text, "O''Neil/Stage");
    EXPECT_EQ (quotedSqlLiteral ("/a b/it's\\x"), "'/a b/it''s\\x'");
}

TEST_F (HalvixDatabaseTest, openSwitchesForeignKeysOnCreateAloneDoesNot)
{
    EXPECT_TRUE (db->isOpen());
    // Neither a look nor a group 999 exists, so the row breaks a foreign key. SQLite enforces
    // these keys per connection, which is why the same INSERT can fail after open() and raise
    // nothing after create().
    db->execQuery ("INSERT INTO Tweaks (LookID, GroupID) VALUES (999, 999)");
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "SQLITE_CONSTRAINT");

    ASSERT_TRUE (db->create (folder.file ("other.lsf").getFullPathName()));
    db->execQuery ("INSERT INTO Tweaks (LookID, GroupID) VALUES (999, 999)");
    // Still the one box from the first INSERT: the second brought no constraint error.
    EXPECT_EQ (dialogs->count(), 1u);
}

TEST_F (HalvixDatabaseTest, failedStatementShowsOneAlertAndReadsEmpty)
{
    // A failed SELECT still hands back a query object. It stands at its end, so a normal reading
    // loop runs zero times, and getIntField gives the fallback passed to it, here 42. Callers can
    // therefore read without checking for failure first.
    auto q = db->execQuery ("SELECT Nonsense FROM Looks");
    int rowsSeen = 0;
    for (; ! q.eof(); q.nextRow())
        ++rowsSeen;
    EXPECT_EQ (rowsSeen, 0);
    EXPECT_EQ (q.getIntField (0, 42), 42);
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "SQLITE_ERROR");
    EXPECT_TRUE (dialogs->boxes()[0].text.startsWith ("SQLITE_ERROR[1]"));

    db->close();
    dialogs->clear();
    EXPECT_TRUE (db->execQuery ("SELECT 1").eof());
    EXPECT_EQ (db->execDML ("DELETE FROM Looks"), -1);
    // One box for the query and one for the DML statement: on a closed database both report
    // instead of passing silently.
    ASSERT_EQ (dialogs->count(), 2u);
    EXPECT_EQ (dialogs->boxes()[0].title, "CPPSQLITE_ERROR");
    EXPECT_TRUE (dialogs->boxes()[0].text.contains ("Database not open"));
}

TEST_F (HalvixDatabaseTest, fileWithoutPatchedFixturesIsRefusedQuietly)
{
    auto other = folder.file ("other.sqlite");
    // A proper SQLite file with the wrong tables, so the refusal comes from looking at the
    // contents and not from an unreadable file.
    runSql (other, "CREATE TABLE Something (x integer)");
    EXPECT_FALSE (db->open (other.getFullPathName()));
    // The show opened in SetUp is gone too: a refused open leaves no show open. No box appears at
    // this level; openShowDatabase is the one that tells the user.
    EXPECT_FALSE (db->isOpen());
    EXPECT_TRUE (dialogs->boxes().empty());
}

TEST_F (HalvixDatabaseTest, nestedTransactionsCommitOnceAndAnnounceTheLastChange)
{
    RecordingObserver observer;
    db->addObserver (&observer);

    CppSQLite3DB reader;
    // A second connection to the same file sees committed rows only, so its counts tell what has
    // really been stored, whatever db itself would read back.
    reader.open (show.getFullPathName().toRawUTF8());
    auto looksSeenOutside = [&reader] { return reader.execScalar ("SELECT count(*) FROM Looks"); };

    db->beginTransaction();
    db->beginTransaction();
    db->execQuery ("INSERT INTO Looks (Name) VALUES ('a')");
    db->notify ("Looks", 3, 1);
    db->notify ("Looks", 4, 0);
    // The inner commit merely takes the depth from 2 to 1; rows and announcements wait for the
    // outermost one.
    db->commitTransaction();
    EXPECT_EQ (db->getTransactionDepth(), 1);
    db->execQuery ("INSERT INTO Looks (Name) VALUES ('b')");
    db->notify ("Cues", 5, 1);
    EXPECT_TRUE (observer.changes.empty());
    EXPECT_EQ (looksSeenOutside(), 2); // still uncommitted
    db->commitTransaction();

    EXPECT_EQ (looksSeenOutside(), 4);
    // Three changes were notified, Looks 3, Looks 4 and Cues 5, and the last one alone is
    // announced. An observer must therefore not expect to hear of every changed row.
    EXPECT_EQ (observer.changes, (std::vector<Change> { { "Cues", 5, 1 } }));
    EXPECT_TRUE (dialogs->boxes().empty());
    // The observer is a local of this test while the database lives on, so it has to be
    // unregistered before it goes out of scope.
    db->removeObserver (&observer);
}

TEST_F (HalvixDatabaseTest, aFailureInsideATransactionRollsItAllBack)
{
    CppSQLite3DB reader;
    reader.open (show.getFullPathName().toRawUTF8());
    const int before = reader.execScalar ("SELECT count(*) FROM Looks");

    db->beginTransaction();
    db->beginTransaction();
    db->execQuery ("INSERT INTO Looks (Name) VALUES ('kept out')");
    EXPECT_TRUE (db->commitTransaction()); // an inner commit: nothing failed yet, nothing written
    db->execQuery ("INSERT INTO NoSuchTable VALUES (1)");
    // The failure came after the inner commit had returned true, yet the row from the inner level
    // goes too: a true from an inner commit does not mean that anything is stored.
    EXPECT_FALSE (db->commitTransaction());

    EXPECT_EQ (reader.execScalar ("SELECT count(*) FROM Looks"), before);
    EXPECT_EQ (dialogs->boxes().size(), 1u); // the failure itself
    dialogs->clear();

    // The next transaction starts clean and commits.
    db->beginTransaction();
    db->execQuery ("INSERT INTO Looks (Name) VALUES ('in')");
    EXPECT_TRUE (db->commitTransaction());
    EXPECT_EQ (reader.execScalar ("SELECT count(*) FROM Looks"), before + 1);
}

// A rolled-back transaction still announces its change, so that windows show the rows as
// they are again, and says that the change was undone; a change waiting from before it was not.
TEST_F (HalvixDatabaseTest, theChangeOfARolledBackTransactionIsAnnouncedAsUndone)
{
    RecordingObserver observer;
    std::vector<bool> undone;
    observer.onChange = [&] { undone.push_back (db->isAnnouncingUndoneChange()); };
    db->addObserver (&observer);
    // The change is notified before the failing statement, so it is already waiting when the
    // transaction turns into one that will be rolled back.
    const auto transaction = [this] (bool fails) {
        db->beginTransaction();
        db->execQuery ("INSERT INTO Looks (Name) VALUES ('a')");
        db->notify ("Looks", 3, 1);
        if (fails)
            db->execQuery ("INSERT INTO NoSuchTable VALUES (1)");
        db->commitTransaction();
    };

    transaction (false);
    transaction (true);
    db->suspendNotifications (true); // a window's batch
    db->notify ("Cues", 5, 1);
    transaction (true);
    db->suspendNotifications (false);
    db->notify ("Cues", 6, 0);

    // In order: the committed transaction gives false and the rolled-back one true. The batch
    // gives false, because the stored change of Cues 5 was waiting before its transaction was
    // rolled back. The last, plain change gives false, so the mark does not stick to later
    // announcements.
    EXPECT_EQ (undone, (std::vector<bool> { false, true, false, false }));
    EXPECT_EQ (observer.changes.size(), 4u);
    EXPECT_FALSE (db->isAnnouncingUndoneChange());
    db->removeObserver (&observer);
}

// Two rolled-back transactions in one batch of a window (a delete of several items on a full
// disk): what the batch announces was all undone. The change the first one left waiting is no
// stored change for the second.
TEST_F (HalvixDatabaseTest, aBatchOfRolledBackTransactionsIsAnnouncedAsUndone)
{
    RecordingObserver observer;
    std::vector<bool> undone;
    observer.onChange = [&] { undone.push_back (db->isAnnouncingUndoneChange()); };
    db->addObserver (&observer);
    const auto failingTransaction = [this] (int id) {
        db->beginTransaction();
        db->execQuery ("INSERT INTO Looks (Name) VALUES ('a')");
        db->notify ("Looks", id, 1);
        db->execQuery ("INSERT INTO NoSuchTable VALUES (1)");
        db->commitTransaction();
    };

    db->suspendNotifications (true);
    failingTransaction (3);
    failingTransaction (4);
    db->suspendNotifications (false);

    // Two rollbacks inside one suspension make one announcement, and it counts as undone since no
    // stored change was waiting among them.
    EXPECT_EQ (undone, (std::vector<bool> { true }));
    db->removeObserver (&observer);
}

// SQLite ends some failed transactions itself (a full disk, a trigger's ROLLBACK):
// what the same save writes after the failure must not commit on its own.
TEST_F (HalvixDatabaseTest, nothingIsWrittenAfterAFailureInsideATransaction)
{
    CppSQLite3DB reader;
    reader.open (show.getFullPathName().toRawUTF8());
    const int looks = reader.execScalar ("SELECT count(*) FROM Looks");
    // RAISE(ROLLBACK) makes SQLite end the transaction itself, so the connection is back to
    // committing statement by statement while the database object still counts a depth of 1. Being
    // TEMP, the trigger belongs to this connection and disappears when it closes.
    db->execDML ("CREATE TEMP TRIGGER failing BEFORE INSERT ON Groups BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END");

    db->beginTransaction();
    db->execQuery ("INSERT INTO Groups (Name) VALUES ('lost')");
    db->execQuery ("INSERT INTO Looks (Name) VALUES ('after the failure')");
    db->execInsert ("INSERT INTO Looks (Name) VALUES ('also after')");
    // Looked at before the commit on purpose: a statement that had slipped through would have been
    // committed at once and would already be visible to the reader.
    EXPECT_EQ (reader.execScalar ("SELECT count(*) FROM Looks"), looks); // nothing committed on its own
    EXPECT_FALSE (db->commitTransaction());

    EXPECT_EQ (reader.execScalar ("SELECT count(*) FROM Looks"), looks);
    // The trigger's failure has its box; the two statements dropped after it and the failed commit
    // add none.
    EXPECT_EQ (dialogs->count(), 1u);
    dialogs->clear();
}

// A COMMIT that SQLite refuses (here a deferred foreign key; a full disk or an
// I/O error at COMMIT alike) is a failed save, and the connection is outside
// any transaction afterwards, so the next edit is written.
TEST_F (HalvixDatabaseTest, aRefusedCommitIsReportedAndTheNextEditIsWritten)
{
    CppSQLite3DB reader;
    reader.open (show.getFullPathName().toRawUTF8());
    const int looks = reader.execScalar ("SELECT count(*) FROM Looks");

    ScopedTransaction transaction;
    // Moves the foreign key check from the statement to the COMMIT. SQLite switches this off again
    // at the end of a transaction, so it must be set after the transaction has begun.
    db->execDML ("PRAGMA defer_foreign_keys = ON");
    db->execQuery ("INSERT INTO Tweaks (LookID, GroupID) VALUES (999, 999)");
    // The orphan row is accepted for now, so the failure below comes from the COMMIT alone.
    EXPECT_TRUE (dialogs->boxes().empty());
    EXPECT_FALSE (transaction.commit());
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "SQLITE_CONSTRAINT");
    EXPECT_EQ (db->getTransactionDepth(), 0);

    db->execQuery ("INSERT INTO Looks (Name) VALUES ('after the refused commit')");
    // The reader sees this row at once only if the connection has really left the transaction;
    // otherwise the INSERT would still be uncommitted.
    EXPECT_EQ (reader.execScalar ("SELECT count(*) FROM Looks"), looks + 1);
    EXPECT_EQ (reader.execScalar ("SELECT count(*) FROM Tweaks WHERE LookID=999"), 0);
    dialogs->clear();
}

// A read that fails on another thread (the export worker) is reported, but the
// transaction the message thread holds meanwhile still commits.
TEST_F (HalvixDatabaseTest, aFailureOnAnotherThreadLeavesTheOpenTransactionAlone)
{
    CppSQLite3DB reader;
    reader.open (show.getFullPathName().toRawUTF8());
    const int looks = reader.execScalar ("SELECT count(*) FROM Looks");

    db->beginTransaction();
    db->execQuery ("INSERT INTO Looks (Name) VALUES ('saved')");
    std::thread worker ([this] { db->execQuery ("SELECT Nonsense FROM Looks"); });
    // Joined before the commit, so that the worker's failure certainly falls inside the open
    // transaction.
    worker.join();
    EXPECT_TRUE (db->commitTransaction());
    EXPECT_EQ (reader.execScalar ("SELECT count(*) FROM Looks"), looks + 1);
    dialogs->clear();
}

// The failure box does not wait for its answer, and a run of failures (a full
// disk) shows one box until the operator closes it.
TEST_F (HalvixDatabaseTest, aRunOfFailuresShowsOneBoxAtATime)
{
    // Keeps a shown box open until closeNotices(), as when the operator has not answered yet.
    dialogs->holdNotices = true;
    for (int i = 0; i < 5; ++i)
        db->execQuery ("INSERT INTO NoSuchTable VALUES (" + juce::String (i) + ")");
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "SQLITE_ERROR");

    dialogs->closeNotices();
    db->execQuery ("INSERT INTO NoSuchTable VALUES (9)");
    // The count is of the boxes shown so far, and closing one does not take it off the list: one
    // for the run of five, one for the failure after closing.
    EXPECT_EQ (dialogs->count(), 2u);
    dialogs->closeNotices();
    dialogs->clear();
}

// On a full disk a save says what was not stored and why, in its box and in one
// console line, however many of its statements failed; the outermost action names it.
TEST_F (HalvixDatabaseTest, aSaveOnAFullDiskSaysWhatWasNotStored)
{
    LogCapture log;
    const juce::String newLook = "INSERT INTO Looks (Name, Number) VALUES ('Front wash', 12)";
    fillUpDisk ({ "INSERT INTO Looks (IsTemp) VALUES (1)" });
    // Counted after the disk is filled, since the filling is handed an INSERT into this same
    // table.
    const int looks = scalarOf (show, "SELECT count(*) FROM Looks");
    dialogs->holdNotices = true; // the box stays up while the save goes on
    {
        ScopedTransaction transaction ("The cue was not recorded");
        // Stands for a helper called within the larger action. Its text must not appear, as the
        // outer transaction has already named what failed.
        const ScopedSaveContext inner ("The look was not copied");
        // A failed execInsert gives 0 where a row id would be.
        EXPECT_EQ (db->execInsert (newLook), 0);
        db->execQuery (newLook);
        EXPECT_FALSE (transaction.commit());
    }
    dialogs->closeNotices();
    dialogs->holdNotices = false;
    EXPECT_EQ (scalarOf (show, "SELECT count(*) FROM Looks"), looks);
    ASSERT_EQ (dialogs->count(), 1u);
    EXPECT_EQ (dialogs->boxes()[0].title, "Not stored");
    EXPECT_EQ (dialogs->boxes()[0].text, "The cue was not recorded: the disk is full");
    // The box gives the reason in plain words; the log line adds SQLite's own code and message in
    // brackets. Two failed statements and a failed commit still make one line.
    EXPECT_EQ (log.lines(), juce::StringArray ({ "[Show database] The cue was not recorded: the disk is full "
                                                 "(SQLITE_FULL[13]: database or disk is full)" }));

    // Without a context of its own thread, the box is the plain one and nothing is logged.
    struct Case
    {
        const char* context;
        bool otherThread;
        const char* sql;
        const char* text; // how the box's text begins
    };
    // The disk is still full, so the first two cases fail for that reason: without a context, and
    // with one that belongs to another thread. The third has a context but a different error, so
    // the context is followed by SQLite's code instead of a plain reason.
    const Case cases[] = {
        { "", false, "INSERT INTO Looks (Name) VALUES ('x')", "SQLITE_FULL[13]: database or disk is full" },
        { "The cue was not recorded", true, "INSERT INTO Looks (Name) VALUES ('x')",
          "SQLITE_FULL[13]: database or disk is full" },
        { "The cue was not recorded", false, "INSERT INTO NoSuchTable VALUES (1)",
          "The cue was not recorded: SQLITE_ERROR[1]" },
    };
    for (auto& c : cases)
    {
        dialogs->clear();
        const auto linesBefore = log.lines().size();
        {
            // Lives for one case only. The worker thread is joined inside this scope, so the
            // context still exists while its statement fails, and is ignored merely because it
            // belongs to this thread.
            const ScopedSaveContext context (c.context);
            if (c.otherThread)
                std::thread ([&] { db->execQuery (c.sql); }).join();
            else
                db->execQuery (c.sql);
        }
        ASSERT_EQ (dialogs->count(), 1u) << c.sql;
        EXPECT_TRUE (dialogs->boxes()[0].text.startsWith (c.text)) << dialogs->boxes()[0].text;
        // The log keeps growing over the cases, hence the difference: no new line for an empty
        // context or another thread, one line for the third case.
        EXPECT_EQ (log.lines().size(), linesBefore + (juce::String (c.context).isEmpty() || c.otherThread ? 0 : 1));
    }
    dialogs->clear();
}

TEST (DbObservable, batchesAnnounceOnlyTheLastChangeOnce)
{
    DbObservable observable;
    RecordingObserver observer;
    observable.addObserver (&observer);

    observable.suspendNotifications (true);
    // Suspensions are counted, so after two of them the first release still sends nothing.
    observable.suspendNotifications (true);
    observable.notify ("Looks", 1, 1);
    // Long enough to show that a waiting change keeps the table name whole, without cutting it to
    // some short length.
    const juce::String longName = juce::String::repeatedString ("T", 99);
    observable.notify (longName.toRawUTF8(), 2, 0);
    observable.suspendNotifications (false);
    EXPECT_TRUE (observer.changes.empty());
    observable.suspendNotifications (false);
    EXPECT_EQ (observer.changes, (std::vector<Change> { { longName, 2, 0 } }));

    // Releasing a suspension never taken stays at 0 and sends nothing new.
    observable.suspendNotifications (false);
    EXPECT_EQ (observable.getSuspendDepth(), 0);
    EXPECT_EQ (observer.changes.size(), 1u);
    observable.removeObserver (&observer);
}

// An observer that groups its own reads (suspend, resume) while it is told of a
// change must not be told the same change again: that recursed without end.
TEST (DbObservable, anObserverGroupingItsReadsIsToldOnce)
{
    DbObservable observable;
    RecordingObserver observer;
    observer.onChange = [&] {
        // Stops the nesting at four recorded changes, so that endless repetition would show as a
        // failed comparison and not as a stack overflow.
        if (observer.changes.size() > 3)
            return;
        observable.suspendNotifications (true);
        // This brings the depth back to 0 during the announcement. The waiting change must
        // therefore be taken away before observers are called, or this release would send it
        // again.
        observable.suspendNotifications (false);
    };
    observable.addObserver (&observer);

    observable.suspendNotifications (true);
    observable.notify ("Cues", 4, 0);
    observable.suspendNotifications (false);
    EXPECT_EQ (observer.changes, (std::vector<Change> { { "Cues", 4, 0 } }));
    observable.removeObserver (&observer);
}

TEST (DbObservable, observerRemovingItselfDoesNotHideTheNext)
{
    DbObservable observable;
    RecordingObserver first, second, third;
    // The list of observers shrinks while it is being walked; second, which moves up into the free
    // place, must still get its call.
    first.onChange = [&] { observable.removeObserver (&first); };
    observable.addObserver (&first);
    observable.addObserver (&second);
    observable.addObserver (&third);
    observable.addObserver (&third);

    observable.notify ("Groups", 7, 1);
    EXPECT_EQ (first.changes.size(), 1u);
    EXPECT_EQ (second.changes.size(), 1u);
    EXPECT_EQ (third.changes.size(), 2u); // registered twice

    // One removing another that was already called does not call anyone twice.
    second.onChange = [&] { observable.removeObserver (&third); observable.removeObserver (&second); };
    observable.notify ("Groups", 8, 1);
    EXPECT_EQ (second.changes.size(), 2u);
    // Goes from 2 to 3: removing third once costs it one of its two calls, not both. The count of
    // first stays at 1, as its removal in the round before holds.
    EXPECT_EQ (third.changes.size(), 3u);
    EXPECT_EQ (first.changes.size(), 1u);
}

TEST_F (HalvixDatabaseTest, fixtureLibraryAttachesFromAFolderWithAQuote)
{
    // The path becomes part of an SQL statement, where the quote in the folder's name would end
    // the text literal early if it were not doubled.
    auto library = folder.get().getChildFile ("it's lib").getChildFile ("Fixtures.lsf");
    library.getParentDirectory().createDirectory();
    runSql (library, "CREATE TABLE FdManufacturers (ManufacturerID integer PRIMARY KEY, Name text);"
                     "INSERT INTO FdManufacturers (Name) VALUES ('Acme Light Works')");
    HalvixDatabase::setFixtureLibraryFile (library);
    EXPECT_TRUE (db->attachFixtureLibrary());
    // The name has no database prefix; SQLite searches the attached databases too when it resolves
    // a table name.
    auto q = db->execQuery ("SELECT Name FROM FdManufacturers");
    ASSERT_FALSE (q.eof());
    EXPECT_STREQ (q.getStringField (0), "Acme Light Works");
    // The library file is a static setting that outlives this test, so it is put back to the
    // default.
    HalvixDatabase::setFixtureLibraryFile ({});
    EXPECT_TRUE (dialogs->boxes().empty());
}

TEST_F (HalvixDatabaseTest, missingFixtureLibraryIsNotCreated)
{
    auto library = folder.file ("absent/Fixtures.lsf");
    HalvixDatabase::setFixtureLibraryFile (library);
    EXPECT_FALSE (db->attachFixtureLibrary());
    // SQLite by default treats a missing path as a new, empty database, so the absence has to be
    // noticed before attaching.
    EXPECT_FALSE (library.exists());
    HalvixDatabase::setFixtureLibraryFile ({});
}

TEST (ShowOpening, badFilesAreRefusedOnceWithoutChange)
{
    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    auto good = folder.file ("good.lsf");
    makeNewShow (good);
    juce::MemoryBlock goodBytes;
    good.loadFileAsData (goodBytes);
    // Makes sure that half the file is still over 4096 bytes, so the truncated case has far more
    // than the 100 bytes of the header-only one.
    ASSERT_GT (goodBytes.getSize(), 8192u);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    // A fixed seed gives the same garbage in every run, so a failure can be repeated.
    juce::Random random (7);
    juce::MemoryBlock garbage (20000);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) random.nextInt (256);
    // Damage of different depth: the first and last cases keep SQLite's 100-byte file header and
    // so begin like a real database, while the other two do not even have that.
    std::vector<Case> cases = {
        { "truncated.lsf", juce::MemoryBlock (goodBytes.getData(), goodBytes.getSize() / 2) },
        { "zeros.lsf", juce::MemoryBlock (goodBytes.getSize(), true) },
        { "garbage.lsf", garbage },
        { "header-only.lsf", juce::MemoryBlock (goodBytes.getData(), 100) },
    };

    for (auto& c : cases)
    {
        auto file = folder.file (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        dialogs->clear();

        EXPECT_FALSE (openShowDatabase (file.getFullPathName())) << c.name;
        EXPECT_FALSE (HalvixDatabase::getInstance()->isOpen());
        ASSERT_EQ (dialogs->count(), 1u) << c.name;
        EXPECT_TRUE (dialogs->boxes()[0].text.endsWith (" is not a valid Lumetra show file.")) << c.name;

        juce::MemoryBlock after;
        file.loadFileAsData (after);
        EXPECT_EQ (after, c.bytes) << c.name;
        // SQLite names its rollback journal this way; one left behind would mean that a write to
        // the refused file had begun.
        EXPECT_FALSE (folder.file (juce::String (c.name) + "-journal").exists());
    }

    dialogs->clear();
    EXPECT_FALSE (openShowDatabase (folder.file ("missing.lsf").getFullPathName()));
    EXPECT_EQ (dialogs->count(), 1u);
    // Opening must not create the file, or a mistyped name would leave an empty show behind.
    EXPECT_FALSE (folder.file ("missing.lsf").exists());
}

TEST (ShowOpening, newShowOpensAtTheCurrentVersion)
{
    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    EXPECT_TRUE (createShowDatabase (folder.file ("fresh.lsf").getFullPathName()));
    EXPECT_TRUE (HalvixDatabase::getInstance()->isOpen());
    HalvixDatabase::getInstance()->close();
    // Reports the title and text of whatever box appeared, which says more than a wrong count
    // would; with no box the loop does nothing and the test passes.
    for (auto& box : dialogs->boxes())
        ADD_FAILURE() << box.title << ": " << box.text;
}
