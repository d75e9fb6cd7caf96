/*
 * Opens a SQLite connection, runs SQL text on it and hands out results row by row, throwing when
 * opening, compiling or running fails. execQuery compiles the text and takes the first step
 * itself, so the query it returns already stands on its first row or at the end; callers read
 * fields, then call nextRow until eof. A default-constructed query reads as a result without rows,
 * while a query whose statement was finalized or handed on throws when it is read. Queries keep
 * the raw connection pointer for error texts, so they must be finalized or destroyed before the
 * connection closes.
 */
#include "database/CppSQLite3.h"

#include <cstdlib>
#include <cstring>

namespace
{
const char* const errNotOpen = "Database not open";
const char* const errNullVm = "Null Virtual Machine pointer";
const char* const errBadIndex = "Invalid field index requested";
const char* const errBadName = "Invalid field name requested";
const char* const errBadScalar = "Invalid scalar query";

// The texts above are literals, not memory from SQLite's allocator, so the exception is told not
// to free them. A call on a closed connection reads "CPPSQLITE_ERROR[1000]: Database not open".
[[noreturn]] void throwOwn (const char* text)
{
    throw CppSQLite3Exception (CPPSQLITE_ERROR, text, false);
}
} // namespace

//==============================================================================
CppSQLite3Exception::CppSQLite3Exception (int errorCode, const char* detail, bool freeDetail)
    : code (errorCode)
{
    message = sqlite3_mprintf ("%s[%d]: %s", errorCodeAsString (errorCode), errorCode,
                               detail != nullptr ? detail : "");
    // Freed only after the message was formatted, because the detail is copied into it. Passing
    // true is right just for text that SQLite allocated, such as the error from sqlite3_exec.
    if (freeDetail && detail != nullptr)
        sqlite3_free (const_cast<char*> (detail));
}

// Each exception owns its text and frees it in the destructor, so a copy needs a block of its own;
// a shared pointer would be freed twice.
CppSQLite3Exception::CppSQLite3Exception (const CppSQLite3Exception& other)
    : code (other.code),
      message (other.message != nullptr ? sqlite3_mprintf ("%s", other.message) : nullptr)
{
}

CppSQLite3Exception& CppSQLite3Exception::operator= (const CppSQLite3Exception& other)
{
    if (this != &other)
    {
        char* copy = other.message != nullptr ? sqlite3_mprintf ("%s", other.message) : nullptr;
        sqlite3_free (message);
        message = copy;
        code = other.code;
    }
    return *this;
}

CppSQLite3Exception::~CppSQLite3Exception()
{
    sqlite3_free (message);
}

// Knows the primary result codes and the wrapper's own; another value, such as an extended result
// code, reads as UNKNOWN_ERROR.
const char* CppSQLite3Exception::errorCodeAsString (int errorCode)
{
    switch (errorCode)
    {
        case SQLITE_OK:         return "SQLITE_OK";
        case SQLITE_ERROR:      return "SQLITE_ERROR";
        case SQLITE_INTERNAL:   return "SQLITE_INTERNAL";
        case SQLITE_PERM:       return "SQLITE_PERM";
        case SQLITE_ABORT:      return "SQLITE_ABORT";
        case SQLITE_BUSY:       return "SQLITE_BUSY";
        case SQLITE_LOCKED:     return "SQLITE_LOCKED";
        case SQLITE_NOMEM:      return "SQLITE_NOMEM";
        case SQLITE_READONLY:   return "SQLITE_READONLY";
        case SQLITE_INTERRUPT:  return "SQLITE_INTERRUPT";
        case SQLITE_IOERR:      return "SQLITE_IOERR";
        case SQLITE_CORRUPT:    return "SQLITE_CORRUPT";
        case SQLITE_NOTFOUND:   return "SQLITE_NOTFOUND";
        case SQLITE_FULL:       return "SQLITE_FULL";
        case SQLITE_CANTOPEN:   return "SQLITE_CANTOPEN";
        case SQLITE_PROTOCOL:   return "SQLITE_PROTOCOL";
        case SQLITE_EMPTY:      return "SQLITE_EMPTY";
        case SQLITE_SCHEMA:     return "SQLITE_SCHEMA";
        case SQLITE_TOOBIG:     return "SQLITE_TOOBIG";
        case SQLITE_CONSTRAINT: return "SQLITE_CONSTRAINT";
        case SQLITE_MISMATCH:   return "SQLITE_MISMATCH";
        case SQLITE_MISUSE:     return "SQLITE_MISUSE";
        case SQLITE_NOLFS:      return "SQLITE_NOLFS";
        case SQLITE_AUTH:       return "SQLITE_AUTH";
        case SQLITE_FORMAT:     return "SQLITE_FORMAT";
        case SQLITE_RANGE:      return "SQLITE_RANGE";
        case SQLITE_ROW:        return "SQLITE_ROW";
        case SQLITE_DONE:       return "SQLITE_DONE";
        case CPPSQLITE_ERROR:   return "CPPSQLITE_ERROR";
        default:                return "UNKNOWN_ERROR";
    }
}

