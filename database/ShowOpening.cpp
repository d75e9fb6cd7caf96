#include "database/ShowOpening.h"

#include "core/ConsoleLog.h"
#include "core/DialogService.h"
#include "database/HalvixDatabase.h"
#include "database/ShowSchema.h"
#include "database/ThingModel.h"

namespace
{
// Closes the show, then explains the refusal in one box; false for the caller to return.
bool closeAndRefuse (const juce::String& title, const juce::String& text)
{
    HalvixDatabase::getInstance()->close();
    getDialogService().showMessage (DialogService::Icon::warning, title, text);
    return false;
}
} // namespace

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
    bool upgraded = false;

    for (;;)
    {
        // Opening a missing file would create an empty one.
        if (! file.existsAsFile() || ! db->open (path))
        {
            const auto problem = file.existsAsFile() ? db->getLastOpenProblem() : juce::String ("file not found");
            if (problem.isNotEmpty())
                logToConsole ("Cannot open '" + path + "': " + problem);
            return closeAndRefuse ("Open show", path + " is not a valid Lumetra show file.");
        }

        db->attachFixtureLibrary();

        const int version = ThingModel::getIntValue ("SchemaVersion", -1);
        switch (judgeSchemaVersion (version))
        {
            case ShowVersionVerdict::current:
                db->acceptWrites();
                return true;

            case ShowVersionVerdict::missing:
                return closeAndRefuse ("Invalid show file", path + " holds no schema version.");

            case ShowVersionVerdict::tooNew:
                return closeAndRefuse ("Incompatible show file", path + " was made by a newer release of Lumetra "
                                                                 "(schema version " + juce::String (version) + ").");

            case ShowVersionVerdict::tooOld:
                return closeAndRefuse ("Cannot upgrade beta show",
                                       path + " was made by a beta release (schema version " + juce::String (version)
                                           + ") and cannot be upgraded.");

            case ShowVersionVerdict::upgradable:
                // An upgrade that left an old version behind is never run twice.
                if (upgraded)
                    return closeAndRefuse ("Invalid show file", path + " still has schema version "
                                                                    + juce::String (version) + " after its upgrade.");
                if (! getDialogService().askOkCancel (DialogService::Icon::question, "Upgrade show",
                                                      path + " was made by an earlier release of Lumetra (schema "
                                                             "version " + juce::String (version)
                                                          + "). Upgrade it? A copy of the original is kept beside it.",
                                                      "Upgrade", "Cancel")
                    || ! db->upgrade (path, version))
                {
                    db->close();
                    return false;
                }
                upgraded = true;
                break; // opened again from the start
        }
    }
}

bool createShowDatabase (const juce::String& path)
{
    auto* db = HalvixDatabase::getInstance();
    if (! db->create (path))
        return false;
    return openShowDatabase (path);
}
