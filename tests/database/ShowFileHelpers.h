// Show files for database tests: a temporary folder, new shows made through
// the show database, and older versions built by hand by taking away what
// each upgrade step adds.
#pragma once

#include "database/CppSQLite3.h"
#include "database/HalvixDatabase.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

class TempFolder
{
public:
    TempFolder()
        // Under the test process's own HOME: parallel test processes never share it.
        : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                      .getNonexistentChildFile ("lumetra-db-test", "", false))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    const juce::File& get() const { return folder; }

private:
    juce::File folder;
};

// Runs SQL on a file through a connection of its own (not the show database).
inline void runSql (const juce::File& file, const juce::String& sql)
{
    CppSQLite3DB db;
    db.open (file.getFullPathName().toRawUTF8());
    try
    {
        db.execDML (sql.toRawUTF8());
    }
    catch (CppSQLite3Exception& e)
    {
        ADD_FAILURE() << e.errorMessage() << " in " << sql;
    }
}

inline int scalarOf (const juce::File& file, const juce::String& sql)
{
    CppSQLite3DB db;
    db.open (file.getFullPathName().toRawUTF8());
    try
    {
        return db.execScalar (sql.toRawUTF8());
    }
    catch (CppSQLite3Exception& e)
    {
        ADD_FAILURE() << e.errorMessage() << " in " << sql;
    }
    return -999;
}

inline bool hasColumn (const juce::File& file, const juce::String& table, const juce::String& column)
{
    return scalarOf (file, "SELECT count(*) FROM pragma_table_info('" + table + "') WHERE name='" + column + "'") > 0;
}

inline bool hasTable (const juce::File& file, const juce::String& table)
{
    return scalarOf (file, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='" + table + "'") > 0;
}

// A full disk for the open show: the show database's connection may not grow
// the file any more (it stays readable and usable), and the last page of each
// table named by a filler insert is filled with the smallest rows that insert
// makes, so that any new row there, or one grown by more than such a row, needs
// a page the file cannot get. SQLite reports it as SQLITE_FULL[13].
inline void fillUpDisk (const juce::StringArray& fillerInserts)
{
    auto* db = HalvixDatabase::getInstance();
    CppSQLite3DB filler;
    filler.open (db->getShowPath().toRawUTF8());
    const juce::String pages (filler.execScalar ("PRAGMA page_count"));
    filler.execQuery (("PRAGMA max_page_count = " + pages).toRawUTF8());
    for (auto& insert : fillerInserts)
    {
        for (int rows = 0;; ++rows)
        {
            try
            {
                filler.execDML (insert.toRawUTF8());
            }
            catch (CppSQLite3Exception& e)
            {
                ASSERT_EQ (e.errorCode(), SQLITE_FULL) << e.errorMessage() << " in " << insert;
                break;
            }
            ASSERT_LT (rows, 100000) << "the file keeps growing: " << insert;
        }
    }
    filler.close();
    db->execQuery ("PRAGMA max_page_count = " + pages);
}

// A new show with a few rows that the upgrade must carry over.
inline void makeNewShow (const juce::File& file)
{
    auto* db = HalvixDatabase::getInstance();
    db->create (file.getFullPathName());
    db->close();
    runSql (file, "INSERT INTO Looks (LookID, Name) VALUES (1, 'cue look'), (2, 'palette');"
                  "INSERT INTO Groups (GroupID, Name) VALUES (1, 'front');"
                  "INSERT INTO CuesHavePalettes (CueLookID, PaletteLookID, GroupID, SortOrder) VALUES (1, 2, 1, 4);"
                  "INSERT INTO Tweaks (TweakID, LookID, GroupID) VALUES (1, 1, 1);"
                  "INSERT INTO ShowControls (ShowControlID, Name) VALUES (1, 'go');"
                  "INSERT INTO Triggers (ShowControlID, Source, Params) VALUES (1, 1, '65:0');"
                  "INSERT INTO Things (ThingID, Name, Identifier, Value) VALUES (20000, 'BtnTabName', 3, 'Page 3');");
}

// A show of an older schema version: the version-11 file minus what the upgrade steps from that version add.
inline void makeShowOfVersion (const juce::File& file, int version)
{
    makeNewShow (file);
    juce::String sql;
    if (version <= 10)
        sql << "ALTER TABLE ShowControls DROP COLUMN Momentary;"
               "ALTER TABLE ShowControls DROP COLUMN Override;";
    if (version <= 9)
        sql << "ALTER TABLE Snapshots DROP COLUMN PositionInGrid;"
               "ALTER TABLE Triggers DROP COLUMN SnapshotID;";
    if (version <= 8)
        sql << "DROP TABLE SnapshotElements; DROP TABLE Snapshots;";
    if (version <= 7)
    {
        const juce::String groupColumn = version == 6 ? "" : ", GroupID integer";
        const juce::String groupValue = version == 6 ? "" : ", GroupID";
        sql << "ALTER TABLE Tweaks DROP COLUMN SortOrder;"
               "ALTER TABLE CuesHavePalettes RENAME TO Old;"
               "CREATE TABLE CuesHavePalettes (UniqueID integer PRIMARY KEY, CueLookID integer NOT NULL,"
               " PaletteLookID integer NOT NULL" << groupColumn << ");"
               "INSERT INTO CuesHavePalettes SELECT UniqueID, CueLookID, PaletteLookID" << groupValue << " FROM Old;"
               "DROP TABLE Old;"
               "ALTER TABLE Things RENAME TO Old;"
               "CREATE TABLE Things (ThingID integer PRIMARY KEY, Name varchar(50), Identifier integer, Value varchar(500));"
               "INSERT INTO Things SELECT ThingID, Name, Identifier, Value FROM Old;"
               "DROP TABLE Old;";
    }
    sql << "UPDATE Things SET Value='" << version << "' WHERE Name='SchemaVersion';";
    runSql (file, sql);
}

#include "database/ShowOpening.h"
#include "support/ScriptedDialogService.h"

// A new show file for each test, with an observer that records the tables of
// every announced change; a test ends with no box left unexplained.
class ShowFileTest : public ::testing::Test
{
protected:
    struct TableObserver : DbObserver
    {
        std::vector<juce::String> tables;
        void dbChanged (const char* table, int, int) override { tables.push_back (table); }
    };

    void SetUp() override
    {
        ASSERT_TRUE (createShowDatabase (show.getFullPathName()));
        HalvixDatabase::getInstance()->addObserver (&observer);
    }

    void TearDown() override
    {
        HalvixDatabase::getInstance()->removeObserver (&observer);
        HalvixDatabase::getInstance()->close();
        EXPECT_TRUE (dialogs->boxes().empty());
    }

    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    juce::File show = folder.file ("show.lsf");
    TableObserver observer;
};
