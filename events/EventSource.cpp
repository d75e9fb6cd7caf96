/*
 * Looks up the English labels of event sources and remote actions in two tables indexed by their
 * stored numbers. The range check sits in englishName, and getName builds on it before
 * translating.
 */
#include "events/EventSource.h"

namespace
{
// The position is the number, so a label must stand where its enum value points. The array is
// sized by count: a label left out at the end would compile and leave a null pointer.
const char* const sourceNames[EventSource::count] = {
    "Source undefined", "Keyboard", "MIDI", "Audio", "Delay", "Clock",
    "Pendra", "Program Pendra", "Playback Pendra", "Shortcut Pendra"
};

const char* const actionNames[RemoteAction::count] = {
    "Action undefined",
    "Type on command line",
    "Switch focus to main window (cmd line)",
    "Show/hide library window",
    "Show/hide device browser",
    "Show/hide programmer window",
    "Show/hide cuelist window",
    "Show/hide patch window",
    "Show/hide DMX output window",
    "Show/hide show control",
    "Show Control: Submaster Run/Pause",
    "Show Control: Submaster Next",
    "Show Control: Submaster Previous",
    "Show Control: SET GRAND MASTER",
    "Show Control: SET SPEED",
    "Show Control: TAP TEMPO",
    "Show Control: RESYNC FX",
    "Show Control: SET TEMPO (60-187 BPM)",
    "Show Control: RESET OUTPUT",
    "DMX Output: DIRECT CONTROL",
    "DMX Output: CANCEL DIRECT CONTROL"
};
} // namespace

const char* EventSource::englishName (int source)
{
    return source >= 0 && source < count ? sourceNames[source] : "";
}

juce::String EventSource::getName (int source)
{
    const juce::String english (englishName (source));
    // Only a known label reaches the translation; the empty text of an unknown number is returned
    // as it is.
    return english.isEmpty() ? english : juce::translate (english);
}

const char* RemoteAction::englishName (int action)
{
    return action >= 0 && action < count ? actionNames[action] : "";
}

juce::String RemoteAction::getName (int action)
{
    const juce::String english (englishName (action));
    return english.isEmpty() ? english : juce::translate (english);
}
