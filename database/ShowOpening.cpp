/*
 * Opens a show file through one loop that ends either in an open database that accepts writes or
 * in a closed one. Each pass opens the file, attaches the fixture library, reads the stored
 * SchemaVersion and acts on its verdict. An old show is upgraded after the user agrees, closed and
 * sent through the loop again, so its new version is judged like that of any other file.
 */
#include "database/ShowOpening.h"

#include "core/ConsoleLog.h"
#include "core/DialogService.h"
#include "database/HalvixDatabase.h"
#include "database/ShowSchema.h"
#include "database/ThingModel.h"

namespace
{
// Closes the show before the box, so nothing reaches the refused file while it is up; false for the caller to return.
bool closeAndRefuse (const juce::String& title, const juce::String& text)
{
    HalvixDatabase::getInstance()->close();
    getDialogService().showMessage (DialogService::Icon::none, title, text);
    return false;
}

juce::String problemText (const juce::String& path)
{
    return TRANS ("There is a problem with this show file. Please contact ") + lumetraSupportAddress
           + TRANS (" for assistance.") + "\n\n" + path;
}

bool askToUpgrade (const juce::String& path)
{
    return getDialogService().askOkCancel (
        DialogService::Icon::none, TRANS ("Upgrade show"),
        TRANS ("This show was created with an old version of Lumetra.\nDo you want to upgrade it to work with this version?\n\nNote: You should backup the show file before upgrading.\nOnce upgraded, the show will not load into older versions of Lumetra.")
            + "\n\n" + path,
        TRANS ("Upgrade Show"), TRANS ("Cancel"));
}
} // namespace

// The test for -1 must come first, since -1 is also below 6 and would otherwise count as tooOld.
// With currentVersion at 11, 12 gives tooNew, 8 gives upgradable and 5 gives tooOld; the lower
// limit is a fixed number that does not move with currentVersion.
ShowVersionVerdict judgeSchemaVersion (int version)
{
    if (version == -1)
        return ShowVersionVerdict::missing;
    if (version > ShowSchema::currentVersion)
        return ShowVersionVerdict::tooNew;
    if (version == ShowSchema::currentVersion)
        return ShowVersionVerdict::current;
    if (version >= 6)
        return ShowVersionVerdict::upgradable;
    return ShowVersionVerdict::tooOld;
}

bool openShowDatabase (const juce::String& path)
{
    auto* db = HalvixDatabase::getInstance();
    const juce::File file (path);
    // Outlives a pass of the loop, so the second pass knows that an upgrade has already run.
    bool upgraded = false;

    for (;;)
    {
        // Opening a missing file would create an empty one.
        if (! file.existsAsFile() || ! db->open (path))
        {
            const auto problem = file.existsAsFile() ? db->getLastOpenProblem() : juce::translate ("file not found");
            // The problem goes in before the path, so a path that happens to contain $2 is left as
            // it is.
            if (problem.isNotEmpty())
                logToConsole (juce::translate ("Cannot open '$1': $2").replace ("$2", problem).replace ("$1", path));
            return closeAndRefuse (TRANS ("Error"), juce::translate ("$1 is not a valid Lumetra show file.").replace ("$1", file.getFileName()));
        }

        db->attachFixtureLibrary();

        const int version = ThingModel::getIntValue ("SchemaVersion", -1);
        const auto verdict = judgeSchemaVersion (version);
        switch (verdict)
        {
            case ShowVersionVerdict::current:
                // Writes are let through only here, once the version has proved current.
                db->acceptWrites();
                return true;

            case ShowVersionVerdict::missing:
                return closeAndRefuse (TRANS ("Invalid show file"), problemText (path));

            case ShowVersionVerdict::tooNew:
                return closeAndRefuse (TRANS ("Incompatible show file"),
                                       TRANS ("This show was created with an newer version of Lumetra. Before you can open it, you must download and run the latest Lumetra installer.")
                                           + "\n\n" + path);

            case ShowVersionVerdict::upgradable:
            case ShowVersionVerdict::tooOld:
                // An upgrade that left an old version behind is never run twice.
                if (upgraded)
                    return closeAndRefuse (TRANS ("Invalid show file"), problemText (path));
                if (! askToUpgrade (path))
                {
                    db->close();
                    return false;
                }
                if (verdict == ShowVersionVerdict::tooOld)
                    return closeAndRefuse (TRANS ("Cannot upgrade beta show"),
                                           TRANS ("This show was created with a beta version of Lumetra, and cannot be upgraded."));
                // A failed upgrade has said so in its own box and left the file as it was.
                if (! db->upgrade (path, version))
                {
                    db->close();
                    return false;
                }
                db->close(); // opened again from the start, as a closed show
                upgraded = true;
                // Leaves only the switch, so the loop starts over: a show at version 8 is
                // upgraded, closed and reopened, then accepted if it now reads 11 or refused if it
                // is still older.
                break;
        }
    }
}

bool createShowDatabase (const juce::String& path)
{
    auto* db = HalvixDatabase::getInstance();
    // The create script stores SchemaVersion 11, so a file made from it is judged current on the
    // first pass.
    if (! db->create (path))
        return false;
    return openShowDatabase (path);
}
