/*
 * Writes, copies and deletes rows of AudioEvents, each a sound belonging to a cuelist. The object
 * holds the row's id, which create() sets and the other methods rely on.
 */
#include "database/AudioEventModel.h"

void AudioEventModel::create (int cuelistId, const juce::String& path, float volume, int fadeInMs, int fadeOutMs,
                              int startTimeMs, int lengthMs)
{
    // The id must be set before announce(), which takes no argument. The path is free text inside
    // quotes, so an apostrophe in it has to be escaped.
    setId (database().execInsert (
        "INSERT INTO AudioEvents(CuelistID, Path, Volume, FadeInMs, FadeOutMs, StartTimeMs, LengthMs) VALUES("
        + juce::String (cuelistId) + ", '" + escapedForSql (path) + "', " + formatFixedFloat (volume) + ", "
        + juce::String (fadeInMs) + ", " + juce::String (fadeOutMs) + ", " + juce::String (startTimeMs) + ", "
        + juce::String (lengthMs) + ")"));
    announce();
}

void AudioEventModel::copyFrom (int sourceAudioEventId)
{
    const AudioEventModel source (sourceAudioEventId);
    // CuelistID is not copied: this row must already exist and stays in its own cuelist.
    setStringColumn ("Path", source.getStringColumn ("Path"), 1);
    setFloatColumn ("Volume", source.getFloatColumn ("Volume"), 1);
    for (auto* column : { "FadeInMs", "FadeOutMs", "StartTimeMs", "LengthMs" })
        setIntColumn (column, source.getIntColumn (column), 1);
}

void AudioEventModel::deleteAudioEvent()
{
    database().execQuery ("DELETE FROM AudioEvents WHERE AudioEventID=" + juce::String (getId()));
}
