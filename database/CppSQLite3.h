/*
    Thin wrapper over the SQLite library: one connection (CppSQLite3DB), a
    result cursor over one compiled statement (CppSQLite3Query) and the one
    error type of the database layer (CppSQLite3Exception). Every non-success
    result is thrown. No caching, no locks: which threads use it is the show
    database's business.
*/
#pragma once

#include <sqlite3.h>

class CppSQLite3Exception
{
public:
    // Builds the message "%s[%d]: %s" (code name, code, detail); frees the
    // detail with sqlite3_free afterwards when freeDetail is set.
    CppSQLite3Exception (int errorCode, const char* detail, bool freeDetail = true);
    CppSQLite3Exception (const CppSQLite3Exception& other);
    CppSQLite3Exception& operator= (const CppSQLite3Exception& other);
    virtual ~CppSQLite3Exception();

    int errorCode() const { return code; }
    const char* errorMessage() const { return message; }

    static const char* errorCodeAsString (int errorCode);

private:
    int code;
    char* message;
};

// The wrapper's own errors carry this code.
constexpr int CPPSQLITE_ERROR = 1000;

class CppSQLite3Query
{
public:
    // The empty result: reads as a result without rows.
    CppSQLite3Query();
    CppSQLite3Query (sqlite3* db, sqlite3_stmt* statement, bool eof);

    // Copying moves the statement: only one query ever finalizes it.
    CppSQLite3Query (const CppSQLite3Query& other);
    CppSQLite3Query& operator= (const CppSQLite3Query& other);
    virtual ~CppSQLite3Query();

    int numFields() const;
    int fieldIndex (const char* name) const;
    const char* fieldName (int index) const;
    int fieldDataType (int index) const;
    const char* fieldValue (int index) const;
    const char* fieldValue (const char* name) const;

    int getIntField (int index, int nullValue = 0) const;
    int getIntField (const char* name, int nullValue = 0) const;
    double getFloatField (int index, double nullValue = 0.0) const;
    double getFloatField (const char* name, double nullValue = 0.0) const;
    const char* getStringField (int index, const char* nullValue = "") const;
    const char* getStringField (const char* name, const char* nullValue = "") const;

    bool fieldIsNull (int index) const;
    bool fieldIsNull (const char* name) const;

    bool eof() const;
    void nextRow();
    void finalize();

private:
    bool isEmptyResult() const { return statement == nullptr && ! ownsStatement && db == nullptr; }
    void checkStatement() const;
    void checkIndex (int index) const;

    // Mutable so that copying can take the statement over from a const source.
    mutable sqlite3* db = nullptr;
    mutable sqlite3_stmt* statement = nullptr;
    bool endOfRows = true;
    int columnCount = 0;
    bool ownsStatement = false;
};

class CppSQLite3DB
{
public:
    CppSQLite3DB();
    virtual ~CppSQLite3DB();

    void open (const char* path);
    void close();
    bool isOpen() const { return db != nullptr; }

    bool tableExists (const char* table);
    int execDML (const char* sql);
    CppSQLite3Query execQuery (const char* sql);
    int execScalar (const char* sql);

    void setBusyTimeout (int milliseconds);

    // The raw connection, for the backup interface and sqlite3_last_insert_rowid.
    sqlite3* handle() const { return db; }

private:
    CppSQLite3DB (const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator= (const CppSQLite3DB&) = delete;

    sqlite3_stmt* compile (const char* sql);
    void checkDB() const;
    void applyBusyTimeout();

    sqlite3* db = nullptr;
    int busyTimeoutMs = 60000;
};
