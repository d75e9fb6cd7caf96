// A new show's tables, columns, defaults, keys and default rows, read back
// from SQLite's own description of the file.
#include "database/HalvixDatabase.h"
#include "support/ScriptedDialogService.h"
#include "ShowFileHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
// "name type notnull default pk", "~" for no default.
const std::map<juce::String, std::vector<const char*>> expectedColumns = {
    { "AttributeValues", { "AttrValueID integer 1 ~ 1", "TweakID integer 0 ~ 0", "Channel integer 0 ~ 0",
                           "Value integer 0 ~ 0" } },
    { "AudioEvents", { "AudioEventID integer 1 ~ 1", "CuelistID integer 0 ~ 0", "Path varchar(1024) 1 ~ 0",
                       "Volume float(50) 1 1.0 0", "FadeInMs integer 1 0 0", "FadeOutMs integer 1 0 0",
                       "StartTimeMs integer 1 0 0", "LengthMs integer 1 0 0" } },
    { "CueTimings", { "CueTimingID integer 1 ~ 1", "CueID integer 1 ~ 0", "Category integer 1 0 0",
                      "FadeInTime float(50) 1 1 0", "HoldTime float(50) 1 1 0", "FadeOutTime float(50) 1 1 0" } },
    { "Cuelists", { "CuelistID integer 1 ~ 1", "Name varchar(45) 0 ~ 0", "Description varchar(100) 0 ~ 0",
                    "RunState varchar(45) 0 ~ 0", "IsTemp boolean 1 0 0", "Number integer 1 0 0",
                    "Folder varchar(50) 0 ~ 0" } },
    { "Cues", { "CueID integer 1 ~ 1", "CuelistID integer 1 0 0", "LookID integer 1 ~ 0",
                "NumberMajor integer 1 1 0", "NumberMinor integer 1 0 0", "Name varchar(45) 0 ~ 0",
                "Description varchar(100) 0 ~ 0", "FadeInTime float(50) 1 1 0", "HoldTime float(50) 1 1 0",
                "FadeOutTime float(50) 1 1 0", "FinishAction integer 0 ~ 0", "FinishActionParam varchar(50) 0 ~ 0",
                "PosIn float(50) 0 ~ 0", "PosHold float(50) 0 ~ 0", "PosOut float(50) 0 ~ 0",
                "ColIn float(50) 0 ~ 0", "ColHold float(50) 0 ~ 0", "ColOut float(50) 0 ~ 0",
                "GoboIn float(50) 0 ~ 0", "GoboHold float(50) 0 ~ 0", "GoboOut float(50) 0 ~ 0",
                "FocusIn float(50) 0 ~ 0", "FocusHold float(50) 0 ~ 0", "FocusOut float(50) 0 ~ 0",
                "ShapeIn float(50) 0 ~ 0", "ShapeHold float(50) 0 ~ 0", "ShapeOut float(50) 0 ~ 0",
                "BeamIn float(50) 0 ~ 0", "BeamHold float(50) 0 ~ 0", "BeamOut float(50) 0 ~ 0",
                "DimIn float(50) 0 ~ 0", "DimHold float(50) 0 ~ 0", "DimOut float(50) 0 ~ 0",
                "CtrlIn float(50) 0 ~ 0", "CtrlHold float(50) 0 ~ 0", "CtrlOut float(50) 0 ~ 0" } },
    { "CuesHavePalettes", { "UniqueID integer 1 0 1", "CueLookID integer 1 ~ 0", "PaletteLookID integer 1 ~ 0",
                            "GroupID integer 0 ~ 0", "SortOrder integer 1 -1 0" } },
    { "EffectParameters", { "EffectParameterID integer 1 ~ 1", "EffectID integer 1 ~ 0", "ParamOrder integer 0 ~ 0",
                            "ParamName varchar(45) 0 ~ 0", "ParamValue varchar(45) 0 ~ 0" } },
    { "Effects", { "EffectID integer 1 ~ 1", "TweakID integer 0 ~ 0", "PythonFilename varchar(200) 0 ~ 0",
                   "Name varchar(45) 0 ~ 0", "Description varchar(200) 0 ~ 0" } },
    { "EventMappings", { "EventMappingID integer 1 ~ 1", "Source integer 1 0 0", "Event varchar(50) 0 ~ 0",
                         "Action integer 1 0 0", "ActionParam varchar(50) 0 ~ 0" } },
    { "GroupDevices", { "GroupDeviceID integer 1 ~ 1", "GroupID integer 1 ~ 0", "DeviceNumber integer 1 ~ 0",
                        "OrderInGroup integer 1 0 0" } },
    { "Groups", { "GroupID integer 1 ~ 1", "IsLibraryGroup integer 1 0 0", "Name varchar(50) 0 ~ 0",
                  "Number integer 1 0 0", "Folder varchar(50) 0 ~ 0" } },
    { "Looks", { "LookID integer 1 ~ 1", "Name varchar(45) 0 ~ 0", "Description varchar(100) 0 ~ 0",
                 "IsPalette boolean 1 0 0", "IsTemp boolean 1 0 0", "Number integer 1 0 0",
                 "Folder varchar(50) 0 ~ 0" } },
    { "PatchedFixtures", { "PatchedFixtureID integer 0 ~ 1", "FixtureModeID integer 0 ~ 0", "CustomName text 0 ~ 0",
                           "DmxUniverse integer 0 ~ 0", "DmxChannel integer 0 ~ 0", "DeviceNumber integer 0 ~ 0",
                           "PanMode integer 1 0 0", "TiltMode integer 1 0 0" } },
    { "ShowControls", { "ShowControlID integer 1 ~ 1", "LookID integer 0 ~ 0", "CuelistID integer 0 ~ 0",
                        "PositionInGrid integer 1 0 0", "IsButton integer 1 1 0", "FadeIn float(50) 1 0 0",
                        "FadeOut float(50) 1 0 0", "RadioGroup integer 1 0 0", "Name varchar(50) 0 ~ 0",
                        "Momentary integer 1 0 0", "Override integer 1 0 0" } },
    { "SnapshotElements", { "SnapshotElementID integer 1 ~ 1", "SnapshotID integer 0 ~ 0",
                            "ShowControlID integer 1 ~ 0", "Value float(50) 1 0 0" } },
    { "Snapshots", { "SnapshotID integer 1 ~ 1", "Name varchar(50) 1 ~ 0", "PositionInGrid integer 1 0 0" } },
    { "Things", { "ThingID integer 1 ~ 1", "Name varchar(50) 1 ~ 0", "Identifier integer 1 -1 0",
                  "Value varchar(500) 0 ~ 0" } },
    { "Triggers", { "TriggerID integer 1 ~ 1", "CueID integer 0 ~ 0", "ShowControlID integer 0 ~ 0",
                    "SnapshotID integer 0 ~ 0", "Source integer 1 0 0", "Params varchar(50) 0 ~ 0" } },
    { "Tweaks", { "TweakID integer 1 ~ 1", "LookID integer 0 ~ 0", "GroupID integer 1 ~ 0",
                  "SortOrder integer 1 0 0" } },
};

