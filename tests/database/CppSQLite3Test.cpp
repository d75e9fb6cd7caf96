/*
 * Pins down how the SQLite wrapper behaves at its edges: empty results, NULLs, bad field requests,
 * ownership of statements, and the codes and texts of its exceptions. The fixture fills a
 * temporary database file with one complete row and one row of NULLs, which its tests query. Where
 * an error is expected, catchDbError runs the call and hands the exception back, so that code and
 * message can be compared. The tests without the fixture build exceptions directly or open
 * databases of their own, among them damaged, missing and read-only files.
 */
#include "database/CppSQLite3.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <sys/stat.h>

namespace
{
class CppSQLite3Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.open (file.getFile().getFullPathName().toRawUTF8());
        db.execDML ("CREATE TABLE t (id INTEGER PRIMARY KEY, Name TEXT, v REAL);"
                    "INSERT INTO t (Name, v) VALUES ('a', 1.5);"
                    "INSERT INTO t (Name, v) VALUES (NULL, NULL);");
    }

    // Declared before the connection and so destroyed after it: the database is released before
    // its file is deleted.
    juce::TemporaryFile file { ".lsf" };
    CppSQLite3DB db;
};

// Returns the exception by value. If f does not throw, the test is marked as failed and a code 0
// exception is returned, so the caller's checks can still run.
template <typename F>
CppSQLite3Exception catchDbError (F&& f)
{
    try
    {
        f();
    }
    catch (CppSQLite3Exception& e)
    {
        return e;
    }
    ADD_FAILURE() << "no exception";
    return CppSQLite3Exception (0, nullptr, false);
}
} // namespace

TEST_F (CppSQLite3Test, execQueryRunsOnlyTheFirstStatementExecDmlRunsAll)
{
    // The insert takes effect although nobody reads the query. The fixture's two rows become
    // three, and execDML below then adds both of its rows to make five.
    db.execQuery ("INSERT INTO t (Name) VALUES ('x'); INSERT INTO t (Name) VALUES ('y')");
    EXPECT_EQ (db.execScalar ("SELECT count(*) FROM t"), 3);

    db.execDML ("INSERT INTO t (Name) VALUES ('x'); INSERT INTO t (Name) VALUES ('y')");
    EXPECT_EQ (db.execScalar ("SELECT count(*) FROM t"), 5);
}

TEST_F (CppSQLite3Test, emptyResultReadsAsDefaults)
{
    auto q = db.execQuery ("SELECT id, Name FROM t WHERE id = 99");
    EXPECT_TRUE (q.eof());
    EXPECT_EQ (q.getIntField (0, 7), 7);
    EXPECT_STREQ (q.getStringField (0, ""), "");

    // A query that never had a statement counts as ended and answers with the defaults, even for a
    // column that does not exist. One whose statement was moved away or finalized throws instead,
    // as movedQueryFinalizesOnceAndSourceHasNoStatement shows.
    CppSQLite3Query empty;
    EXPECT_TRUE (empty.eof());
    EXPECT_EQ (empty.numFields(), 0);
    EXPECT_EQ (empty.getIntField (5, 3), 3);
    EXPECT_EQ (empty.getFloatField ("v", 2.5), 2.5);
    EXPECT_EQ (empty.fieldValue (0), nullptr);
    EXPECT_TRUE (empty.fieldIsNull ("anything"));
}

TEST_F (CppSQLite3Test, typedReadsAndNulls)
{
    auto q = db.execQuery ("SELECT id, Name, v FROM t ORDER BY id");
    ASSERT_FALSE (q.eof());
    EXPECT_EQ (q.getIntField (0), 1);
    EXPECT_STREQ (q.getStringField (1), "a");
    EXPECT_DOUBLE_EQ (q.getFloatField ("v"), 1.5);
    q.nextRow();
    // In the second row both fields are NULL, so the reads give the caller's default and not 0 or
    // a null pointer.
    EXPECT_TRUE (q.fieldIsNull ("Name"));
    EXPECT_STREQ (q.getStringField (1, ""), "");
    EXPECT_DOUBLE_EQ (q.getFloatField ("v", -1.0), -1.0);
    q.nextRow();
    EXPECT_TRUE (q.eof());
    q.nextRow(); // stays at the end
    EXPECT_TRUE (q.eof());
}

TEST_F (CppSQLite3Test, misspeltTableFailsInCompileWithoutDetail)
{
    auto e = catchDbError ([&] { db.execQuery ("SELECT * FROM tt"); });
    EXPECT_EQ (e.errorCode(), 1);
    // Nothing follows the colon, so a caller cannot learn from this message which table was wrong.
    EXPECT_STREQ (e.errorMessage(), "SQLITE_ERROR[1]: ");
}

TEST_F (CppSQLite3Test, fieldIndexChecks)
{
    auto q = db.execQuery ("SELECT id, Name FROM t");
    // The query has two columns, so these are the nearest invalid indexes on either side of 0 and
    // 1.
    for (int bad : { -1, 2 })
    {
        auto e = catchDbError ([&] { q.fieldValue (bad); });
        EXPECT_EQ (e.errorCode(), 1000);
        EXPECT_STREQ (e.errorMessage(), "CPPSQLITE_ERROR[1000]: Invalid field index requested");
    }
    EXPECT_EQ (q.fieldIndex ("Name"), 1);
    // Field names are matched with their case, unlike column names inside SQL.
    auto e = catchDbError ([&] { q.fieldIndex ("name"); });
    EXPECT_STREQ (e.errorMessage(), "CPPSQLITE_ERROR[1000]: Invalid field name requested");
}

