/*
 * Keeps one audio file playing in step with a layer's cue clock. The layer's callback only stores
 * the time and some flags in atomics; update() consumes them on the message thread, picks the
 * event under the clock, loads its file, seeks, and then starts, pauses or stops the transport.
 * While the layer runs, update() also calls syncAudio(), which looks for an event whenever the
 * transport is not playing.
 */
#include "engine/TimelineTransport.h"

#include "core/ConsoleLog.h"
#include "engine/AudioDevices.h"
#include "engine/DmxEngine.h"
#include "engine/TimelineAudio.h"

#include <algorithm>

namespace
{
// Said once per process: a machine without a sound card plays the timeline silently.
void logSilentOnce (juce::AudioDeviceManager* devices)
{
    static std::atomic<bool> said { false };
    if (devices != nullptr && devices->getCurrentAudioDevice() != nullptr)
        return;
    // exchange returns the previous value, so only the first caller logs, even when two threads
    // arrive together.
    if (! said.exchange (true))
        logToConsole (TRANS ("Timeline audio is silent: no audio output device is open"));
}
} // namespace

TimelineTransport::TimelineTransport()
{
    player.setSource (&transport);
    getAudioDeviceManager()->addAudioCallback (&player);
}

TimelineTransport::~TimelineTransport()
{
    // Teardown runs from the layer inwards: callbacks end first, then the transport lets go of the
    // reader source and the player of the transport, and only then is the reader source freed.
    attachLayer (nullptr);
    transport.setSource (nullptr);
    player.setSource (nullptr);
    // Asks for the manager without creating it, so that destruction does not bring up a new one.
    if (auto* devices = getAudioDeviceManagerWithoutCreating())
        devices->removeAudioCallback (&player);
    readerSource.reset();
}

void TimelineTransport::attachLayer (DmxEngineLayer* newLayer)
{
    // The old layer is unregistered before the flags are cleared; in the other order it could set
    // them again in between.
    if (auto* old = layer.exchange (nullptr))
        old->removeObserver (this);
    changed = false;
    seekPending = false;
    if (newLayer != nullptr)
    {
        // Stored before registering, so that a deletion reported right after registration is not
        // overwritten by this pointer.
        layer = newLayer;
        newLayer->addObserver (this);
    }
}

namespace
{
bool sameAudio (const std::vector<TimelineAudioEvent>& a, const std::vector<TimelineAudioEvent>& b)
{
    // The four-iterator form also returns false for lists of different lengths. The display name
    // is not compared, so a change of it alone does not interrupt playback.
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (auto& x, auto& y) {
        return x.audioEventId == y.audioEventId && x.fullPath == y.fullPath && x.start == y.start
               && x.length == y.length && x.missing == y.missing;
    });
}
} // namespace

void TimelineTransport::setAudioEvents (std::vector<TimelineAudioEvent> events)
{
    // The same files at the same places (a reload after a cue edit): the audio plays on undisturbed.
    if (! audioEvents.empty() && sameAudio (audioEvents, events))
    {
        // Still takes the new list for its display names; current and unreadable stay valid
        // because every index names the same event as before.
        audioEvents = std::move (events);
        return;
    }
    // Must come before the list is replaced, since stopAudio() does nothing when the list is
    // empty.
    if (! audioEvents.empty())
        stopAudio();
    transport.setSource (nullptr);
    readerSource.reset();
    audioEvents = std::move (events);
    unreadable.assign (audioEvents.size(), false);
    current = -1;
    playingState = audioStopped;
}

//==============================================================================
void TimelineTransport::engineLayerChanged (DmxEngineLayer*, int event, int arg, int timeMs)
{
    // The time and the seek flag are stored before changed, so an update() that sees changed also
    // sees them.
    engineTime = (double) timeMs;
    if (arg == 1)
        seekPending = true;
    if (event == layerDeleted)
        layer = nullptr; // the layer goes: only forget it
    else
        changed = true;
}

