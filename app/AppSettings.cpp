/*
 * Keeps one settings object behind a global pointer and mirrors its lists to an XML properties
 * file. The key shorthands go through getAppSettings, which creates the object on demand;
 * takeAppSettings empties the pointer and hands ownership to the caller. A settings call after
 * that creates a new object, so the take belongs after the last use.
 */
#include "app/AppSettings.h"
#include "app/Application.h"

namespace
{
// Created by a static initialiser, before the application starts.
CriticalSection settingsLock;
std::atomic<AppSettings*> settings { nullptr };
bool creatingSettings = false;

PropertiesFile::Options settingsOptions()
{
    PropertiesFile::Options o;
    o.applicationName = "Lumetra";
    o.folderName = "Lumetra";
    o.filenameSuffix = "settings";
    o.storageFormat = PropertiesFile::storeAsXML;
    o.millisecondsBeforeSaving = 3000;
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.processLock = nullptr;
    return o;
}
} // namespace

File getAppDataFolder()
{
    return File::getSpecialLocation (File::userApplicationDataDirectory).getChildFile ("Lumetra");
}

AppSettings::AppSettings()
{
    recentFiles.setMaxNumberOfItems (10);
    saveAndReload();
}

AppSettings::~AppSettings()
{
    saveAndReload();
    properties = nullptr;
    AppSettings* self = this;
    // Clears the pointer only if it still holds this object; after takeAppSettings it is already
    // null and stays so.
    settings.compare_exchange_strong (self, nullptr);
}

// The constructor calls this with no file open, so only the loading half runs then.
void AppSettings::saveAndReload()
{
    if (properties != nullptr)
    {
        properties->setValue ("recentFiles", recentFiles.toString());

        // Removed first, so that old mappings do not survive when there is no command manager or
        // no XML.
        properties->removeValue ("keyMappings");
        if (commandManager != nullptr)
            if (auto mappings = commandManager->getKeyMappings()->createXml (true))
                properties->setValue ("keyMappings", mappings.get());

        for (int i = 0; i < swatchColours.size(); ++i)
            properties->setValue ("swatchColour" + String (i), String::toHexString ((int) swatchColours[i].getARGB()));

        // This must come before the reopening below, which reads back what is written here.
        properties = nullptr; // writes the file when anything changed
    }

    const auto file = getAppDataFolder().getChildFile ("Lumetra.settings");
    file.getParentDirectory().createDirectory();
    properties = std::make_unique<PropertiesFile> (file, settingsOptions());

    recentFiles.clear();
    auto lines = StringArray::fromLines (properties->getValue ("recentFiles"));
    // Runs backwards so that a removal does not shift the lines still to be checked.
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].isEmpty() || ! File::isAbsolutePath (lines[i]) || ! File (lines[i]).existsAsFile())
            lines.remove (i);
    // addFile puts each file at the front, so adding from last to first keeps the order: C, B, A
    // gives A, B, C.
    for (int i = lines.size(); --i >= 0;)
        recentFiles.addFile (File (lines[i]));

    swatchColours.clear();
    for (int i = 0; i < 24; ++i)
        // A missing swatch reads as opaque white.
        swatchColours.add (Colour ((uint32) properties->getValue ("swatchColour" + String (i), "ffffffff").getHexValue32()));
}

AppSettings* getAppSettings()
{
    if (auto* s = settings.load())
        return s;

    const ScopedLock sl (settingsLock);
    // The lock is re-entrant: a call from inside the constructor on the same thread gets here
    // again, and the flag makes it return null instead of recursing. Callers therefore check for
    // null.
    if (settings.load() == nullptr && ! creatingSettings)
    {
        creatingSettings = true;
        settings.store (new AppSettings());
        creatingSettings = false;
    }
    return settings.load();
}

std::unique_ptr<AppSettings> takeAppSettings()
{
    const ScopedLock sl (settingsLock);
    return std::unique_ptr<AppSettings> (settings.exchange (nullptr));
}

String getAppSetting (const String& key, const String& defaultValue)
{
    if (auto* s = getAppSettings())
        return s->getProperties().getValue (key, defaultValue);
    return defaultValue;
}

void setAppSetting (const String& key, const String& value)
{
    if (auto* s = getAppSettings())
        s->getProperties().setValue (key, value);
}

StringArray addToRecentShows (const StringArray& recentShows, const String& openedPath)
{
    StringArray list (recentShows);
    // Reopening B in A, B, C gives B, A, C; paths that differ only in case stay separate.
    list.removeString (openedPath, false);
    list.insert (0, openedPath);
    while (list.size() > AppSettings::maxRecentShows)
        list.remove (list.size() - 1);
    return list;
}

void recordRecentShow (const File& show)
{
    const auto list = addToRecentShows (StringArray::fromLines (getAppSetting ("recentShows")), show.getFullPathName());
    setAppSetting ("recentShows", list.joinIntoString ("\n"));
}
