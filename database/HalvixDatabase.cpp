#include "database/HalvixDatabase.h"

#include "core/ConsoleLog.h"
#include "core/DialogService.h"
#include "core/OutsideText.h"
#include "database/ShowSchema.h"
#include "database/TableChangeCount.h"
#include "database/TemporaryRows.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <utility>

namespace
{
constexpr int busyTimeoutMs = 60000;

// Created by a static initialiser before the application starts.
RankedLock creationLock { LockRank::databaseCreation, "database creation" };
// Read without the lock by every caller, so published atomically.
std::atomic<HalvixDatabase*> instance { nullptr };
bool creationInProgress = false;
// A failure box is up: later failures of the same run (a full disk) join it instead of stacking boxes.
std::atomic<bool> failureBoxShown { false };

// What the thread's current action stores (ScopedSaveContext), whether its failure was logged,
// and where the context keeps its failure's box for later (nullptr: shown at once).
thread_local juce::String saveContextText;
thread_local bool saveContextLogged = false;
thread_local juce::String* heldFailureText = nullptr;

juce::File& fixtureLibraryOverride()
{
    static juce::File file;
    return file;
}

// The first free backup name: ".backup", then ".backup2", ".backup3"...
juce::File freeBackupFile (const juce::String& path)
{
    juce::File backup (path + ".backup");
    for (int n = 2; backup.exists(); ++n)
        backup = juce::File (path + ".backup" + juce::String (n));
    return backup;
}
} // namespace

HalvixDatabase::HalvixDatabase()
{
    // Kept by the connection object and applied by every open.
    db.setBusyTimeout (busyTimeoutMs);
}

HalvixDatabase::~HalvixDatabase()
{
    closeConnection();
    const ScopedRankedLock sl (creationLock);
    auto* self = this;
    instance.compare_exchange_strong (self, nullptr);
}

HalvixDatabase* HalvixDatabase::getInstance()
{
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;

    const ScopedRankedLock sl (creationLock);
    if (instance.load() == nullptr && ! creationInProgress)
    {
        creationInProgress = true;
        auto* created = new HalvixDatabase();
        creationInProgress = false;
        instance.store (created, std::memory_order_release);
    }
    return instance.load();
}

void HalvixDatabase::deleteInstance()
{
    HalvixDatabase* doomed = nullptr;
    {
        const ScopedRankedLock sl (creationLock);
        doomed = instance.exchange (nullptr);
    }
    delete doomed;
}

void HalvixDatabase::reportError (const CppSQLite3Exception& e)
{
    const auto text = textFromOutsideBytes (e.errorMessage());
    const auto described = ScopedSaveContext::describeFailure (e);
    if (described.isNotEmpty())
    {
        // One line per action: the statements after the first failure fail for the same reason.
        if (! std::exchange (saveContextLogged, true))
            logToConsole ("[Show database] " + described + " (" + text + ")");
        if (heldFailureText != nullptr)
        {
            if (heldFailureText->isEmpty())
                *heldFailureText = described;
            return;
        }
    }
    // Never a modal box: its loop would let timers, OSC and MIDI write into the failed transaction.
    if (failureBoxShown.exchange (true))
        return;
    if (described.isEmpty())
        getDialogService().showNotice (CppSQLite3Exception::errorCodeAsString (e.errorCode()), text,
                                       [] { failureBoxShown = false; });
    else
        getDialogService().showNotice (ScopedSaveContext::failureTitle(), described, [] { failureBoxShown = false; });
}

ScopedSaveContext::ScopedSaveContext (const juce::String& notStoredText, juce::String* heldFailure)
{
    // The outermost action is the one the operator took.
    if (notStoredText.isEmpty() || saveContextText.isNotEmpty())
        return;
    saveContextText = notStoredText;
    saveContextLogged = false;
    heldFailureText = heldFailure;
    set = true;
}