//==============================================================================
CppSQLite3Query::CppSQLite3Query() = default;

CppSQLite3Query::CppSQLite3Query (sqlite3* connection, sqlite3_stmt* stmt, bool eof)
    : db (connection),
      statement (stmt),
      endOfRows (eof),
      columnCount (stmt != nullptr ? sqlite3_column_count (stmt) : 0),
      ownsStatement (true)
{
}

CppSQLite3Query::CppSQLite3Query (const CppSQLite3Query& other)
    : db (other.db),
      statement (other.statement),
      endOfRows (other.endOfRows),
      columnCount (other.columnCount),
      ownsStatement (other.ownsStatement)
{
    // The source keeps its connection and its ownership flag, so it does not turn into an empty
    // result: reading it afterwards throws the null machine error.
    other.statement = nullptr;
}

CppSQLite3Query& CppSQLite3Query::operator= (const CppSQLite3Query& other)
{
    if (this == &other)
        return *this;

    // The statement held so far must be released before it is overwritten, or it would leak. Its
    // error is dropped, since it belongs to a result nobody reads any more.
    try { finalize(); } catch (...) {}

    db = other.db;
    statement = other.statement;
    other.statement = nullptr;
    endOfRows = other.endOfRows;
    columnCount = other.columnCount;
    ownsStatement = other.ownsStatement;
    return *this;
}

CppSQLite3Query::~CppSQLite3Query()
{
    // An exception leaving a destructor would end the program. Callers who want to see the error
    // call finalize themselves first.
    try { finalize(); } catch (...) {}
}

void CppSQLite3Query::finalize()
{
    if (statement != nullptr && ownsStatement)
    {
        const int rc = sqlite3_finalize (statement);
        // Cleared before the throw, so that the destructor or a second call does not finalize the
        // same statement again.
        statement = nullptr;
        if (rc != SQLITE_OK)
            throw CppSQLite3Exception (rc, db != nullptr ? sqlite3_errmsg (db) : nullptr, false);
    }
}

void CppSQLite3Query::checkStatement() const
{
    if (statement == nullptr)
        throwOwn (errNullVm);
}

// With three columns, 0 to 2 pass and 3 throws. The statement is tested first, because columnCount
// keeps its value after the statement is gone.
void CppSQLite3Query::checkIndex (int index) const
{
    checkStatement();
    if (index < 0 || index >= columnCount)
        throwOwn (errBadIndex);
}

// The empty result has 0 fields. A result without rows still has its columns: a select of two
// columns that finds nothing gives 2.
int CppSQLite3Query::numFields() const
{
    if (! isEmptyResult())
        checkStatement();
    return columnCount;
}

