/*
 * Creates a show file through the shared show database, or copies one between two SQLite
 * connections of its own. A new file counts as made only after the database has closed it and a
 * separate read-only connection finds the current schema version in it. A copy succeeds only if
 * every SQLite step does, closing included; only then does the temporary file take the target's
 * place.
 */
#include "app/ShowFileCopy.h"
#include "database/CppSQLite3.h"
#include "database/HalvixDatabase.h"
#include "database/ShowSchema.h"

namespace
{
// The schema version read through a connection of its own, so that a broken file gives no alert.
int readSchemaVersion (const juce::File& file)
{
    sqlite3* db = nullptr;
    // Stays -1 when the file does not open, has no Things table or lacks the row.
    int version = -1;
    if (sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2 (db, "SELECT Value FROM Things WHERE Name='SchemaVersion'", -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step (statement) == SQLITE_ROW)
            version = sqlite3_column_int (statement, 0);
        // Must precede the close, which SQLite refuses while a statement is alive; finalizing null
        // does nothing.
        sqlite3_finalize (statement);
    }
    sqlite3_close (db);
    return version;
}
} // namespace

bool createShowFile (const juce::File& target)
{
    auto* db = HalvixDatabase::getInstance();
    const bool created = db->create (target.getFullPathName());
    db->close();
    return created && readSchemaVersion (target) == ShowSchema::currentVersion;
}

bool copyShowFile (const juce::File& source, const juce::File& target)
{
    if (! source.existsAsFile())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    bool copied = sqlite3_open_v2 (source.getFullPathName().toRawUTF8(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
               && sqlite3_open_v2 (temporary.getFile().getFullPathName().toRawUTF8(), &to,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (copied)
    {
        auto* backup = sqlite3_backup_init (to, "main", from, "main");
        copied = backup != nullptr && sqlite3_backup_step (backup, -1) == SQLITE_DONE;
        // A backup must be finished even after a failed step; calling it left of && ensures that.
        if (backup != nullptr)
            copied = sqlite3_backup_finish (backup) == SQLITE_OK && copied;
    }
    if (to != nullptr)
        copied = sqlite3_close (to) == SQLITE_OK && copied;
    sqlite3_close (from);

    return copied && temporary.overwriteTargetFileWithTemporary();
}