// "from -> table(to) onDelete onUpdate", in declaration order.
const std::map<juce::String, std::vector<const char*>> expectedForeignKeys = {
    { "AttributeValues", { "TweakID -> Tweaks(TweakID) NO ACTION NO ACTION" } },
    { "AudioEvents", { "CuelistID -> Cuelists(CuelistID) CASCADE NO ACTION" } },
    { "CueTimings", { "CueID -> Cues(CueID) NO ACTION NO ACTION" } },
    { "Cues", { "CuelistID -> Cuelists(CuelistID) NO ACTION NO ACTION", "LookID -> Looks(LookID) NO ACTION NO ACTION" } },
    { "CuesHavePalettes", { "GroupID -> Groups(GroupID) NO ACTION NO ACTION",
                            "CueLookID -> Looks(LookID) NO ACTION NO ACTION",
                            "PaletteLookID -> Looks(LookID) NO ACTION NO ACTION" } },
    { "EffectParameters", { "EffectID -> Effects(EffectID) CASCADE NO ACTION" } },
    { "Effects", { "TweakID -> Tweaks(TweakID) CASCADE NO ACTION" } },
    { "GroupDevices", { "GroupID -> Groups(GroupID) NO ACTION NO ACTION" } },
    { "SnapshotElements", { "ShowControlID -> ShowControls(ShowControlID) CASCADE CASCADE",
                            "SnapshotID -> Snapshots(SnapshotID) CASCADE CASCADE" } },
    { "Triggers", { "ShowControlID -> ShowControls(ShowControlID) NO ACTION NO ACTION",
                    "CueID -> Cues(CueID) NO ACTION NO ACTION" } },
    { "Tweaks", { "LookID -> Looks(LookID) NO ACTION NO ACTION", "GroupID -> Groups(GroupID) NO ACTION NO ACTION" } },
};

