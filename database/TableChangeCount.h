/*
    How often each table of the show database changed on its connection: SQLite's
    own report of every row inserted, updated or deleted, and of every rollback,
    together with each open and close of a show. A copy of a table read while its
    count stayed the same is still the table, also after changes that were never
    announced to the database's observers (silent writes, a batch that announces
    only its last change). Any thread.
*/
#pragma once

#include <sqlite3.h>

#include <cstdint>

// The table's name in any case.
uint64_t getTableChangeCount (const char* table);

// The show database calls these: for every connection it opens, and when it closes one.
void watchTableChanges (sqlite3* connection);
void noteConnectionChanged();
