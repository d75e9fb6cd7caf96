/*
    The process-wide hub of input events. Keys arrive from every tool window
    (through the shell's key listener), MIDI messages from the enabled MIDI
    inputs on the MIDI thread, surface events from the Pendra comms thread
    and posted keys from anywhere (the Gx2 remote keys from the engine
    thread). Input threads only append to three pending lists under the
    event-queue lock; a 10 ms timer on the message thread takes them out and
    dispatches Pendra events, then keys, then MIDI (a window's key press, which
    arrives on the message thread, at once): first to the show's event
    mappings, and when no mapping takes an event, to the observers, newest
    first, until one keeps it. While the show switches OSC on, the handler
    also receives OSC messages (its OscInput's thread reads and checks them,
    the message thread handles them) and plays the show control window with them.

    Created, used and deleted on the message thread, except the input
    callbacks and the post functions, which any thread may call.
*/
#pragma once

#include "core/RankedLock.h"
#include "triggers/HalvixActionMapping.h"
#include "events/HalvixEvent.h"
#include "events/HalvixEventObserver.h"
#include "events/HalvixEventSubscriptions.h"
#include "triggers/MidiInputPort.h"
#include "triggers/OscInput.h"
#include "triggers/PendraObserver.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>
#include <juce_osc/juce_osc.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class HalvixEventHandler : public HalvixEventSubscriptions,
                           public juce::MidiInputCallback,
                           public PendraObserver,
                           public juce::Timer,
                           public OscInput::Listener
{
public:
    ~HalvixEventHandler() override;

    static HalvixEventHandler* getInstance();
    static HalvixEventHandler* getInstanceWithoutCreating();
    static void deleteInstance();

    // The lock that guards the three pending lists, created before start-up.
    static RankedLock& getEventQueueLock();

    // Observers are not owned; each removes itself before it is destroyed.
    void addObserver (HalvixEventObserver* observer) override;
    void removeObserver (HalvixEventObserver* observer) override;

    // Queues a key press for the next dispatch; any thread. Returns false.
    bool postKeyPress (const KeyStroke& key);
    // Queues a key typed into the command line (marked as such) for the next dispatch.
    void postCommandLineKey (const KeyStroke& key);
    // Queues "CTRL + F2" (true) or "CTRL + F1" (false) as a press; any thread.
    void postCtrlFunctionKey (bool f2);

    // Listens to the MIDI inputs that the preferences enabled, and only to them.
    void updateMidiInputs();

    // Reloads the event mappings of the show and sets up the OSC receiver
    // ("OscOn", "OscIn") and the feedback sender.
    void reloadSettings();

    // The UDP port the OSC receiver is bound to; 0 while unbound.
    int getOscPort() const;

    // The OSC receiver (message thread), for listeners besides the handler.
    OscInput& getOscInput() { return oscInput; }

    // Message thread: "/sc" messages play the show control window while it is
    // open. The receiver hands over the messages of a bundle one by one, in order.
    void oscMessageReceived (const juce::OSCMessage& message) override;

    // The event mappings, in load order (message thread): from the open
    // show's EventMappings rows (none without a show), or from given rows.
    static void loadActionMappings();
    static void loadActionMappings (const std::vector<EventMappingRecord>& rows);
    static const std::vector<HalvixActionMapping>& getActionMappings();

    // Runs every mapping that matches the event; true when at least one matched.
    // A key release matches as its press did but runs nothing again.
    bool runMappedActions (const HalvixEvent& event);

    // Runs one remote action with its parameter text and the event's value (0..1).
    static void performAction (const juce::String& param, int action, float value);

    // Key presses of every tool window (the shell's key listener converts and
    // forwards them): presses with their modifiers; releases are found by
    // asking the key state of the keys seen going down. True when taken.
    bool keyPressed (const KeyStroke& key);
    void keyStateChanged();

    // juce::MidiInputCallback (MIDI thread; the source may be null).
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int, double) override {}

    // PendraObserver (Pendra comms thread).
    void pendraEventReceived (const PendraEvent& event) override;

    // The 10 ms dispatch; a key from a window is dispatched as it arrives.
    void timerCallback() override;

    // Where the key state of a key code comes from: the shell installs the
    // keyboard's; until then every key reads as released.
    void setKeyStateReader (std::function<bool (int keyCode)> reader);

    int getPendingMidiCount() const;

private:
    HalvixEventHandler();

    void queueReleasesOfKeysNoLongerDown();
    void appendKey (const HalvixEventKbd& event);
    void dispatchPending();
    void dispatch (const HalvixEvent& event);
    void notifyObservers (const HalvixEvent& event);
    MidiInputPort& midiPort();
    void setUpOscReceiver();

    std::deque<HalvixEventObserver*> observers;

    std::vector<HalvixEventPendra> pendingPendra;
    std::vector<HalvixEventKbd> pendingKeys;
    std::vector<HalvixEventMidi> pendingMidi;

    // Keys seen going down and not yet released, by key code (message thread).
    std::map<int, KeyStroke> keysDown;
    std::function<bool (int)> isKeyDown;

    juce::StringArray midiInputs; // identifiers of the inputs the handler listens to
    std::unique_ptr<MidiInputPort> ownMidiPort;

    OscInput oscInput;

    JUCE_DECLARE_NON_COPYABLE (HalvixEventHandler)
};