ScopedSaveContext::~ScopedSaveContext()
{
    if (! set)
        return;
    saveContextText.clear();
    heldFailureText = nullptr;
}

juce::String ScopedSaveContext::failureTitle()
{
    return TRANS ("Not stored");
}

juce::String ScopedSaveContext::describeFailure (const CppSQLite3Exception& e)
{
    if (saveContextText.isEmpty())
        return {};
    // Extended result codes carry the primary one in their low byte.
    const bool full = (e.errorCode() & 0xff) == SQLITE_FULL;
    return saveContextText + ": " + (full ? TRANS ("the disk is full") : textFromOutsideBytes (e.errorMessage()));
}

void HalvixDatabase::closeConnection()
{
    db.close();
    noteConnectionChanged();
    openFlag = false;
    showPath.clear();
    writable = false;
}

bool HalvixDatabase::open (const juce::String& path)
{
    closeConnection();
    lastOpenProblem.clear();

    try
    {
        db.open (path.toRawUTF8());
        watchTableChanges (db.handle());
    }
    catch (CppSQLite3Exception& e)
    {
        // The caller refuses the file in one box of its own.
        lastOpenProblem = textFromOutsideBytes (e.errorMessage());
        return false;
    }

    // The file is probed directly on the connection, not through the alerting
    // path, so that a file that is no show gives one clear refusal and is never written.
    if (! isIntactShowFile())
        return false;

    try
    {
        execQuery ("PRAGMA foreign_keys = ON;");
        // An older file is cleaned once it has been upgraded and reopened: the
        // cleanup reads columns its tables do not have yet.
        if (storedSchemaVersion() == ShowSchema::currentVersion)
            ::deleteTemporaryLooksAndCuelists();
        db.execDML ("PRAGMA query_only = ON;");
    }
    catch (CppSQLite3Exception& e)
    {
        reportError (e);
        return false;
    }

    openFlag = true;
    showPath = path;
    return true;
}

int HalvixDatabase::storedSchemaVersion()
{
    try
    {
        auto q = db.execQuery ("SELECT Value FROM Things WHERE Name = 'SchemaVersion'");
        return q.eof() ? -1 : textFromOutsideBytes (q.getStringField (0)).getIntValue();
    }
    catch (CppSQLite3Exception&)
    {
        return -1;
    }
}

bool HalvixDatabase::isIntactShowFile()
{
    try
    {
        if (db.execScalar ("select count(*) from sqlite_master where type='table' and name='PatchedFixtures'") < 1)
        {
            lastOpenProblem = juce::translate ("the file holds no show (no PatchedFixtures table)");
            return false;
        }

        // A truncated or damaged file must be refused before anything writes to it.
        auto check = db.execQuery ("PRAGMA quick_check(1)");
        const juce::String verdict = check.eof() ? juce::String() : textFromOutsideBytes (check.getStringField (0));
        check.finalize();
        if (verdict != "ok")
        {
            lastOpenProblem = juce::translate ("the file is damaged ($1)").replace ("$1", verdict);
            return false;
        }
    }
    catch (CppSQLite3Exception& e)
    {
        lastOpenProblem = textFromOutsideBytes (e.errorMessage());
        return false;
    }
    return true;
}

void HalvixDatabase::acceptWrites()
{
    if (! openFlag || writable)
        return;
    try
    {
        db.execDML ("PRAGMA query_only = OFF;");
        writable = true;
    }
    catch (CppSQLite3Exception& e)
    {
        reportError (e);
    }
}

bool HalvixDatabase::create (const juce::String& path)
{
    closeConnection();
    try
    {
        db.open (path.toRawUTF8());
        watchTableChanges (db.handle());
    }
    catch (CppSQLite3Exception& e)
    {
        reportError (e);
        return false;
    }

    execDML (ShowSchema::createScript());
    openFlag = true;
    showPath = path;
    writable = true;
    return true;
}

