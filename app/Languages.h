/*
    The interface language: chooses the framework's current translation table
    from the ".language" files of the program's "Languages" folder, and keeps
    the two tables of translated names the trigger and remote-control windows
    show. English is the language of the program's own texts, so English means
    no table at all. Switching runs on the message thread; look-ups through
    translate() are locked by the framework and may run on any thread.
*/
#pragma once

#include "app/JuceHeader.h"

// Display names of the event sources (10) and remote actions (21), by number.
extern StringArray eventSourceNames;
extern StringArray remoteActionNames;

// Marks that the language module is in use; created on first use under the languages lock.
class Languages
{
public:
    static Languages* getInstance();
};

// The program's folder followed by "/Languages/".
String getLanguagesFolder();

// Every "*.language" file in the languages folder and its subfolders.
Array<File> findLanguageFiles();

// The file a saved language name stands for, directly in the languages folder;
// File() for a name that would reach outside it.
File getSavedLanguageFile (const String& name);

// Start-up: the language named by the "language" setting.
void loadSavedLanguage();

// Only the translation table of the saved language, changing no setting: for a second
// launch, which speaks before it ends but must leave the running program's settings alone.
// Returns the name the language goes by now.
String installSavedLanguage();

// Makes a language file current and remembers it in the "language" setting.
void setLanguageFile (const File& file);

// English: no table; remembered as "English".
void setEnglishLanguage();

// Refills the name tables, refreshes the commands and logs the language.
void rebuildTranslatedNameTables();

// The name a language file goes by: its file name without extension.
String getLanguageNameOfFile (const File& file);
