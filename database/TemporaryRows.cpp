#include "database/TemporaryRows.h"

#include "database/HalvixDatabase.h"

// Dependents go first: foreign keys are enforced on an opened show.
void deleteTemporaryLooksAndCuelists()
{
    static const char* const statements[] = {
        "DELETE FROM Triggers WHERE CueID IN (SELECT CueID FROM Cues WHERE CuelistID IN "
        "(SELECT CuelistID FROM Cuelists WHERE IsTemp=1))",
        "DELETE FROM Cues WHERE CuelistID IN (SELECT CuelistID FROM Cuelists WHERE IsTemp=1)",
        "DELETE FROM Cuelists WHERE IsTemp=1",
        "DELETE FROM AttributeValues WHERE TweakID IN (SELECT TweakID FROM Tweaks WHERE LookID IN "
        "(SELECT LookID FROM Looks WHERE IsTemp=1))",
        "DELETE FROM Effects WHERE TweakID IN (SELECT TweakID FROM Tweaks WHERE LookID IN "
        "(SELECT LookID FROM Looks WHERE IsTemp=1))",
        "CREATE TEMP TABLE IF NOT EXISTS TempLookGroups (GroupID integer)",
        "DELETE FROM TempLookGroups",
        "INSERT INTO TempLookGroups SELECT Tweaks.GroupID FROM Tweaks JOIN Groups ON Tweaks.GroupID=Groups.GroupID "
        "WHERE Groups.IsLibraryGroup=0 AND Tweaks.LookID IN (SELECT LookID FROM Looks WHERE IsTemp=1)",
        "DELETE FROM Tweaks WHERE LookID IN (SELECT LookID FROM Looks WHERE IsTemp=1)",
        "DELETE FROM GroupDevices WHERE GroupID IN (SELECT GroupID FROM TempLookGroups)",
        "DELETE FROM Groups WHERE GroupID IN (SELECT GroupID FROM TempLookGroups) "
        "AND GroupID NOT IN (SELECT GroupID FROM Tweaks) "
        "AND GroupID NOT IN (SELECT GroupID FROM CuesHavePalettes WHERE GroupID IS NOT NULL)",
        "DROP TABLE TempLookGroups",
        "DELETE FROM CuesHavePalettes WHERE CueLookID IN (SELECT LookID FROM Looks WHERE IsTemp=1) "
        "OR PaletteLookID IN (SELECT LookID FROM Looks WHERE IsTemp=1)",
        "DELETE FROM Looks WHERE IsTemp=1 AND LookID NOT IN (SELECT LookID FROM Cues) "
        "AND LookID NOT IN (SELECT LookID FROM ShowControls WHERE LookID IS NOT NULL)",
    };

    auto* db = HalvixDatabase::getInstance();
    // Nothing to do in most shows; the check keeps the file untouched then.
    auto q = db->execQuery ("SELECT (SELECT count(*) FROM Looks WHERE IsTemp=1) + "
                            "(SELECT count(*) FROM Cuelists WHERE IsTemp=1)");
    const bool anyTemporary = ! q.eof() && q.getIntField (0) > 0;
    q.finalize();
    if (! anyTemporary)
        return;

    for (auto* sql : statements)
        db->execQuery (sql);
}
