#include "app/Languages.h"
#include "app/AppSettings.h"
#include "app/Application.h"
#include "app/ConsoleLog.h"

StringArray eventSourceNames;
StringArray remoteActionNames;

namespace
{
CriticalSection languagesLock;
std::atomic<Languages*> languages { nullptr };
bool creatingLanguages = false;

void installTableFromFile (const File& file)
{
    // An unreadable file gives an empty table with an empty language name.
    LocalisedStrings::setCurrentMappings (new LocalisedStrings (file.loadFileAsString(), false));
}
} // namespace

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

void loadSavedLanguage()
{
    Languages::getInstance();
    const auto name = getAppSetting ("language");
    if (name.isNotEmpty())
        installTableFromFile (File (getLanguagesFolder() + name + ".language"));
    rebuildTranslatedNameTables();
}

void setLanguageFile (const File& file)
{
    Languages::getInstance();
    const auto name = getLanguageNameOfFile (file);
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
    static const char* const sources[] = {
        "Source undefined", "Keyboard", "MIDI", "Audio", "Delay", "Clock", "Pendra",
        "Program Pendra", "Playback Pendra", "Shortcut Pendra"
    };
    static const char* const actions[] = {
        "Action undefined", "Type on command line", "Switch focus to main window (cmd line)",
        "Show/hide library window", "Show/hide device browser", "Show/hide programmer window",
        "Show/hide cuelist window", "Show/hide patch window", "Show/hide DMX output window",
        "Show/hide show control", "Show Control: Submaster Run/Pause", "Show Control: Submaster Next",
        "Show Control: Submaster Previous", "Show Control: SET GRAND MASTER", "Show Control: SET SPEED",
        "Show Control: TAP TEMPO", "Show Control: RESYNC FX", "Show Control: SET TEMPO (60-187 BPM)",
        "Show Control: RESET OUTPUT", "DMX Output: DIRECT CONTROL", "DMX Output: CANCEL DIRECT CONTROL"
    };

    eventSourceNames.clear();
    for (auto* s : sources)
        eventSourceNames.add (TRANS (s));

    remoteActionNames.clear();
    for (auto* a : actions)
        remoteActionNames.add (TRANS (a));

    if (commandManager != nullptr)
        commandManager->commandStatusChanged();

    auto* table = LocalisedStrings::getCurrentMappings();
    logToConsole (TRANS ("Language set to") + " " + (table != nullptr ? table->getLanguageName() : String ("English")));
}
