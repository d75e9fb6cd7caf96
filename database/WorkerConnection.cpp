/*
 * Runs a worker's SQL on a separate connection and holds back change notices until the data they
 * speak of is committed. announce collects changes, commit hands them over through deliver, and
 * rollback drops them. Outside a transaction a change is delivered at once.
 */
#include "database/WorkerConnection.h"

#include "core/ConsoleLog.h"
#include "core/OutsideText.h"
#include "database/HalvixDatabase.h"

#include <juce_events/juce_events.h>

namespace
{
// One batch: the observers hear the last change of a committed transaction once, as
// after a transaction of the show database, instead of reloading once per imported row.
void announceOnMessageThread (const std::vector<WorkerConnection::Change>& changes)
{
    auto& database = *HalvixDatabase::getInstance();
    database.suspendNotifications (true);
    for (auto& change : changes)
        database.notify (change.table.toRawUTF8(), change.id, change.kind);
    database.suspendNotifications (false);
}
} // namespace

WorkerConnection::WorkerConnection()
{
    try
    {
        if (! HalvixDatabase::getInstance()->openWorkerConnection (db))
            db.close();
    }
    catch (CppSQLite3Exception& e)
    {
        logToConsole (juce::translate ("Database: no connection for the worker: ") + textFromOutsideBytes (e.errorMessage()));
        // Leaves isOpen() false, which is how the caller learns of the failure.
        db.close();
    }
}

WorkerConnection::~WorkerConnection()
{
    if (inTransaction)
        rollback();
    db.close();
}

CppSQLite3Query WorkerConnection::query (const juce::String& sql)
{
    return db.execQuery (sql.toRawUTF8());
}

int WorkerConnection::exec (const juce::String& sql)
{
    return db.execDML (sql.toRawUTF8());
}

int WorkerConnection::insert (const juce::String& sql)
{
    const int changed = db.execDML (sql.toRawUTF8());
    // SQLite keeps the previous insert's id when a statement inserts nothing, so the id is asked
    // for only after a changed row.
    return changed > 0 ? (int) sqlite3_last_insert_rowid (db.handle()) : 0;
}

void WorkerConnection::begin()
{
    db.execDML ("BEGIN TRANSACTION");
    inTransaction = true;
}

void WorkerConnection::commit()
{
    db.execDML ("COMMIT");
    // Reached only when COMMIT did not raise; otherwise the flag and the changes stay, and
    // rollback can still deal with both.
    inTransaction = false;
    deliver();
}

void WorkerConnection::rollback()
{
    inTransaction = false;
    uncommitted.clear();
    // SQLite may have ended the transaction itself on the failure.
    if (db.isOpen() && sqlite3_get_autocommit (db.handle()) == 0)
    {
        // The destructor calls this too, and an exception leaving a destructor would end the
        // program.
        try
        {
            db.execDML ("ROLLBACK");
        }
        catch (CppSQLite3Exception&)
        {
        }
    }
}

void WorkerConnection::announce (const char* table, int id, int kind)
{
    uncommitted.push_back ({ table, id, kind });
    if (! inTransaction)
        deliver();
}

void WorkerConnection::deliver()
{
    if (uncommitted.empty())
        return;
    std::vector<Change> changes;
    // Swapping empties the member before delivery, and the callback owns its list, so it does not
    // need this object to be alive when it runs.
    changes.swap (uncommitted);
    if (juce::MessageManager::existsAndIsCurrentThread())
        announceOnMessageThread (changes);
    else
        juce::MessageManager::callAsync ([changes = std::move (changes)] { announceOnMessageThread (changes); });
}
