/*
    The receiving side of database change notification: windows and panels
    that show database content implement dbChanged and register with the show
    database. Called synchronously on the thread that made the change (the
    message thread, except for fixture-import workers).
*/
#pragma once

class DbObserver
{
public:
    virtual ~DbObserver() = default;

    // One announced change: the table, the row id and the caller's kind (1 nearly always).
    virtual void dbChanged (const char* table, int id, int kind) = 0;
};