// Reads a newly created show through a plain SQLite connection, so the checks see what is in the
// file and not what the show database reports. SetUp creates the show, closes it and only then
// opens db on it. rows() turns query results into one string per row, in the same form as the
// expected tables above, so a whole row is checked with one string comparison.
class ShowSchemaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Calls create on the database itself and not createShowDatabase, as these tests need only
        // the file it writes.
        ASSERT_TRUE (HalvixDatabase::getInstance()->create (show.getFullPathName()));
        // Closing first ends the show database's use of the file, so db is the one connection to
        // it during the test.
        HalvixDatabase::getInstance()->close();
        db.open (show.getFullPathName().toRawUTF8());
    }

    // Returns one string per row, its fields joined by single spaces. NULL becomes "~" while empty
    // text stays empty, so the two can be told apart: an empty last field leaves a trailing space,
    // as in "16 1 escape 2 ", where NULL would give "16 1 escape 2 ~". An SQL error is not caught
    // here; it leaves as an exception and fails the test.
    std::vector<juce::String> rows (const juce::String& sql)
    {
        std::vector<juce::String> result;
        // The query starts on its first row, so eof() is tested before anything is read; an empty
        // result gives an empty list.
        for (auto q = db.execQuery (sql.toRawUTF8()); ! q.eof(); q.nextRow())
        {
            juce::StringArray fields;
            for (int i = 0; i < q.numFields(); ++i)
                fields.add (q.fieldIsNull (i) ? "~" : juce::String::fromUTF8 (q.getStringField (i)));
            result.push_back (fields.joinIntoString (" "));
        }
        return result;
    }

    ScopedScriptedDialogs dialogs;
    TempFolder folder;
    juce::File show = folder.file ("new.lsf");
    // Declared last, so destroyed first: the connection closes before folder deletes the file.
    // There is no TearDown to do it.
    CppSQLite3DB db;
};
} // namespace

TEST_F (ShowSchemaTest, newShowHasExactlyTheTablesColumnsAndDefaults)
{
    std::vector<juce::String> tables;
    // sqlite_sequence is SQLite's own table for AUTOINCREMENT ids and not part of the show's
    // schema, so it is left out of the count.
    for (auto& t : rows ("SELECT name FROM sqlite_master WHERE type='table' AND name <> 'sqlite_sequence' ORDER BY name"))
        tables.push_back (t);
    ASSERT_EQ (tables.size(), expectedColumns.size());

    for (auto& [table, columns] : expectedColumns)
    {
        // notnull is quoted because it is also an SQLite keyword. The type is put in lower case,
        // so its spelling in the CREATE statement does not matter. The default is the text of its
        // declaration, not a number: "1.0" for AudioEvents.Volume and "1" for Cues.HoldTime are
        // different results.
        auto actual = rows ("SELECT name, lower(type), \"notnull\", dflt_value, pk FROM pragma_table_info('" + table + "')");
        ASSERT_EQ (actual.size(), columns.size()) << table;
        // Compares by position, so the order of the columns counts too. The size check before it
        // keeps actual[i] in range.
        for (size_t i = 0; i < columns.size(); ++i)
            EXPECT_EQ (actual[i], juce::String (columns[i])) << table;
    }
    EXPECT_TRUE (dialogs->boxes().empty());
}