// Compares names exactly, case included, and takes the first match when two columns share a name.
// A null or unknown name throws.
int CppSQLite3Query::fieldIndex (const char* name) const
{
    checkStatement();
    if (name != nullptr)
        for (int i = 0; i < columnCount; ++i)
            if (const char* column = sqlite3_column_name (statement, i); column != nullptr && std::strcmp (name, column) == 0)
                return i;
    throwOwn (errBadName);
}

const char* CppSQLite3Query::fieldName (int index) const
{
    checkIndex (index);
    return sqlite3_column_name (statement, index);
}

// The empty result reports SQLITE_NULL for whatever index is asked; the typed getters rely on this
// to return their nullValue without touching a statement.
int CppSQLite3Query::fieldDataType (int index) const
{
    if (isEmptyResult())
        return SQLITE_NULL;
    checkIndex (index);
    return sqlite3_column_type (statement, index);
}

// The text belongs to SQLite and lasts until the next step or finalize, so copy it to keep it
// longer. SQL NULL comes back as a null pointer, unlike getStringField, which puts nullValue in
// its place.
const char* CppSQLite3Query::fieldValue (int index) const
{
    if (isEmptyResult())
        return nullptr;
    checkIndex (index);
    return reinterpret_cast<const char*> (sqlite3_column_text (statement, index));
}

const char* CppSQLite3Query::fieldValue (const char* name) const
{
    // Tested before the name is looked up, as fieldIndex throws without a statement. The other
    // readers by name do the same.
    if (isEmptyResult())
        return nullptr;
    return fieldValue (fieldIndex (name));
}

