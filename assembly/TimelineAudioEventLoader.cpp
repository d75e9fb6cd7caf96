/*
 * Builds an event from a stored row whatever the state of its file: a path outside the media
 * folder or a file not on disk sets a flag and puts "!!" before the display name, and neither
 * stops the load.
 */
#include "assembly/TimelineAudioEventLoader.h"

#include "core/ConsoleLog.h"
#include "core/OutsideText.h"
#include "database/AudioEventModel.h"
#include "engine/MediaFolder.h"

namespace
{
// The text after the last separator, up to its last dot.
juce::String displayNameOf (const juce::String& path)
{
    // For "music/intro.v2.wav" this leaves "intro.v2.wav", shown as "intro.v2".
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    return name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
}
} // namespace

TimelineAudioEvent loadTimelineAudioEvent (int audioEventId, const juce::File& mediaFolder)
{
    const AudioEventModel row (audioEventId);
    TimelineAudioEvent event;
    event.audioEventId = audioEventId;
    event.start = row.getIntColumn ("StartTimeMs");
    event.length = row.getIntColumn ("LengthMs");
    const auto storedPath = row.getStringColumn ("Path");

    juce::File file;
    if (! MediaFolder::resolve (mediaFolder, storedPath, file))
    {
        logToConsole (juce::translate ("Audio event $1: the path '$2' leaves the show's media folder; the event is not played")
                          .replace ("$1", juce::String (audioEventId)).replace ("$2", shownOutsideText (storedPath)));
        event.outsideMediaFolder = true;
        // displayNameOf splits at "/" only, so backslashes in the stored path are turned first:
        // "..\x\hit.wav" shows as "!!hit". fullPath is left unset on this way out.
        event.displayName = "!!" + displayNameOf (storedPath.replaceCharacter ('\\', '/'));
        return event;
    }

    event.fullPath = file.getFullPathName();
    event.displayName = displayNameOf (event.fullPath);
    if (! file.existsAsFile())
    {
        event.missing = true;
        event.displayName = "!!" + event.displayName;
    }
    return event;
}
