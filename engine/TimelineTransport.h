/*
    The audio side of a timeline: its audio events and the transport that
    plays the one under the attached layer's cue clock, in step with the
    layer (start, pause, seek, stop, speed master). It plays through the
    program's audio device manager; without an audio device it still follows
    the layer and stays silent (one log line says why).

    Threads: engineLayerChanged runs on whichever thread changes the layer
    (often the engine thread) and only publishes atomics; everything else runs
    on the message thread. The device's thread pulls samples through the
    player; the read-ahead runs on the shared "lumetraCtrlTimeSlice" thread.
*/
#pragma once

#include "engine/DmxEngineLayer.h"
#include "engine/TimelineEvent.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <vector>

class TimelineTransport : public EngineObserver
{
public:
    enum PlayingState
    {
        audioStopped = 0,
        audioPlaying = 1,
        audioPaused = 2
    };

    static constexpr int readAheadSamples = 32768;

    TimelineTransport();
    ~TimelineTransport() override;

    // Follows the layer (detaching from the previous one first); nullptr detaches.
    void attachLayer (DmxEngineLayer* layer);
    DmxEngineLayer* getLayer() const { return layer.load(); }

    // Replaces the audio events (ordered by start). The same events again keep
    // playing; others stop the transport, and a running layer starts the event
    // under its cue clock at the clock's position on the next update.
    void setAudioEvents (std::vector<TimelineAudioEvent> events);
    const std::vector<TimelineAudioEvent>& getAudioEvents() const { return audioEvents; }
    std::vector<TimelineAudioEvent>& getAudioEvents() { return audioEvents; }

    void engineLayerChanged (DmxEngineLayer* changedLayer, int event, int arg, int timeMs) override;

    // One step of the 10 ms timer: brings the audio in step with the layer.
    // Returns the layer state acted on when the layer had reported a change, else -1.
    int update();

    // The transport's steps; all do nothing while there are no audio events.
    void loadAudio (int eventIndex);
    void startAudio();
    void stopAudio();
    void pauseAudio();
    void seekAudio (double cueClockMs);
    void syncAudio (double cueClockMs);
    // The first playable audio event with start <= t < end, or -1.
    int findAudioEventAt (double cueClockMs) const;

    int getPlayingState() const { return playingState; }
    int getCurrentAudioEvent() const { return current; }
    double getPosition() const { return transport.getCurrentPosition(); }
    bool isTransportPlaying() const { return transport.isPlaying(); }
    bool hasSource() const { return readerSource != nullptr; }

private:
    juce::AudioSourcePlayer player;
    juce::AudioTransportSource transport;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    std::vector<TimelineAudioEvent> audioEvents;
    std::vector<bool> unreadable; // per event: its file gave no reader since the events were set
    int current = -1;
    int playingState = audioStopped;

    std::atomic<DmxEngineLayer*> layer { nullptr };
    std::atomic<bool> changed { false };
    std::atomic<bool> seekPending { false };
    std::atomic<double> engineTime { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (TimelineTransport)
};
