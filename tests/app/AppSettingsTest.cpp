/*
 * Checks that settings reach the disk and come back, and the rule that orders the recent shows.
 * The settings are one shared object, created on first use; takeAppSettings hands over its
 * ownership, so resetting the result deletes it and saves. The tests use that as a restart, and
 * those that touch the settings end with it so that no object is left for the next test.
 */
#include "app/AppSettings.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
File settingsFile()
{
    return File::getSpecialLocation (File::userHomeDirectory).getChildFile (".config/Lumetra/Lumetra.settings");
}
} // namespace

TEST (AppSettings, keysSurviveQuitAndRestartInTheUsersConfigFolder)
{
    JuceTestEnvironment env;
    // createTempFile only picks a name; the file has to be created, or loading would drop it like
    // the missing one.
    auto existing = File::createTempFile (".lsf");
    ASSERT_TRUE (existing.create());

    auto* settings = getAppSettings();
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (getAppSettings(), settings); // one object
    setAppSetting ("lastShow", "/shows/Gala.lsf");
    setAppSetting ("language", "German");
    settings->recentFiles.addFile (existing);
    settings->recentFiles.addFile (File ("/no/such/show.lsf"));
    settings->swatchColours.set (3, Colour (0xff102030));

    // Quitting well within the 3000 ms still writes, because deleting saves.
    takeAppSettings().reset();
    EXPECT_TRUE (settingsFile().existsAsFile());

    // This first access after the reset builds a new object, so the values come from the file and
    // not from memory.
    EXPECT_EQ (getAppSetting ("lastShow"), "/shows/Gala.lsf");
    EXPECT_EQ (getAppSetting ("language"), "German");
    EXPECT_EQ (getAppSetting ("fileChooserDir", "none"), "none");
    auto* again = getAppSettings();
    // A recent file that no longer exists is dropped when the settings load.
    ASSERT_EQ (again->recentFiles.getNumFiles(), 1);
    EXPECT_EQ (again->recentFiles.getFile (0), existing);
    ASSERT_EQ (again->swatchColours.size(), 24);
    EXPECT_EQ (again->swatchColours[3], Colour (0xff102030));
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("swatchColour3"));

    takeAppSettings().reset();
    existing.deleteFile();
}

TEST (AppSettings, malformedFileGivesEmptySettings)
{
    JuceTestEnvironment env;
    settingsFile().getParentDirectory().createDirectory();
    // The text breaks off inside an attribute, so the XML does not parse and the default is
    // returned although the key's name is there. It must be written before the first access, which
    // loads the file.
    settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"lastShow\" val=");
    EXPECT_EQ (getAppSetting ("lastShow", "default"), "default");
    takeAppSettings().reset();
}

TEST (AppSettings, recentShowsRule)
{
    StringArray eleven;
    // The newest goes first and the list stops at ten, so the eleventh show pushes out show1 and
    // show2 ends up last, at index 9.
    for (int i = 1; i <= 11; ++i)
        eleven = addToRecentShows (eleven, "/shows/show" + String (i) + ".lsf");
    ASSERT_EQ (eleven.size(), 10);
    EXPECT_EQ (eleven[0], "/shows/show11.lsf");
    EXPECT_EQ (eleven[9], "/shows/show2.lsf");

    // Reopening a listed show moves it to the front and keeps the others in order: a, b, c with b
    // opened gives b, a, c.
    const struct { StringArray before; String opened; StringArray after; } cases[] = {
        { {}, "/a.lsf", { "/a.lsf" } },
        { { "/a.lsf", "/b.lsf", "/c.lsf" }, "/b.lsf", { "/b.lsf", "/a.lsf", "/c.lsf" } },
        { { "/a.lsf" }, "/a.lsf", { "/a.lsf" } },
        // Paths differing only in case are two entries.
        { { "/a.lsf" }, "/A.lsf", { "/A.lsf", "/a.lsf" } },
    };
    for (auto& c : cases)
        EXPECT_EQ (addToRecentShows (c.before, c.opened), c.after) << c.opened;
}

TEST (AppSettings, recordRecentShowKeepsTheSettingInShape)
{
    JuceTestEnvironment env;
    recordRecentShow (File ("/shows/one.lsf"));
    recordRecentShow (File ("/shows/two.lsf"));
    recordRecentShow (File ("/shows/one.lsf"));
    // The paths are stored as one string, newest first, with a newline between them; reopening
    // one.lsf leaves no second entry.
    EXPECT_EQ (getAppSetting ("recentShows"), "/shows/one.lsf\n/shows/two.lsf");
    takeAppSettings().reset();
}
