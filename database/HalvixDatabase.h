/*
    The one show database of the process: owns the SQLite connection to the
    open show file, opens, creates, upgrades and closes show files, runs every
    statement of the row models, reports failures to the user in one alert
    each, offers nested transactions and announces changes to its observers.

    All database work runs on the message thread, except the scripting
    thread's reads while a script runs; no lock guards the connection
    (SQLite's serialized mode guards single calls). The fixture import's
    worker writes through a connection of its own (WorkerConnection).
    Only creation and deletion of the instance take the creation lock.
*/
#pragma once

#include "database/CppSQLite3.h"
#include "database/DbObservable.h"

#include <juce_core/juce_core.h>

#include <atomic>

class HalvixDatabase : public DbObservable
{
public:
    ~HalvixDatabase() override;

    // Creates the instance on first use under the creation lock.
    static HalvixDatabase* getInstance();
    // Shut-down: takes the pointer under the creation lock, clears it and deletes the object.
    static void deleteInstance();

    // Opens an existing show file for reading only; false (without an alert)
    // when the file is no intact show file, with the reason in
    // getLastOpenProblem(). Until acceptWrites() the connection refuses every
    // write, so a show that is then refused, or whose upgrade is still being
    // asked, stays exactly as it was (window positions are not stored in it).
    bool open (const juce::String& path);
    // The opener has accepted the show's version: edits may be written.
    void acceptWrites();
    bool acceptsWrites() const { return writable; }
    // A new show: the version-11 schema and its default rows.
    bool create (const juce::String& path);
    // Brings a file of version 6 to 10 up to the current version after a
    // backup copy; false when nothing was changed (see the log and the alert).
    bool upgrade (const juce::String& path, int fromVersion);
    bool close();
    bool isOpen() const { return openFlag; }
    // The full path of the open show file; empty while none is open.
    const juce::String& getShowPath() const { return showPath; }

    // Runs the first statement of the text; a failure is shown in one alert
    // and reads as a result without rows.
    CppSQLite3Query execQuery (const juce::String& sql);
    // Runs the whole text; a failure is shown in one alert. Returns the changed rows, -1 on failure.
    int execDML (const juce::String& sql);

    // Nested transactions: only the outermost pair writes. When any statement
    // failed inside, the outermost commit rolls everything back instead, so a
    // failure leaves the show as it was; it returns false then, also for what
    // was written after the failure, and when SQLite refuses the COMMIT itself
    // (rolled back, so the connection is outside any transaction again). Only a
    // failure on the thread that began the transaction counts.
    void beginTransaction();
    bool commitTransaction();
    int getTransactionDepth() const { return transactionDepth; }

    // Runs one INSERT like execQuery and gives the new row's id; 0 when the
    // insert failed (never the id of an earlier row).
    int execInsert (const juce::String& sql);

    // The fixture library attached as "Fixtures": "Fixtures.lsf" in the program's folder unless set.
    static void setFixtureLibraryFile (const juce::File& file);
    static juce::File getFixtureLibraryFile();
    // Attaches the fixture library to the open connection; false (and a log line) when it is missing.
    bool attachFixtureLibrary();

    // Opens connection on the open show file as this one sees it: the same
    // fixture library attached, the same busy time-out, foreign keys on and
    // writes refused until they are accepted here. Raises on failure; false
    // (nothing opened) when no show is open. Message thread.
    bool openWorkerConnection (CppSQLite3DB& connection) const;

    juce::String getLastOpenProblem() const { return lastOpenProblem; }

    // Shows the alert of a database failure without waiting for it; while it
    // is up, further failures are not shown again. It is titled with the
    // code's name, or, under a ScopedSaveContext of the thread, "Not stored"
    // with a text that says what was not stored and why, and the console gets
    // a line.
    static void reportError (const CppSQLite3Exception& e);

private:
    HalvixDatabase();

    void closeConnection();
    bool isIntactShowFile();
    int storedSchemaVersion();
    bool backupTo (const juce::File& backup);
    bool runUpgradeSteps (int fromVersion);
    bool runStep (const char* sql);
    // Shows the failure and remembers it for the open transaction.
    void reportFailure (const CppSQLite3Exception& e);

    CppSQLite3DB db;
    bool openFlag = false;
    juce::String showPath;
    bool writable = false;
    int transactionDepth = 0;
    bool failedInTransaction = false;
    // A stored change was waiting to be announced when the outermost transaction began.
    bool changeBeforeTransaction = false;
    // The thread that began the outermost transaction; read by every thread that reports a failure.
    std::atomic<juce::Thread::ThreadID> transactionOwner { nullptr };
    juce::String lastOpenProblem;

    JUCE_DECLARE_NON_COPYABLE (HalvixDatabase)
};

// Names what the operator's action stores, for a failure while it lives on
// this thread: the box says "<what was not stored>: <why>" (e.g. "The cue was
// not recorded: the disk is full") instead of the bare SQLite message, and the
// console gets one line. The outermost context of the thread counts; an empty
// text sets none. The text is given translated.
class ScopedSaveContext
{
public:
    // With heldFailure, the first failure's text goes there instead of into a
    // box: the caller shows it once the transaction is over (a box that asks
    // again must not come up beside it).
    explicit ScopedSaveContext (const juce::String& notStoredText, juce::String* heldFailure = nullptr);
    ~ScopedSaveContext();

    // The text a failure shows under the thread's context; empty without one.
    static juce::String describeFailure (const CppSQLite3Exception& e);
    // The title of the box that says what was not stored.
    static juce::String failureTitle();

private:
    bool set = false;
    JUCE_DECLARE_NON_COPYABLE (ScopedSaveContext)
};

// One nested transaction of the show database for a scope: begins it, and
// commits it at commit() or when the scope ends. A statement that failed
// inside makes the outermost commit roll everything back (see commitTransaction).
class ScopedTransaction
{
public:
    ScopedTransaction();
    // With a ScopedSaveContext around it, the commit included.
    explicit ScopedTransaction (const juce::String& notStoredText, juce::String* heldFailure = nullptr);
    ~ScopedTransaction();

    // Commits now; false when a statement failed inside the outermost transaction.
    bool commit();

private:
    ScopedSaveContext context;
    bool open = true;
    JUCE_DECLARE_NON_COPYABLE (ScopedTransaction)
};

// Groups the reads of one long load (a cue list, a look) in one transaction, so
// the file is not locked again for every statement. Only on the message
// thread with a show open: elsewhere (the export worker) the message thread
// may write meanwhile, so nothing is grouped.
class ScopedReadTransaction
{
public:
    ScopedReadTransaction();
    ~ScopedReadTransaction();

private:
    bool grouped = false;
    JUCE_DECLARE_NON_COPYABLE (ScopedReadTransaction)
};

// Prepares a text for a quoted SQL literal: every "'" becomes "''", then every backslash "/".
void escapeForSql (juce::String& text);
juce::String escapedForSql (juce::String text);

// Quotes a literal without changing anything else (file paths).
juce::String quotedSqlLiteral (const juce::String& text);