int TimelineTransport::update()
{
    auto* followed = layer.load();
    if (followed == nullptr)
        return -1;

    const int state = followed->getState();
    int handled = -1;
    // The flag is cleared before the time is read: a report that arrives during this step sets it
    // again and is handled by the next one.
    if (changed.exchange (false))
    {
        const double t = engineTime.load();
        const int found = findAudioEventAt (t);
        if (found != current)
        {
            current = found;
            if (found >= 0)
            {
                loadAudio (found);
                seekAudio (t);
            }
            else
            {
                stopAudio();
            }
        }
        if (seekPending.exchange (false))
            seekAudio (t);

        switch (state)
        {
            case layerIdle: stopAudio(); break;
            case layerRunning:
                if (current >= 0)
                    startAudio();
                break;
            case layerPaused:
            case layerWaitingForTrigger: pauseAudio(); break;
            default: break;
        }
        handled = state;
    }

    if (state == layerRunning)
        syncAudio ((double) (followed->getCueClock() / 1000));
    return handled;
}

//==============================================================================
void TimelineTransport::loadAudio (int eventIndex)
{
    if (audioEvents.empty() || eventIndex < 0 || eventIndex >= (int) audioEvents.size())
        return;

    auto& timeSlice = getTimelineTimeSlice();
    // The transport must release the old source before readerSource destroys it.
    transport.stop();
    transport.setSource (nullptr);
    readerSource.reset();

    const auto& event = audioEvents[(size_t) eventIndex];
    auto reader = openTimelineAudioReader (juce::File (event.fullPath));
    if (reader == nullptr)
    {
        // Tried once per load of the events: the timeline keeps tracking the layer in silence.
        unreadable[(size_t) eventIndex] = true;
        // findAudioEventAt() skips the marked event from now on, so the file is not reopened on
        // every timer step. Setting a different list of events clears the marks.
        logToConsole (TRANS ("Audio file '$1' cannot be read; its audio event stays silent").replace ("$1", event.fullPath));
        return;
    }
    logSilentOnce (getAudioDeviceManagerWithoutCreating());
    // Read before release() empties the pointer; the transport needs the rate to resample the file
    // to the device's rate.
    const double sampleRate = reader->sampleRate;
    // The true hands ownership of the reader to the source, which readerSource owns in turn.
    readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
    transport.setSource (readerSource.get(), readAheadSamples, &timeSlice, sampleRate);
}

void TimelineTransport::startAudio()
{
    // A newly loaded file starts even while the previous one counted as playing.
    if (! transport.isPlaying())
        transport.start();
    playingState = audioPlaying;
}

void TimelineTransport::stopAudio()
{
    if (audioEvents.empty())
        return;
    if (transport.isPlaying())
        transport.stop();
    current = -1;
    playingState = audioStopped;
}

void TimelineTransport::pauseAudio()
{
    if (audioEvents.empty())
        return;
    if (transport.isPlaying())
        transport.stop();
    // Forgetting the event makes the next reported change with an event under the clock load and
    // seek anew, so playback resumes where the clock is and not where the transport stopped.
    current = -1;
    playingState = audioPaused;
}

void TimelineTransport::seekAudio (double cueClockMs)
{
    if (current < 0 || current >= (int) audioEvents.size())
        return;
    // 10000 is normal speed. There, a clock of 5000 ms in an event starting at 2000 ms gives an
    // offset of 3.0 seconds into the file.
    const double speed = DmxEngine::getSpeed() / 10000.0;
    double offset = speed > 0.0 ? (cueClockMs / speed - audioEvents[(size_t) current].start) / 1000.0 : 0.0;
    // The negated test turns a NaN into 0 as well as a negative offset.
    if (! (offset > 0.0))
        offset = 0.0;
    transport.setPosition (offset);
}

// The start is inclusive and the end exclusive: an event at 1000 ms with length 500 matches from
// 1000 up to but not including 1500. Where events overlap, the earlier one in the list wins.
int TimelineTransport::findAudioEventAt (double cueClockMs) const
{
    for (size_t i = 0; i < audioEvents.size(); ++i)
    {
        const auto& event = audioEvents[i];
        if (event.isPlayable() && ! unreadable[i] && event.start <= cueClockMs && cueClockMs < event.end())
            return (int) i;
    }
    return -1;
}

void TimelineTransport::syncAudio (double cueClockMs)
{
    if (audioEvents.empty())
        return;
    if (playingState == audioPlaying)
    {
        if (transport.isPlaying())
            return;
        // Marked as playing while the transport is not: the file ran out or no source could be
        // loaded. The state is reset before searching again.
        stopAudio();
    }
    current = findAudioEventAt (cueClockMs);
    if (current >= 0)
    {
        // Where the cue clock is, not at the file's start.
        loadAudio (current);
        seekAudio (cueClockMs);
        startAudio();
    }
    else
    {
        stopAudio();
    }
}