TEST_F (ShowSchemaTest, foreignKeysAndUniqueColumns)
{
    // Walks all tables and not just those with expected keys, so a foreign key added to any other
    // table fails as well.
    for (auto& [table, _] : expectedColumns)
    {
        // SQLite lists the keys last-declared first.
        auto actual = rows ("SELECT \"from\" || ' -> ' || \"table\" || '(' || \"to\" || ') ' || on_delete || ' ' || "
                            "on_update FROM pragma_foreign_key_list('" + table + "') ORDER BY id DESC");
        auto it = expectedForeignKeys.find (table);
        // Stands for a table without foreign keys. It is a named variable so that the reference
        // below can bind to it or to the map's entry without a copy.
        const std::vector<const char*> none;
        const auto& expected = it == expectedForeignKeys.end() ? none : it->second;
        ASSERT_EQ (actual.size(), expected.size()) << table;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ (actual[i], juce::String (expected[i])) << table;
    }

    // The first insert must succeed: the other columns allow NULL or have defaults. The second
    // repeats device number 1 and must break the unique constraint.
    db.execDML ("INSERT INTO PatchedFixtures (DeviceNumber) VALUES (1)");
    // db is not the show database, so the error arrives as an exception and not as a dialog box.
    EXPECT_THROW (db.execDML ("INSERT INTO PatchedFixtures (DeviceNumber) VALUES (1)"), CppSQLite3Exception);
}

TEST_F (ShowSchemaTest, defaultRowsAndTheIdsThatFollowThem)
{
    // The ids have gaps: 63 rows, though the samples alone reach from 16 to 110. Counting rows and
    // checking ids are therefore separate tests.
    EXPECT_EQ (db.execScalar ("SELECT count(*) FROM EventMappings"), 63);
    // Each sample reads "id source event action param". The param comes last, so spaces at the end
    // matter: "45 6 7:1:0:8 9 " has an empty param, while in "40 6 7:1:0:20 1 GROUP " the last
    // space belongs to the stored value.
    const std::vector<juce::String> samples = {
        "16 1 escape 2 ", "40 6 7:1:0:20 1 GROUP ", "45 6 7:1:0:8 9 ", "56 6 7:1:0:59 1 <ENTER>",
        "80 1 ctrl + L 3 ", "81 6 8:1:1:0 11 0", "90 6 8:1:1:9 11 9", "91 6 8:1:1:10 10 0",
        "100 6 8:1:1:19 10 9", "101 6 8:1:1:20 12 0", "110 6 8:1:1:29 12 9",
    };
    for (auto& expected : samples)
    {
        // getIntValue reads the leading digits and stops at the first space, so "40 6 7:1:0:20 1
        // GROUP " gives 40.
        const int id = expected.getIntValue();
        auto actual = rows ("SELECT EventMappingID, Source, Event, Action, ActionParam FROM EventMappings "
                            "WHERE EventMappingID=" + juce::String (id));
        ASSERT_EQ (actual.size(), 1u) << id;
        EXPECT_EQ (actual[0], expected);
    }
    // The query has no WHERE, so this also proves that a new show has no other Things row. typeof
    // shows that the schema version is stored as the text '11', not as a number.
    EXPECT_EQ (rows ("SELECT ThingID, Name, Identifier, Value, typeof(Value) FROM Things"),
               std::vector<juce::String> { "13025 SchemaVersion -1 11 text" });

    // Neither insert names an id, so SQLite gives each one more than the highest in its table: 110
    // + 1 and 13025 + 1. Changing the last default row's id would shift the ids of the rows users
    // add. Things.Name has to be given, being NOT NULL without a default.
    db.execDML ("INSERT INTO EventMappings (Source) VALUES (1); INSERT INTO Things (Name) VALUES ('x')");
    EXPECT_EQ (db.execScalar ("SELECT max(EventMappingID) FROM EventMappings"), 111);
    EXPECT_EQ (db.execScalar ("SELECT max(ThingID) FROM Things"), 13026);
}
