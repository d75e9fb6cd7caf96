#include "app/Application.h"
#include "app/AppSettings.h"
#include "core/ConsoleLog.h"
#include "app/Languages.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
struct LanguageFixture : ::testing::Test
{
    JuceTestEnvironment env;
    ~LanguageFixture() override
    {
        LocalisedStrings::setCurrentMappings (nullptr);
        takeAppSettings().reset();
    }

    static String takeLog()
    {
        String text;
        takeStartupText (text);
        return text;
    }
};
} // namespace

TEST_F (LanguageFixture, englishMeansNoTableAndEnglishNames)
{
    takeLog();
    loadSavedLanguage();
    EXPECT_EQ (LocalisedStrings::getCurrentMappings(), nullptr);
    ASSERT_EQ (eventSourceNames.size(), 10);
    ASSERT_EQ (remoteActionNames.size(), 21);
    EXPECT_EQ (eventSourceNames[6], "Pendra");
    EXPECT_EQ (remoteActionNames[17], "Show Control: SET TEMPO (60-187 BPM)");
    EXPECT_EQ (remoteActionNames[20], "DMX Output: CANCEL DIRECT CONTROL");
    EXPECT_EQ (takeLog(), "Language set to English\n");
}

TEST_F (LanguageFixture, savedGermanIsLoadedAndTranslatesEveryName)
{
    setAppSetting ("language", "German");
    takeLog();
    loadSavedLanguage();
    ASSERT_NE (LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (takeLog(), "Sprache eingestellt auf Deutsch\n");
    EXPECT_EQ (eventSourceNames[1], "Tastatur");
    EXPECT_EQ (remoteActionNames[3], "Bibliothek zeigen/verbergen");

    // Every name of both tables has a German text (the protocol names may stay as they are).
    const StringArray sameInGerman { "MIDI", "Audio", "Pendra", "Show Control: TAP TEMPO" };
    for (auto* names : { &eventSourceNames, &remoteActionNames })
        for (auto& n : *names)
            if (! sameInGerman.contains (n))
            {
                EXPECT_TRUE (LocalisedStrings::getCurrentMappings()->getMappings().getAllValues().contains (n)) << n;
            }

    // Every command of the application has a German name and description.
    LumetraApp app;
    Array<CommandID> ids;
    app.getAllCommands (ids);
    ASSERT_EQ (ids.size(), 11);
    for (auto id : ids)
    {
        ApplicationCommandInfo info (id);
        app.getCommandInfo (id, info);
        EXPECT_TRUE (LocalisedStrings::getCurrentMappings()->getMappings().getAllValues().contains (info.shortName)) << id;
        EXPECT_TRUE (LocalisedStrings::getCurrentMappings()->getMappings().getAllValues().contains (info.description)) << id;
        EXPECT_EQ (info.categoryName, "General");
    }
}

TEST_F (LanguageFixture, switchingFromTheMenuStoresTheChoice)
{
    const File german (getLanguagesFolder() + "German.language");
    ASSERT_TRUE (findLanguageFiles().contains (german));

    setLanguageFile (german);
    EXPECT_EQ (getAppSetting ("language"), "German");
    EXPECT_EQ (TRANS ("Ready!"), "Bereit!");

    setEnglishLanguage();
    EXPECT_EQ (getAppSetting ("language"), "English");
    EXPECT_EQ (TRANS ("Ready!"), "Ready!");
    EXPECT_EQ (eventSourceNames[1], "Keyboard");
}

TEST_F (LanguageFixture, missingFileInstallsAnEmptyTable)
{
    setAppSetting ("language", "Klingon");
    takeLog();
    loadSavedLanguage();
    ASSERT_NE (LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (TRANS ("Ready!"), "Ready!");
    EXPECT_EQ (takeLog(), "Language set to \n");
}

TEST_F (LanguageFixture, aFileNamedEnglishMeansNoTable)
{
    auto folder = File::createTempFile ("langs");
    folder.createDirectory();
    auto english = folder.getChildFile ("English.language");
    english.replaceWithText ("language: Pirate\n\"Ready!\" = \"Arr!\"\n");
    setLanguageFile (english);
    EXPECT_EQ (LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (getAppSetting ("language"), "English");
    folder.deleteRecursively();
}

TEST_F (LanguageFixture, englishSavedByTheMenuIsNamedAtTheNextStart)
{
    setAppSetting ("language", "English");
    takeLog();
    loadSavedLanguage();
    EXPECT_EQ (LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (takeLog(), "Language set to English\n");
}
