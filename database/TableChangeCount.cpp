#include "database/TableChangeCount.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace
{
// SQL finds a table whatever the case of its name, and the update hook reports it as the
// schema spells it: the counts go by the name in any case (ASCII, as SQLite compares names).
struct AnyCase
{
    using is_transparent = void;
    bool operator() (std::string_view a, std::string_view b) const
    {
        return std::lexicographical_compare (a.begin(), a.end(), b.begin(), b.end(), [] (char x, char y) {
            return toLower (x) < toLower (y);
        });
    }
    static char toLower (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; }
};

// The hooks run on the thread that writes; readers may be any thread.
std::mutex countsLock;
std::map<std::string, uint64_t, AnyCase> rowChanges;
// Rollbacks, opens and closes: they change every table at once.
std::atomic<uint64_t> wholeChanges { 0 };

void rowChanged (void*, int, const char*, const char* table, sqlite3_int64)
{
    const std::lock_guard<std::mutex> l (countsLock);
    const std::string_view name (table);
    auto found = rowChanges.find (name);
    if (found == rowChanges.end())
        rowChanges.emplace (std::string (name), 1);
    else
        ++found->second;
}

void rolledBack (void*)
{
    ++wholeChanges;
}
} // namespace

uint64_t getTableChangeCount (const char* table)
{
    // Both parts only grow, so their sum changes whenever either does.
    const uint64_t whole = wholeChanges.load();
    const std::lock_guard<std::mutex> l (countsLock);
    const auto found = rowChanges.find (std::string_view (table));
    return whole + (found == rowChanges.end() ? 0 : found->second);
}

void watchTableChanges (sqlite3* connection)
{
    noteConnectionChanged();
    if (connection == nullptr)
        return;
    sqlite3_update_hook (connection, rowChanged, nullptr);
    sqlite3_rollback_hook (connection, rolledBack, nullptr);
}

void noteConnectionChanged()
{
    ++wholeChanges;
}