bool HalvixDatabase::close()
{
    closeConnection();
    return true;
}

void HalvixDatabase::reportFailure (const CppSQLite3Exception& e)
{
    // Only the thread that holds the transaction marks it failed: a read that fails on
    // another thread (the export worker, a script) must not roll back a save under way.
    if (transactionOwner.load() == juce::Thread::getCurrentThreadId())
    {
        failedInTransaction = true;
        // SQLite ends some failed transactions itself (a full disk): the statements
        // that follow until the outermost commit must not commit one by one, so they
        // go into a transaction again, which that commit rolls back.
        if (db.handle() != nullptr && sqlite3_get_autocommit (db.handle()) != 0)
        {
            try
            {
                db.execDML ("BEGIN TRANSACTION");
            }
            catch (CppSQLite3Exception&)
            {
            }
        }
    }
    reportError (e);
}

CppSQLite3Query HalvixDatabase::execQuery (const juce::String& sql)
{
    CppSQLite3Query result;
    try
    {
        result = db.execQuery (sql.toRawUTF8());
    }
    catch (CppSQLite3Exception& e)
    {
        reportFailure (e);
    }
    return result;
}

int HalvixDatabase::execDML (const juce::String& sql)
{
    try
    {
        return db.execDML (sql.toRawUTF8());
    }
    catch (CppSQLite3Exception& e)
    {
        reportFailure (e);
    }
    return -1;
}

int HalvixDatabase::execInsert (const juce::String& sql)
{
    try
    {
        db.execQuery (sql.toRawUTF8());
    }
    catch (CppSQLite3Exception& e)
    {
        reportFailure (e);
        return 0;
    }
    auto q = execQuery ("SELECT last_insert_rowid()");
    return q.eof() ? 0 : q.getIntField (0, 0);
}

void HalvixDatabase::beginTransaction()
{
    if (transactionDepth++ > 0)
        return;
    failedInTransaction = false;
    transactionOwner = juce::Thread::getCurrentThreadId();
    changeBeforeTransaction = hasPendingStoredChange();
    suspendNotifications (true);
    execQuery ("BEGIN TRANSACTION");
}

bool HalvixDatabase::commitTransaction()
{
    if (--transactionDepth > 0)
        return ! failedInTransaction;
    transactionDepth = 0;
    bool failed = failedInTransaction;
    failedInTransaction = false;
    transactionOwner = nullptr;
    if (! failed)
    {
        // A refused COMMIT (a full disk, an I/O error, a deferred constraint) leaves the
        // transaction open: every later edit would go into it and be lost.
        try
        {
            db.execDML ("COMMIT");
        }
        catch (CppSQLite3Exception& e)
        {
            failed = true;
            reportError (e);
        }
    }
    // SQLite may have ended the transaction itself on the failure: then there is nothing to undo.
    if (failed && db.handle() != nullptr && sqlite3_get_autocommit (db.handle()) == 0)
    {
        try
        {
            db.execDML ("ROLLBACK");
        }
        catch (CppSQLite3Exception&)
        {
        }
    }
    // What the transaction announced was undone; a change waiting from before it was not.
    if (failed && ! changeBeforeTransaction)
        markPendingUndone();
    suspendNotifications (false);
    return ! failed;
}

ScopedTransaction::ScopedTransaction() : ScopedTransaction (juce::String())
{
}

ScopedTransaction::ScopedTransaction (const juce::String& notStoredText, juce::String* heldFailure)
    : context (notStoredText, heldFailure)
{
    HalvixDatabase::getInstance()->beginTransaction();
}

ScopedTransaction::~ScopedTransaction()
{
    commit();
}

bool ScopedTransaction::commit()
{
    if (! open)
        return true;
    open = false;
    return HalvixDatabase::getInstance()->commitTransaction();
}

