/*
 * Builds the SQL text that creates a show at the current schema version, and holds the list of
 * table and column names that may be used in SQL. The create script is put together once from the
 * table definitions, the default event mappings and the SchemaVersion row; three definitions are
 * separate constants so that the upgrade can use them too. The name list is written by hand and
 * not derived from the script, so a table or column added to one has to be added to the other as
 * well.
 */
#include "database/ShowSchema.h"

#include <map>
#include <set>

namespace
{

// Starts with a comma and a line break, so it goes straight after the last column, whose text must
// not end in a comma, and before the closing bracket. For CueID and Cues(CueID) the defaults give
// FOREIGN KEY (CueID) REFERENCES Cues(CueID) ON DELETE NO ACTION ON UPDATE NO ACTION.
juce::String foreignKey (const char* column, const char* target, const char* onDelete = "NO ACTION",
                         const char* onUpdate = "NO ACTION")
{
    return juce::String (",\n  FOREIGN KEY (") + column + ") REFERENCES " + target + " ON DELETE " + onDelete
           + " ON UPDATE " + onUpdate;
}

// The three timing columns of each category of a cue.
juce::String cueCategoryColumns()
{
    juce::String columns;
    // Eight categories times three parts give 24 columns, from PosIn to CtrlOut; they have no
    // default, so a cue inserted without them holds NULL there. knownColumns runs the same two
    // loops, and both must change together.
    for (auto* category : { "Pos", "Col", "Gobo", "Focus", "Shape", "Beam", "Dim", "Ctrl" })
        for (auto* part : { "In", "Hold", "Out" })
            columns << ",\n  " << category << part << " float(50)";
    return columns;
}

// Returns 63 INSERT statements: 33 from the fixed rows and 30 from the three blocks. The ids are
// written out, up to 110, so AUTOINCREMENT gives later mappings ids from 111 on.
juce::String defaultEventMappings()
{
    struct Row
    {
        int id, source;
        const char* event;
        int action;
        const char* param;
    };
    static const Row rows[] = {
        { 16, 1, "escape", 2, "" },
        { 27, 6, "7:1:0:51", 1, "1" }, { 28, 6, "7:1:0:52", 1, "2" }, { 29, 6, "7:1:0:53", 1, "3" },
        { 30, 6, "7:1:0:41", 1, "4" }, { 31, 6, "7:1:0:42", 1, "5" }, { 32, 6, "7:1:0:43", 1, "6" },
        { 33, 6, "7:1:0:31", 1, "7" }, { 34, 6, "7:1:0:32", 1, "8" }, { 35, 6, "7:1:0:33", 1, "9" },
        { 36, 6, "7:1:0:44", 1, "/" }, { 37, 6, "7:1:0:34", 1, "+" }, { 38, 6, "7:1:0:35", 1, "-" },
        { 39, 6, "7:1:0:57", 1, "0" }, { 40, 6, "7:1:0:20", 1, "GROUP " }, { 41, 6, "7:1:0:54", 1, "@" },
        { 42, 6, "7:1:0:6", 7, "" }, { 43, 6, "7:1:0:7", 8, "" }, { 44, 6, "7:1:0:1", 2, "" },
        { 45, 6, "7:1:0:8", 9, "" },
        { 56, 6, "7:1:0:59", 1, "<ENTER>" }, { 57, 6, "7:1:0:26", 1, "<UP>" }, { 58, 6, "7:1:0:27", 1, "<DOWN>" },
        { 59, 6, "7:1:0:28", 1, "<LEFT>" }, { 60, 6, "7:1:0:29", 1, "<RIGHT>" }, { 61, 6, "7:1:0:30", 1, "<BS>" },
        { 74, 1, "ctrl + P", 5, "" }, { 75, 1, "ctrl + S", 9, "" }, { 76, 1, "ctrl + O", 8, "" },
        { 77, 1, "ctrl + C", 6, "" }, { 78, 1, "ctrl + F", 7, "" }, { 79, 1, "ctrl + D", 4, "" },
        { 80, 1, "ctrl + L", 3, "" },
    };

    juce::String sql;
    auto add = [&sql] (int id, int source, const juce::String& event, int action, const juce::String& param)
    {
        // The texts go between single quotes unescaped, so a row added here must not contain a
        // single quote unless it is doubled.
        sql << "INSERT INTO EventMappings (EventMappingID, Source, Event, Action, ActionParam) VALUES ("
            << id << ", " << source << ", '" << event << "', " << action << ", '" << param << "');\n";
    };
    for (auto& r : rows)
        add (r.id, r.source, r.event, r.action, r.param);

    // The playback surface's first page: keys 0-9 next, 10-19 run/pause, 20-29 previous submaster.
    struct Block
    {
        int firstId, firstKey, action;
    };
    // The action parameter is the position within the block, not the key number: in the second
    // block, i = 3 gives id 94, event 8:1:1:13, action 10 and parameter 3.
    for (auto block : { Block { 81, 0, 11 }, Block { 91, 10, 10 }, Block { 101, 20, 12 } })
        for (int i = 0; i < 10; ++i)
            add (block.firstId + i, 6, "8:1:1:" + juce::String (block.firstKey + i), block.action, juce::String (i));
    return sql;
}

// A table may refer to one that is created further down, as AttributeValues does to Tweaks,
// because SQLite does not look for the parent table at CREATE TABLE. The rows must follow their
// tables, so the INSERT statements stand at the end.
juce::String buildCreateScript()
{
    juce::String s;
    s << "CREATE TABLE AttributeValues (\n"
         "  AttrValueID integer PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
         "  TweakID integer,\n  Channel integer,\n  Value integer"
      << foreignKey ("TweakID", "Tweaks(TweakID)") << ");\n";

    // The audio events of a cue list go with it through CASCADE, which works only on a connection
    // with foreign keys switched on. There, the NO ACTION keys of other tables block the deletion
    // of a parent that is still referenced.
    s << "CREATE TABLE AudioEvents (\n"
         "  AudioEventID integer PRIMARY KEY NOT NULL,\n"
         "  CuelistID integer,\n"
         "  Path varchar(1024) NOT NULL,\n"
         "  Volume float(50) NOT NULL DEFAULT 1.0,\n"
         "  FadeInMs integer NOT NULL DEFAULT 0,\n"
         "  FadeOutMs integer NOT NULL DEFAULT 0,\n"
         "  StartTimeMs integer NOT NULL DEFAULT 0,\n"
         "  LengthMs integer NOT NULL DEFAULT 0"
      << foreignKey ("CuelistID", "Cuelists(CuelistID)", "CASCADE") << ");\n";

    s << "CREATE TABLE CueTimings (\n"
         "  CueTimingID integer PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE,\n"
         "  CueID integer NOT NULL,\n"
         "  Category integer NOT NULL DEFAULT 0,\n"
         "  FadeInTime float(50) NOT NULL DEFAULT 1,\n"
         "  HoldTime float(50) NOT NULL DEFAULT 1,\n"
         "  FadeOutTime float(50) NOT NULL DEFAULT 1"
      << foreignKey ("CueID", "Cues(CueID)") << ");\n";

    s << "CREATE TABLE Cuelists (\n"
         "  CuelistID integer PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE,\n"
         "  Name varchar(45),\n  Description varchar(100),\n  RunState varchar(45),\n"
         "  IsTemp boolean NOT NULL DEFAULT 0,\n"
         "  Number integer NOT NULL DEFAULT 0,\n"
         "  Folder varchar(50));\n";

    // CueID has no AUTOINCREMENT, so SQLite may give the id of a deleted last cue to a new one,
    // which it does not do in the AUTOINCREMENT tables. The cue number is two integers: major 1
    // with minor 10 stays apart from major 1 with minor 1, which a decimal number would merge.
    s << "CREATE TABLE Cues (\n"
         "  CueID integer PRIMARY KEY NOT NULL,\n"
         "  CuelistID integer NOT NULL DEFAULT 0,\n"
         "  LookID integer NOT NULL,\n"
         "  NumberMajor integer NOT NULL DEFAULT 1,\n"
         "  NumberMinor integer NOT NULL DEFAULT 0,\n"
         "  Name varchar(45),\n  Description varchar(100),\n"
         "  FadeInTime float(50) NOT NULL DEFAULT 1,\n"
         "  HoldTime float(50) NOT NULL DEFAULT 1,\n"
         "  FadeOutTime float(50) NOT NULL DEFAULT 1,\n"
         "  FinishAction integer,\n  FinishActionParam varchar(50)"
      << cueCategoryColumns()
      << foreignKey ("CuelistID", "Cuelists(CuelistID)") << foreignKey ("LookID", "Looks(LookID)") << ");\n";

    // The shared definitions have no closing semicolon, so it is added here.
    s << ShowSchema::cuesHavePalettesTable << ";\n";

    s << "CREATE TABLE EffectParameters (\n"
         "  EffectParameterID integer PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
         "  EffectID integer NOT NULL,\n  ParamOrder integer,\n"
         "  ParamName varchar(45),\n  ParamValue varchar(45)"
      << foreignKey ("EffectID", "Effects(EffectID)", "CASCADE") << ");\n";

    // With foreign keys on, deleting a tweak removes its effects and, through them, their
    // parameters. Its AttributeValues rows have no cascade and have to be deleted first.
    s << "CREATE TABLE Effects (\n"
         "  EffectID integer PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
         "  TweakID integer,\n  PythonFilename varchar(200),\n"
         "  Name varchar(45),\n  Description varchar(200)"
      << foreignKey ("TweakID", "Tweaks(TweakID)", "CASCADE") << ");\n";

    s << "CREATE TABLE EventMappings (\n"
         "  EventMappingID integer PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
         "  Source integer NOT NULL DEFAULT 0,\n  Event varchar(50),\n"
         "  Action integer NOT NULL DEFAULT 0,\n  ActionParam varchar(50));\n";

    // Members are held by device number, not by PatchedFixtureID, and no foreign key ties them to
    // PatchedFixtures, so the schema does not remove them when a fixture goes.
    s << "CREATE TABLE GroupDevices (\n"
         "  GroupDeviceID integer PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
         "  GroupID integer NOT NULL,\n  DeviceNumber integer NOT NULL,\n"
         "  OrderInGroup integer NOT NULL DEFAULT 0"
      << foreignKey ("GroupID", "Groups(GroupID)") << ");\n";

    s << "CREATE TABLE Groups (\n"
         "  GroupID integer PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
         "  IsLibraryGroup integer NOT NULL DEFAULT 0,\n  Name varchar(50),\n"
         "  Number integer NOT NULL DEFAULT 0,\n  Folder varchar(50));\n";

    s << "CREATE TABLE Looks (\n"
         "  LookID integer PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
         "  Name varchar(45),\n  Description varchar(100),\n"
         "  IsPalette boolean NOT NULL DEFAULT 0,\n  IsTemp boolean NOT NULL DEFAULT 0,\n"
         "  Number integer NOT NULL DEFAULT 0,\n  Folder varchar(50));\n";

    // FixtureModeID points into the attached fixture library, and a SQLite foreign key cannot
    // reach another database, so nothing here checks it. DeviceNumber is UNIQUE: two fixtures can
    // swap numbers only by way of a free one or NULL, which several rows may hold.
    s << "CREATE TABLE PatchedFixtures (\n"
         "  PatchedFixtureID integer PRIMARY KEY AUTOINCREMENT UNIQUE,\n"
         "  FixtureModeID integer,\n  CustomName text,\n  DmxUniverse integer,\n  DmxChannel integer,\n"
         "  DeviceNumber integer UNIQUE,\n"
         "  PanMode integer NOT NULL DEFAULT 0,\n  TiltMode integer NOT NULL DEFAULT 0);\n";

    // LookID and CuelistID have no foreign keys, so the -1 of an unused one needs no matching
    // parent row. IsButton defaults to 1, so a row inserted without it, as
    // ShowControlModel::create does, is a button.
    s << "CREATE TABLE ShowControls (\n"
         "  ShowControlID integer PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
         "  LookID integer,\n  CuelistID integer,\n"
         "  PositionInGrid integer NOT NULL DEFAULT 0,\n  IsButton integer NOT NULL DEFAULT 1,\n"
         "  FadeIn float(50) NOT NULL DEFAULT 0,\n  FadeOut float(50) NOT NULL DEFAULT 0,\n"
         "  RadioGroup integer NOT NULL DEFAULT 0,\n  Name varchar(50),\n"
         "  Momentary integer NOT NULL DEFAULT 0,\n  Override integer NOT NULL DEFAULT 0);\n";

    s << ShowSchema::snapshotElementsTable << ";\n";

    s << "CREATE TABLE Snapshots (\n"
         "  SnapshotID integer PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE,\n"
         "  Name varchar(50) NOT NULL,\n  PositionInGrid integer NOT NULL DEFAULT 0);\n";

    s << ShowSchema::thingsTable << ";\n";

    // The three owner columns may be NULL, and SQLite does not check a foreign key that is NULL,
    // so a trigger that names only a ShowControlID needs no cue.
    s << "CREATE TABLE Triggers (\n"
         "  TriggerID integer PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
         "  CueID integer,\n  ShowControlID integer,\n  SnapshotID integer,\n"
         "  Source integer NOT NULL DEFAULT 0,\n  Params varchar(50)"
      << foreignKey ("ShowControlID", "ShowControls(ShowControlID)") << foreignKey ("CueID", "Cues(CueID)")
      << ");\n";

    s << "CREATE TABLE Tweaks (\n"
         "  TweakID integer PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE,\n"
         "  LookID integer,\n  GroupID integer NOT NULL,\n  SortOrder integer NOT NULL DEFAULT 0"
      << foreignKey ("LookID", "Looks(LookID)") << foreignKey ("GroupID", "Groups(GroupID)") << ");\n";

    s << defaultEventMappings();
    // The stored version comes from currentVersion, so a new show and judgeSchemaVersion agree.
    // The explicit id makes AUTOINCREMENT continue at 13026 for the next row in Things.
    s << "INSERT INTO Things (ThingID, Name, Identifier, Value) VALUES (13025, 'SchemaVersion', -1, '"
      << ShowSchema::currentVersion << "');\n";
    return s;
}

using ColumnMap = std::map<juce::String, std::set<juce::String>>;

void addColumns (ColumnMap& map, const char* table, const char* columns)
{
    auto& set = map[table];
    // Names are split at every space, so two spaces in a row would add an empty name.
    for (auto& c : juce::StringArray::fromTokens (columns, " ", ""))
        set.insert (c);
}

const ColumnMap& knownColumns()
{
    // Filled at the first call and only read afterwards; C++ runs the initialisation of a local
    // static once even when threads arrive together, so no lock is needed.
    static const ColumnMap map = []
    {
        ColumnMap m;
        addColumns (m, "AttributeValues", "AttrValueID TweakID Channel Value");
        addColumns (m, "AudioEvents", "AudioEventID CuelistID Path Volume FadeInMs FadeOutMs StartTimeMs LengthMs");
        addColumns (m, "CueTimings", "CueTimingID CueID Category FadeInTime HoldTime FadeOutTime");
        addColumns (m, "Cuelists", "CuelistID Name Description RunState IsTemp Number Folder");
        addColumns (m, "Cues", "CueID CuelistID LookID NumberMajor NumberMinor Name Description FadeInTime "
                               "HoldTime FadeOutTime FinishAction FinishActionParam");
        for (auto* category : { "Pos", "Col", "Gobo", "Focus", "Shape", "Beam", "Dim", "Ctrl" })
            for (auto* part : { "In", "Hold", "Out" })
                m["Cues"].insert (juce::String (category) + part);
        addColumns (m, "CuesHavePalettes", "UniqueID CueLookID PaletteLookID GroupID SortOrder");
        addColumns (m, "EffectParameters", "EffectParameterID EffectID ParamOrder ParamName ParamValue");
        addColumns (m, "Effects", "EffectID TweakID PythonFilename Name Description");
        addColumns (m, "EventMappings", "EventMappingID Source Event Action ActionParam");
        addColumns (m, "GroupDevices", "GroupDeviceID GroupID DeviceNumber OrderInGroup");
        addColumns (m, "Groups", "GroupID IsLibraryGroup Name Number Folder");
        addColumns (m, "Looks", "LookID Name Description IsPalette IsTemp Number Folder");
        addColumns (m, "PatchedFixtures",
                    "PatchedFixtureID FixtureModeID CustomName DmxUniverse DmxChannel DeviceNumber PanMode TiltMode");
        addColumns (m, "ShowControls", "ShowControlID LookID CuelistID PositionInGrid IsButton FadeIn FadeOut "
                                       "RadioGroup Name Momentary Override");
        addColumns (m, "SnapshotElements", "SnapshotElementID SnapshotID ShowControlID Value");
        addColumns (m, "Snapshots", "SnapshotID Name PositionInGrid");
        addColumns (m, "Things", "ThingID Name Identifier Value");
        addColumns (m, "Triggers", "TriggerID CueID ShowControlID SnapshotID Source Params");
        addColumns (m, "Tweaks", "TweakID LookID GroupID SortOrder");
        // The fixture library's tables, reached through the attachment.
        addColumns (m, "FdManufacturers", "ManufacturerID Name");
        addColumns (m, "FdFixtures", "FixtureID ManufacturerID Name");
        addColumns (m, "FdFixtureModes", "FixtureModeID FixtureID Name");
        addColumns (m, "FdChannels", "ChannelID FixtureModeID ChannelNumber Name ShortName DefaultValue Snap "
                                     "Category Subcategory Highlight");
        addColumns (m, "FdChannelModes", "ChannelModeID ChannelID");
        addColumns (m, "FdChannelRange", "ChannelRangeID ChannelModeID IsDimmer IsBlackout IsContinuous MinVal "
                                         "MaxVal Label ShortLabel");
        return m;
    }();
    return map;
}
} // namespace

