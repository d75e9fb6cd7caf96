/*
    A connection of its own to the open show file for a worker thread that
    writes while the message thread goes on using the show database (the
    fixture import): a row id read here is always this connection's own, a
    failure is raised to the worker and never touches the show database's
    transactions or its alert, and the changes are announced to the show
    database's observers on the message thread, once they are committed.

    Opened on the message thread (it copies the show database's set-up), then
    used by one thread at a time.
*/
#pragma once

#include "database/CppSQLite3.h"

#include <juce_core/juce_core.h>
#include <vector>

class WorkerConnection
{
public:
    // Opens the connection; isOpen() is false when no show is open or the file could not be opened.
    WorkerConnection();
    ~WorkerConnection();

    bool isOpen() const { return db.isOpen(); }

    // Each raises CppSQLite3Exception on failure.
    CppSQLite3Query query (const juce::String& sql);
    int exec (const juce::String& sql);
    // Runs one INSERT; the new row's id on this connection, 0 when it inserted nothing.
    int insert (const juce::String& sql);

    // One transaction: the changes announced inside it reach the observers
    // after commit(), as one batch (they hear the last change once), and never
    // after rollback(). rollback() raises nothing.
    void begin();
    void commit();
    void rollback();

    // Remembers a change for the show database's observers (table, row id, kind).
    void announce (const char* table, int id, int kind);

    struct Change
    {
        juce::String table;
        int id = 0, kind = 0;
    };

private:
    // Hands the committed changes to the message thread (at once when this is it).
    void deliver();

    CppSQLite3DB db;
    bool inTransaction = false;
    std::vector<Change> uncommitted;

    JUCE_DECLARE_NON_COPYABLE (WorkerConnection)
};