ScopedReadTransaction::ScopedReadTransaction()
{
    auto& database = *HalvixDatabase::getInstance();
    if (juce::MessageManager::existsAndIsCurrentThread() && database.isOpen())
    {
        database.beginTransaction();
        grouped = true;
    }
}

ScopedReadTransaction::~ScopedReadTransaction()
{
    if (grouped)
        HalvixDatabase::getInstance()->commitTransaction();
}

void HalvixDatabase::setFixtureLibraryFile (const juce::File& file)
{
    fixtureLibraryOverride() = file;
}

juce::File HalvixDatabase::getFixtureLibraryFile()
{
    if (fixtureLibraryOverride() != juce::File())
        return fixtureLibraryOverride();
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("Fixtures.lsf");
}

bool HalvixDatabase::attachFixtureLibrary()
{
    const auto library = getFixtureLibraryFile();
    // ATTACH would create an empty file in the program's folder.
    if (! library.existsAsFile())
    {
        logToConsole (juce::translate ("Fixture library '$1' not found").replace ("$1", library.getFullPathName()));
        return false;
    }
    try
    {
        db.execQuery (("ATTACH DATABASE " + quotedSqlLiteral (library.getFullPathName()) + " AS Fixtures").toRawUTF8());
        return true;
    }
    catch (CppSQLite3Exception& e)
    {
        reportError (e);
    }
    return false;
}

bool HalvixDatabase::openWorkerConnection (CppSQLite3DB& connection) const
{
    if (! openFlag || db.handle() == nullptr)
        return false;
    connection.setBusyTimeout (busyTimeoutMs);
    connection.open (showPath.toRawUTF8());
    connection.execDML ("PRAGMA foreign_keys = ON;");
    // The file this connection attached, even if the library setting changed since.
    const char* library = sqlite3_db_filename (db.handle(), "Fixtures");
    if (library != nullptr && *library != 0)
        connection.execDML (("ATTACH DATABASE " + quotedSqlLiteral (juce::String::fromUTF8 (library)) + " AS Fixtures")
                                .toRawUTF8());
    if (! writable)
        connection.execDML ("PRAGMA query_only = ON;");
    return true;
}

bool HalvixDatabase::backupTo (const juce::File& backup)
{
    sqlite3* target = nullptr;
    bool ok = sqlite3_open_v2 (backup.getFullPathName().toRawUTF8(), &target,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok)
    {
        auto* copy = sqlite3_backup_init (target, "main", db.handle(), "main");
        ok = copy != nullptr && sqlite3_backup_step (copy, -1) == SQLITE_DONE;
        if (copy != nullptr)
            ok = sqlite3_backup_finish (copy) == SQLITE_OK && ok;
    }
    sqlite3_close (target);
    if (! ok)
        backup.deleteFile();
    return ok;
}

bool HalvixDatabase::upgrade (const juce::String& path, int fromVersion)
{
    if (fromVersion < 6 || fromVersion > 10)
        return false;

    try
    {
        // The copy is taken of the file as it is, through the backup interface.
        closeConnection();
        db.open (path.toRawUTF8());
        watchTableChanges (db.handle());
    }
    catch (CppSQLite3Exception& e)
    {
        reportError (e);
        return false;
    }

    const auto backup = freeBackupFile (path);
    if (! backupTo (backup))
    {
        // Never change a show that could not be copied aside first.
        logToConsole (juce::translate ("Could not back up show file to '$1'; the show was not upgraded").replace ("$1", backup.getFullPathName()));
        getDialogService().showMessage (DialogService::Icon::warning, juce::translate ("Upgrade show"),
                                        juce::translate ("The show file could not be copied to '$1', so it was not upgraded.")
                                            .replace ("$1", backup.getFullPathName()));
        return false;
    }
    logToConsole (juce::translate ("Backing up original show file to '$1'").replace ("$1", backup.getFullPathName()));

    if (! runUpgradeSteps (fromVersion))
    {
        logToConsole (juce::translate ("Upgrading show file '$1' failed; the file is unchanged and its copy is in '$2'")
                          .replace ("$2", backup.getFullPathName()).replace ("$1", path));
        getDialogService().showMessage (DialogService::Icon::warning, juce::translate ("Upgrade show"),
                                        juce::translate ("The show file '$1' could not be upgraded and was left unchanged. "
                                                         "A copy of it is in '$2'.")
                                            .replace ("$2", backup.getFullPathName()).replace ("$1", path));
        return false;
    }

    logToConsole (juce::translate ("Upgraded show file '$1' to work with this release of Lumetra").replace ("$1", path));
    return true;
}

