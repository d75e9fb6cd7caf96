/*
    The application settings: what belongs to the user's installation rather
    than to a show (last and recent shows, file-chooser folder, language,
    interface colour, two window positions). One XML properties file,
    ~/.config/Lumetra/Lumetra.settings, written 3000 ms after the last change.

    The object is created on first use under the settings lock (any thread);
    keys are read and written on the message thread. The quit sequence takes
    it out with takeAppSettings() and deletes it, which saves it.
*/
#pragma once

#include "app/JuceHeader.h"

class AppSettings
{
public:
    AppSettings();
    ~AppSettings();

    // Saves the object's own lists into the file and opens the file anew.
    void saveAndReload();

    PropertiesFile& getProperties() { return *properties; }

    RecentlyOpenedFilesList recentFiles;
    Array<Colour> swatchColours;

    static constexpr int maxRecentShows = 10;

private:
    std::unique_ptr<PropertiesFile> properties;

    JUCE_DECLARE_NON_COPYABLE (AppSettings)
};

// The settings object, created on first use (settings lock, creating flag).
AppSettings* getAppSettings();

// Quit sequence: takes the object out of its global pointer under the settings
// lock; the caller deletes it (which saves it). Null when none exists.
std::unique_ptr<AppSettings> takeAppSettings();

// The application-data folder, ~/.config/Lumetra (the crash reports go there too).
File getAppDataFolder();

// Shorthands for the settings keys (message thread).
String getAppSetting (const String& key, const String& defaultValue = {});
void setAppSetting (const String& key, const String& value);

// The recent-shows rule: the opened path first, once (same case), at most ten.
StringArray addToRecentShows (const StringArray& recentShows, const String& openedPath);

// Applies the rule to the "recentShows" key.
void recordRecentShow (const File& show);
