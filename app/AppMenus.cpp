/*
 * Builds popup submenus whose item ids carry a list index, and unquotes a command line.
 * LumetraApp::menuItemSelected subtracts the range's first id and indexes a freshly read list, so
 * both sides must keep the same order.
 */
#include "app/AppMenus.h"
#include "app/Languages.h"

PopupMenu createRecentShowsMenu (const StringArray& recentShows)
{
    PopupMenu menu;
    for (int i = 0; i < recentShows.size() && i <= lastRecentShowItem - firstRecentShowItem; ++i)
    {
        const auto& path = recentShows[i];
        // A skipped entry leaves a gap in the ids: if entry 1 is gone from disk, entries 0 and 2
        // still get 100 and 102.
        if (path.isNotEmpty() && File::isAbsolutePath (path) && File (path).existsAsFile())
            menu.addItem (firstRecentShowItem + i, path);
    }
    return menu;
}

void addRecentShowsSubmenu (PopupMenu& fileMenu, const StringArray& recentShows)
{
    fileMenu.addSubMenu (TRANS ("Open recent show"), createRecentShowsMenu (recentShows), true, nullptr, false,
                         recentShowsSubmenuItem);
}

PopupMenu createLanguageMenu (const Array<File>& languageFiles, const String& currentLanguage)
{
    PopupMenu menu;
    menu.addItem (englishLanguageItem, "English", true, currentLanguage.isEmpty() || currentLanguage == "English");
    for (int i = 0; i < languageFiles.size() && i <= lastLanguageFileItem - firstLanguageFileItem; ++i)
    {
        const auto name = getLanguageNameOfFile (languageFiles[i]);
        if (name != "master")
            menu.addItem (firstLanguageFileItem + i, name, true, name == currentLanguage);
    }
    return menu;
}

String stripEnclosingQuotes (const String& commandLine)
{
    const auto text = commandLine.trim();
    // A lone quote character would match as both opening and closing, so text shorter than two
    // characters is returned as it is.
    if (text.length() >= 2
        && ((text.startsWithChar ('"') && text.endsWithChar ('"'))
            || (text.startsWithChar ('\'') && text.endsWithChar ('\''))))
        return text.substring (1, text.length() - 1);
    return text;
}
