/*
 * Picks the translation table for the interface and keeps the "language" setting and the stored
 * name lists in step with it. A saved name goes through getSavedLanguageFile, which confines it to
 * the languages folder, and then to installTableFromFile. The switching functions set the table
 * first and call rebuildTranslatedNameTables last, because the name lists hold finished strings
 * and would otherwise stay in the former language.
 */
#include "app/Languages.h"
#include "app/AppSettings.h"
#include "app/Application.h"
#include "core/ConsoleLog.h"
#include "events/EventSource.h"

StringArray eventSourceNames;
StringArray remoteActionNames;

namespace
{
CriticalSection languagesLock;
std::atomic<Languages*> languages { nullptr };
bool creatingLanguages = false;

// The framework takes ownership of the new table and deletes the one it replaces.
void installTableFromFile (const File& file)
{
    // An unreadable file gives an empty table with an empty language name.
    LocalisedStrings::setCurrentMappings (new LocalisedStrings (file.loadFileAsString(), false));
}
} // namespace

// The first load spares later calls the lock. The lock can be entered again by the thread that
// holds it, so creatingLanguages is what stops a nested call from re-entering the static's
// initialisation; such a call gets null.
Languages* Languages::getInstance()
{
    if (auto* l = languages.load())
        return l;
    const ScopedLock sl (languagesLock);
    if (languages.load() == nullptr && ! creatingLanguages)
    {
        creatingLanguages = true;
        static Languages instance;
        languages.store (&instance);
        creatingLanguages = false;
    }
    return languages.load();
}

String getLanguagesFolder()
{
    return File::getSpecialLocation (File::currentExecutableFile).getParentDirectory().getFullPathName()
           + "/Languages/";
}

Array<File> findLanguageFiles()
{
    return File (getLanguagesFolder()).findChildFiles (File::findFiles, true, "*.language", File::FollowSymlinks::no);
}

String getLanguageNameOfFile (const File& file)
{
    return file.getFileNameWithoutExtension();
}

File getSavedLanguageFile (const String& name)
{
    // The setting names a file directly in the languages folder, nothing else.
    if (name.isEmpty() || name.containsAnyOf ("/\\") || name == "." || name == "..")
        return {};
    return File (getLanguagesFolder()).getChildFile (name + ".language");
}

// An empty or refused name leaves the current table in place and is returned unchanged. A
// well-formed name whose file is missing still installs a table, an empty one, so texts appear
// untranslated.
String installSavedLanguage()
{
    auto name = getAppSetting ("language");
    // German shipped as "German.language" before the menu named it in its own language.
    if (name == "German" && ! getSavedLanguageFile (name).existsAsFile())
        name = "Deutsch";
    if (name == "English")
    {
        LocalisedStrings::setCurrentMappings (nullptr); // the program's own texts: no table
    }
    else if (name.isNotEmpty())
    {
        if (const auto file = getSavedLanguageFile (name); file != File())
            installTableFromFile (file);
        else
            logToConsole (TRANS ("Language \"$1\" refused: not a file of the Languages folder").replace ("$1", name));
    }
    return name;
}

void loadSavedLanguage()
{
    Languages::getInstance();
    // The names differ after the German to Deutsch change, which is saved here because
    // installSavedLanguage must leave settings alone.
    if (const auto name = installSavedLanguage(); name != getAppSetting ("language"))
        setAppSetting ("language", name);
    rebuildTranslatedNameTables();
}

void setLanguageFile (const File& file)
{
    Languages::getInstance();
    const auto name = getLanguageNameOfFile (file);
    // The name decides, not the content: a file called English.language is not loaded.
    if (name == "English")
        LocalisedStrings::setCurrentMappings (nullptr);
    else
        installTableFromFile (file);
    setAppSetting ("language", name);
    rebuildTranslatedNameTables();
}

void setEnglishLanguage()
{
    LocalisedStrings::setCurrentMappings (nullptr);
    setAppSetting ("language", "English");
    rebuildTranslatedNameTables();
}

void rebuildTranslatedNameTables()
{
    eventSourceNames.clear();
    for (int source = 0; source < EventSource::count; ++source)
        eventSourceNames.add (EventSource::getName (source));

    remoteActionNames.clear();
    for (int action = 0; action < RemoteAction::count; ++action)
        remoteActionNames.add (RemoteAction::getName (action));

    if (commandManager != nullptr)
        commandManager->commandStatusChanged();

    auto* table = LocalisedStrings::getCurrentMappings();
    logToConsole (TRANS ("Language set to") + " " + (table != nullptr ? table->getLanguageName() : String ("English")));
}