bool HalvixDatabase::runStep (const char* sql)
{
    try
    {
        db.execDML (sql);
        return true;
    }
    catch (CppSQLite3Exception& e)
    {
        reportError (e);
        return false;
    }
}

// The whole upgrade is one transaction: a failing step leaves the file as it was.
bool HalvixDatabase::runUpgradeSteps (int v)
{
    const juce::String createCuesHavePalettes (ShowSchema::cuesHavePalettesTable);
    const juce::String createThings (ShowSchema::thingsTable);
    const juce::String createSnapshots = juce::String (ShowSchema::snapshotElementsTable) + ";\n"
        "CREATE TABLE Snapshots (\n"
        "  SnapshotID integer PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE,\n"
        "  Name varchar(50) NOT NULL)";

    juce::StringArray steps;
    if (v == 6)
        steps.add ("ALTER TABLE CuesHavePalettes ADD COLUMN GroupID integer REFERENCES Groups(GroupID) "
                   "ON DELETE NO ACTION ON UPDATE NO ACTION");
    if (v <= 7)
        steps.addArray ({ "ALTER TABLE CuesHavePalettes RENAME TO CuesHavePalettesV7",
                          createCuesHavePalettes,
                          "INSERT INTO CuesHavePalettes (CueLookID,PaletteLookID,GroupID) "
                          "SELECT CueLookID,PaletteLookID,GroupID FROM CuesHavePalettesV7",
                          "DROP TABLE CuesHavePalettesV7",
                          "ALTER TABLE Things RENAME TO ThingsV7",
                          createThings,
                          "INSERT INTO Things (ThingID,Identifier,Name,Value) "
                          "SELECT ThingID,Identifier,Name,Value FROM ThingsV7",
                          "DROP TABLE ThingsV7",
                          "ALTER TABLE Tweaks ADD COLUMN SortOrder integer NOT NULL DEFAULT 0" });
    if (v <= 8)
        steps.add (createSnapshots);
    if (v <= 9)
        steps.addArray ({ "ALTER TABLE Snapshots ADD COLUMN PositionInGrid integer NOT NULL DEFAULT 0",
                          "ALTER TABLE Triggers ADD COLUMN SnapshotID integer NOT NULL DEFAULT 0" });
    steps.addArray ({ "ALTER TABLE ShowControls ADD COLUMN Momentary integer NOT NULL DEFAULT 0",
                      "ALTER TABLE ShowControls ADD COLUMN Override integer NOT NULL DEFAULT 0" });
    steps.add ("UPDATE Things SET Value=" + juce::String (ShowSchema::currentVersion)
               + " WHERE Name='SchemaVersion'");

    if (! runStep ("BEGIN TRANSACTION"))
        return false;
    for (auto& step : steps)
    {
        if (! runStep (step.toRawUTF8()))
        {
            runStep ("ROLLBACK");
            return false;
        }
    }
    return runStep ("COMMIT");
}

void escapeForSql (juce::String& text)
{
    text = text.replace ("'", "''").replace ("\\", "/");
}

juce::String escapedForSql (juce::String text)
{
    escapeForSql (text);
    return text;
}

juce::String quotedSqlLiteral (const juce::String& text)
{
    return "'" + text.replace ("'", "''") + "'";
}
