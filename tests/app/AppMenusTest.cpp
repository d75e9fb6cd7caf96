/*
 * Pins the ids, texts and ticks of the recent-shows and language menus, and the unquoting of a
 * second launch's command line. Ids matter more than positions in the menu: they follow an entry's
 * place in the input list, so an entry left out leaves a gap and the later ones keep their ids.
 * Two of the tests flatten the menu through itemsOf and compare the plain items in menu order.
 */
#include "app/AppMenus.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Holds copies, since the tests read the items after the temporary menu they came from is gone.
struct Item
{
    int id;
    String text;
    bool ticked;
};

std::vector<Item> itemsOf (const PopupMenu& menu)
{
    std::vector<Item> items;
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isTicked });
    return items;
}
} // namespace

TEST (AppMenus, recentShowsListOnlyExistingFilesAtTheirListPosition)
{
    JuceTestEnvironment env;
    auto dir = File::createTempFile ("recent");
    dir.createDirectory();
    auto first = dir.getChildFile ("First.lsf");
    auto third = dir.getChildFile ("Third.lsf");
    first.create();
    third.create();

    // The four entries stand for ids 100 to 103. The missing file at 101 and the empty string at
    // 103 give no item.
    auto items = itemsOf (createRecentShowsMenu ({ first.getFullPathName(), dir.getChildFile ("Gone.lsf").getFullPathName(),
                                                   third.getFullPathName(), "" }));
    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].id, 100);
    EXPECT_EQ (items[0].text, first.getFullPathName());
    EXPECT_EQ (items[1].id, 102); // the third entry keeps its id
    EXPECT_EQ (items[1].text, third.getFullPathName());
    dir.deleteRecursively();
}

TEST (AppMenus, openRecentShowIsEnabledEvenWithoutEntries)
{
    JuceTestEnvironment env;
    // JUCE's addSubMenu disables an entry whose submenu is empty, so the enabled state has to be
    // forced for both lists.
    for (const StringArray& recent : { StringArray(), StringArray ("/no/such/show.lsf") })
    {
        PopupMenu file;
        addRecentShowsSubmenu (file, recent);
        PopupMenu::MenuItemIterator it (file);
        ASSERT_TRUE (it.next());
        EXPECT_EQ (it.getItem().text, "Open recent show");
        EXPECT_TRUE (it.getItem().isEnabled);
        EXPECT_EQ (it.getItem().subMenu->getNumItems(), 0);
    }
}

TEST (AppMenus, languageMenuTicksTheChoiceAndSkipsMaster)
{
    JuceTestEnvironment env;
    // Ids count from 1001 by list index: German 1001, master 1002, French 1003. The built-in
    // English takes 1000.
    const Array<File> files { File ("/p/Languages/German.language"), File ("/p/Languages/master.language"),
                              File ("/p/Languages/sub/French.language") };

    const struct { String setting; int tickedId; } cases[] = { { "", 1000 }, { "English", 1000 }, { "German", 1001 }, { "French", 1003 } };
    for (auto& c : cases)
    {
        auto items = itemsOf (createLanguageMenu (files, c.setting));
        ASSERT_EQ (items.size(), 3u);
        EXPECT_EQ (items[0].text, "English");
        EXPECT_EQ (items[1].id, 1001);
        EXPECT_EQ (items[2].id, 1003); // master's id is skipped
        EXPECT_EQ (items[2].text, "French");
        for (auto& item : items)
            EXPECT_EQ (item.ticked, item.id == c.tickedId) << c.setting << " " << item.id;
    }
}

TEST (AppMenus, secondLaunchCommandLineLosesOnePairOfQuotes)
{
    // Both ends must carry the same quote character, and one layer goes at most: doubled quotes
    // keep their inner pair, a mixed pair stays whole.
    const struct { String in, out; } cases[] = {
        { "\"/shows/My Show.lsf\"", "/shows/My Show.lsf" },
        { "'/shows/a.lsf'", "/shows/a.lsf" },
        { "/shows/a.lsf", "/shows/a.lsf" },
        { "\"\"/shows/a.lsf\"\"", "\"/shows/a.lsf\"" },
        { "\"/shows/a.lsf'", "\"/shows/a.lsf'" },
    };
    for (auto& c : cases)
        EXPECT_EQ (stripEnclosingQuotes (c.in), c.out) << c.in;
}
