/*
    The application's submenus that are rebuilt each time their menu
    opens: "Open recent show" and "Language". Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

enum AppMenuIds
{
    recentShowsSubmenuItem = 99, // the submenu's own id: selecting it does nothing
    firstRecentShowItem = 100,
    lastRecentShowItem = 199,
    englishLanguageItem = 1000,
    firstLanguageFileItem = 1001,
    lastLanguageFileItem = 1199
};

// Entry i of recentShows becomes id 100 + i; empty entries and missing files are left out.
PopupMenu createRecentShowsMenu (const StringArray& recentShows);
// Adds "Open recent show", always enabled even with no entry (the framework
// greys out an empty submenu that has no id of its own).
void addRecentShowsSubmenu (PopupMenu& fileMenu, const StringArray& recentShows);

// "English" (1000), then file i as id 1001 + i, ticked when it is the current language;
// a file named master is not listed.
PopupMenu createLanguageMenu (const Array<File>& languageFiles, const String& currentLanguage);

// A second launch's command line with one pair of enclosing double or single quotes removed.
String stripEnclosingQuotes (const String& commandLine);