TEST_F (CppSQLite3Test, movedQueryFinalizesOnceAndSourceHasNoStatement)
{
    CppSQLite3Query target;
    {
        auto source = db.execQuery ("SELECT id FROM t");
        // Assignment takes the statement away from its source, although it looks like a copy. When
        // source leaves the scope it must not finalize what target now holds.
        target = source;
        auto e = catchDbError ([&] { source.eof(); });
        EXPECT_STREQ (e.errorMessage(), "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    }
    EXPECT_FALSE (target.eof());
    EXPECT_EQ (target.getIntField (0), 1);
    target.finalize();
    EXPECT_THROW (target.eof(), CppSQLite3Exception);
    // Closing succeeds only when no statement is left unfinalized.
    db.close();
    EXPECT_FALSE (db.isOpen());
}

TEST (CppSQLite3Exception, codeNamesAndMessageFormat)
{
    struct Row { int code; const char* name; };
    // The rows sit at the edges of the known codes: 25 is named and 26 is not, 101 is named and
    // 102 is not.
    const Row rows[] = { { 0, "SQLITE_OK" }, { 1, "SQLITE_ERROR" }, { 14, "SQLITE_CANTOPEN" },
                         { 25, "SQLITE_RANGE" }, { 26, "UNKNOWN_ERROR" }, { -1, "UNKNOWN_ERROR" },
                         { 99, "UNKNOWN_ERROR" }, { 100, "SQLITE_ROW" }, { 101, "SQLITE_DONE" },
                         { 102, "UNKNOWN_ERROR" }, { 1000, "CPPSQLITE_ERROR" }, { 1001, "UNKNOWN_ERROR" } };
    for (auto& r : rows)
        EXPECT_STREQ (CppSQLite3Exception::errorCodeAsString (r.code), r.name) << r.code;

    CppSQLite3Exception e (1000, "Database not open", false);
    CppSQLite3Exception copy (e);
    EXPECT_STREQ (copy.errorMessage(), "CPPSQLITE_ERROR[1000]: Database not open");
    // The copy holds its own text, so destroying one exception cannot leave the other with a
    // dangling pointer.
    EXPECT_NE (copy.errorMessage(), e.errorMessage());
}

TEST (CppSQLite3DBErrors, notOpenAndScalar)
{
    CppSQLite3DB db;
    auto e = catchDbError ([&] { db.execDML ("SELECT 1"); });
    EXPECT_STREQ (e.errorMessage(), "CPPSQLITE_ERROR[1000]: Database not open");

    db.open (":memory:");
    // A scalar query without a row is an error, not 0.
    auto s = catchDbError ([&] { db.execScalar ("SELECT 1 WHERE 0"); });
    EXPECT_STREQ (s.errorMessage(), "CPPSQLITE_ERROR[1000]: Invalid scalar query");
    // Text is converted by its leading number: blanks are skipped and the rest is ignored, so '
    // -42abc' gives -42, and text without a number gives 0.
    EXPECT_EQ (db.execScalar ("SELECT ' -42abc'"), -42);
    EXPECT_EQ (db.execScalar ("SELECT 'abc'"), 0);
    EXPECT_FALSE (db.tableExists ("PatchedFixtures"));
    db.execDML ("CREATE TABLE PatchedFixtures (x)");
    EXPECT_TRUE (db.tableExists ("PatchedFixtures"));
}

TEST (CppSQLite3DBErrors, badFilesGiveExceptionsNotCrashes)
{
    // A file that is not a database: SQLite's code 26, named UNKNOWN_ERROR.
    juce::TemporaryFile garbage (".lsf");
    juce::MemoryBlock junk;
    for (int i = 0; i < 4096; ++i)
        junk.append ("not a database ", 15);
    garbage.getFile().replaceWithData (junk.getData(), junk.getSize());
    {
        CppSQLite3DB db;
        // Opening succeeds, because SQLite reads the file's header only when a statement first
        // needs it. The error therefore comes from the query.
        db.open (garbage.getFile().getFullPathName().toRawUTF8());
        auto e = catchDbError ([&] { db.execQuery ("SELECT * FROM sqlite_master"); });
        EXPECT_EQ (e.errorCode(), 26);
        EXPECT_TRUE (std::string (e.errorMessage()).rfind ("UNKNOWN_ERROR[26]: ", 0) == 0);
    }

    // A folder that does not exist.
    {
        CppSQLite3DB db;
        auto e = catchDbError ([&] { db.open ("/nonexistent-folder-lumetra/x.lsf"); });
        EXPECT_EQ (e.errorCode(), SQLITE_CANTOPEN);
    }

    // A read-only file written to.
    juce::TemporaryFile ro (".lsf");
    {
        // The table is made and this connection closed while the file can still be written, so the
        // later insert can fail only for lack of write access.
        CppSQLite3DB db;
        db.open (ro.getFile().getFullPathName().toRawUTF8());
        db.execDML ("CREATE TABLE x (a)");
    }
    ::chmod (ro.getFile().getFullPathName().toRawUTF8(), 0444);
    CppSQLite3DB db;
    db.open (ro.getFile().getFullPathName().toRawUTF8());
    // With query_only set, SQLite refuses writes with the same read-only code, so the expectation
    // below holds for root as well.
    if (::geteuid() == 0)
        db.execDML ("PRAGMA query_only = 1"); // root ignores file modes
    auto e = catchDbError ([&] { db.execDML ("INSERT INTO x VALUES (1)"); });
    EXPECT_EQ (e.errorCode(), SQLITE_READONLY);
}