namespace ShowSchema
{
const char* const cuesHavePalettesTable =
    "CREATE TABLE CuesHavePalettes (\n"
    "  UniqueID integer PRIMARY KEY AUTOINCREMENT NOT NULL DEFAULT 0,\n"
    "  CueLookID integer NOT NULL,\n  PaletteLookID integer NOT NULL,\n  GroupID integer,\n"
    "  SortOrder integer NOT NULL DEFAULT -1,\n"
    "  FOREIGN KEY (GroupID) REFERENCES Groups(GroupID) ON DELETE NO ACTION ON UPDATE NO ACTION,\n"
    "  FOREIGN KEY (CueLookID) REFERENCES Looks(LookID) ON DELETE NO ACTION ON UPDATE NO ACTION,\n"
    "  FOREIGN KEY (PaletteLookID) REFERENCES Looks(LookID) ON DELETE NO ACTION ON UPDATE NO ACTION)";

const char* const thingsTable =
    "CREATE TABLE Things (\n"
    "  ThingID integer PRIMARY KEY AUTOINCREMENT NOT NULL,\n"
    "  Name varchar(50) NOT NULL,\n  Identifier integer NOT NULL DEFAULT -1,\n  Value varchar(500))";

// Both keys cascade, so deleting a show control or a snapshot takes its elements along without a
// separate statement.
const char* const snapshotElementsTable =
    "CREATE TABLE SnapshotElements (\n"
    "  SnapshotElementID integer PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE,\n"
    "  SnapshotID integer,\n  ShowControlID integer NOT NULL,\n  Value float(50) NOT NULL DEFAULT 0,\n"
    "  FOREIGN KEY (ShowControlID) REFERENCES ShowControls(ShowControlID) ON DELETE CASCADE ON UPDATE CASCADE,\n"
    "  FOREIGN KEY (SnapshotID) REFERENCES Snapshots(SnapshotID) ON DELETE CASCADE ON UPDATE CASCADE)";

const juce::String& createScript()
{
    static const juce::String script = buildCreateScript();
    return script;
}

bool isKnownTable (const juce::String& table)
{
    return knownColumns().count (table) > 0;
}

// Names must match in case as well: PosIn of Cues is known, posin is not, although SQLite itself
// would accept both. An unknown table gives false before any column is looked at.
bool isKnownColumn (const juce::String& table, const juce::String& column)
{
    auto it = knownColumns().find (table);
    return it != knownColumns().end() && it->second.count (column) > 0;
}
} // namespace ShowSchema