int CppSQLite3Query::getIntField (int index, int nullValue) const
{
    // Without this test a NULL would be converted to 0 and could not be told from a stored 0.
    if (fieldDataType (index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_int (statement, index);
}

int CppSQLite3Query::getIntField (const char* name, int nullValue) const
{
    if (isEmptyResult())
        return nullValue;
    return getIntField (fieldIndex (name), nullValue);
}

double CppSQLite3Query::getFloatField (int index, double nullValue) const
{
    if (fieldDataType (index) == SQLITE_NULL)
        return nullValue;
    return sqlite3_column_double (statement, index);
}

double CppSQLite3Query::getFloatField (const char* name, double nullValue) const
{
    if (isEmptyResult())
        return nullValue;
    return getFloatField (fieldIndex (name), nullValue);
}

// The default nullValue is an empty string, so callers can build a string from the result without
// testing for null.
const char* CppSQLite3Query::getStringField (int index, const char* nullValue) const
{
    if (fieldDataType (index) == SQLITE_NULL)
        return nullValue;
    return reinterpret_cast<const char*> (sqlite3_column_text (statement, index));
}

const char* CppSQLite3Query::getStringField (const char* name, const char* nullValue) const
{
    if (isEmptyResult())
        return nullValue;
    return getStringField (fieldIndex (name), nullValue);
}

bool CppSQLite3Query::fieldIsNull (int index) const
{
    return fieldDataType (index) == SQLITE_NULL;
}

bool CppSQLite3Query::fieldIsNull (const char* name) const
{
    if (isEmptyResult())
        return true;
    return fieldIsNull (fieldIndex (name));
}

bool CppSQLite3Query::eof() const
{
    if (isEmptyResult())
        return true;
    checkStatement();
    return endOfRows;
}

void CppSQLite3Query::nextRow()
{
    if (isEmptyResult())
        return;
    checkStatement();
    // A further step would start a finished statement again from its first row.
    if (endOfRows)
        return;

    const int rc = sqlite3_step (statement);
    if (rc == SQLITE_DONE)
    {
        // The statement is kept at the end, so column names and the field count can still be read;
        // finalize or the destructor releases it.
        endOfRows = true;
    }
    else if (rc != SQLITE_ROW)
    {
        // Statements are compiled with the older sqlite3_prepare, where a failing step may return
        // only a general SQLITE_ERROR; finalizing gives the specific code, such as
        // SQLITE_CONSTRAINT. The pointer is then cleared so that the destructor leaves it alone.
        const int finalRc = sqlite3_finalize (statement);
        statement = nullptr;
        throw CppSQLite3Exception (finalRc, sqlite3_errmsg (db), false);
    }
}

//==============================================================================
CppSQLite3DB::CppSQLite3DB() = default;

CppSQLite3DB::~CppSQLite3DB()
{
    close();
}

void CppSQLite3DB::open (const char* path)
{
    const int rc = sqlite3_open_v2 (path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The handle stays stored even on failure, so that close releases it.
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception (rc, db != nullptr ? sqlite3_errmsg (db) : nullptr, false);
    // The timeout belongs to the connection, so each newly opened one needs it set again.
    applyBusyTimeout();
}

void CppSQLite3DB::close()
{
    if (db != nullptr)
    {
        sqlite3_close (db);
        db = nullptr;
    }
}

void CppSQLite3DB::checkDB() const
{
    if (db == nullptr)
        throwOwn (errNotOpen);
}

// Zero and negative values turn waiting off: a locked database then reports SQLITE_BUSY at once.
void CppSQLite3DB::applyBusyTimeout()
{
    if (db != nullptr)
        sqlite3_busy_timeout (db, busyTimeoutMs > 0 ? busyTimeoutMs : 0);
}

// Works before open too: the value is stored and applied when the connection exists.
void CppSQLite3DB::setBusyTimeout (int milliseconds)
{
    busyTimeoutMs = milliseconds;
    applyBusyTimeout();
}

// Compiles only the first statement of the text; what follows it is ignored. The caller owns the
// result and must finalize it or wrap it in a query.
sqlite3_stmt* CppSQLite3DB::compile (const char* sql)
{
    checkDB();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare (db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception (rc, nullptr, false);
    return statement;
}

// Runs every statement in the text, unlike execQuery. The result counts the rows of the last
// INSERT, UPDATE or DELETE; statements of other kinds leave an earlier count standing.
int CppSQLite3DB::execDML (const char* sql)
{
    checkDB();
    char* error = nullptr;
    const int rc = sqlite3_exec (db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception (rc, error, true);
    return sqlite3_changes (db);
}

CppSQLite3Query CppSQLite3DB::execQuery (const char* sql)
{
    sqlite3_stmt* statement = compile (sql);
    // A text without a statement (blank, or only a comment) compiles to nothing.
    if (statement == nullptr)
        return CppSQLite3Query();

    // The first step runs here, so a DELETE passed to execQuery has done its work before the
    // caller looks at the query.
    const int rc = sqlite3_step (statement);
    if (rc == SQLITE_DONE)
        return CppSQLite3Query (db, statement, true);
    if (rc == SQLITE_ROW)
        return CppSQLite3Query (db, statement, false);

    const int finalRc = sqlite3_finalize (statement);
    throw CppSQLite3Exception (finalRc, sqlite3_errmsg (db), false);
}

// Reads the first column of the first row as an integer. A result without rows throws, while a
// NULL value gives 0.
int CppSQLite3DB::execScalar (const char* sql)
{
    CppSQLite3Query query = execQuery (sql);
    if (query.eof() || query.numFields() < 1)
        throwOwn (errBadScalar);

    // Converted before finalize, which invalidates the text. Text that does not begin with a
    // number gives 0, and "12abc" gives 12.
    const char* text = query.fieldValue (0);
    const int value = text != nullptr ? std::atoi (text) : 0;
    // Called here rather than left to the destructor, which would swallow an error.
    query.finalize();
    return value;
}

bool CppSQLite3DB::tableExists (const char* table)
{
    // %q doubles single quotes, so a name like a'b stays inside the SQL literal as a''b.
    char* sql = sqlite3_mprintf ("select count(*) from sqlite_master where type='table' and name='%q'", table);
    int count = 0;
    try
    {
        count = execScalar (sql);
    }
    catch (...)
    {
        // The text must be released on the failing path too, before the error travels on.
        sqlite3_free (sql);
        throw;
    }
    sqlite3_free (sql);
    return count > 0;
}
