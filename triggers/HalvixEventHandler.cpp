/*
 * Gathers key, MIDI, Pendra and OSC input and turns it into remote actions. Input threads append
 * to the pending lists under eventQueueLock; dispatchPending swaps the lists out, lets go of the
 * lock and hands the events to dispatch, which tries the mappings first and the observers second.
 * performAction calls the window or engine registered in RemoteActionTargets, and a missing one is
 * logged instead. OSC messages pass by the queue and the mappings and drive the show control
 * window directly. The mapping list and the instance pointer are shared by the whole process;
 * mappings take effect once loadActionMappings has read them, which reloadSettings does.
 */
#include "triggers/HalvixEventHandler.h"
#include "triggers/CommandLineTarget.h"
#include "events/DirectControlTarget.h"
#include "triggers/MainWindowTarget.h"
#include "triggers/OscControlMessage.h"
#include "triggers/OscFeedbackSender.h"
#include "triggers/PendraLink.h"
#include "events/RemoteActionTargets.h"
#include "triggers/ShowControlTarget.h"

#include "engine/AudioDevices.h"
#include "core/ConsoleLog.h"
#include "core/DecimalDigits.h"
#include "core/DialogService.h"
#include "database/EventMappingModel.h"
#include "database/HalvixDatabase.h"
#include "database/ThingModel.h"

#include <algorithm>
#include <atomic>

namespace
{
// Created by a static initialiser, before any input thread exists.
RankedLock eventQueueLock { LockRank::eventQueue, "event-queue" };

// Written on the message thread; the engine thread reads it for the Gx2 remote keys.
std::atomic<HalvixEventHandler*> instance { nullptr };

// Filled by static functions, so it can be loaded before a handler exists; the destructor empties
// it. It has no lock of its own, so it stays on the message thread.
std::vector<HalvixActionMapping> actionMappings;

// text follows the "[Event handler] " tag; the whole line is translated before "$1" and "$2" are replaced.
void logLine (const juce::String& text, const juce::String& arg1 = {}, const juce::String& arg2 = {})
{
    logToConsole (juce::translate ("[Event handler] " + text).replace ("$1", arg1).replace ("$2", arg2));
}

// Boxes of the dispatch are shown after it, so no modal loop runs inside it.
void showBoxLater (const juce::String& title, const juce::String& text)
{
    // The strings are captured by value, because the caller's references may be gone when the
    // message loop runs this.
    juce::MessageManager::callAsync ([title, text]
    {
        getDialogService().showMessage (DialogService::Icon::info, title, text);
    });
}

// A target that is not there is reported once, until it has been there again.
template <typename Target>
Target* findTarget (Target* target, bool& reported, const char* name)
{
    // Three taps while the window is closed log one line; once a call has found it open, the next
    // miss is logged again.
    if (target != nullptr)
        reported = false;
    else if (! reported)
    {
        reported = true;
        logLine ("$1 is not open", juce::translate (name));
    }
    return target;
}

// One flag for each target, so a closed show control window does not silence the report about the
// command line.
bool commandLineReported = false, mainWindowReported = false,
     showControlReported = false, directControlReported = false;

CommandLineTarget* commandLine()
{
    return findTarget (RemoteActionTargets::commandLine, commandLineReported, "The command line");
}

MainWindowTarget* mainWindow()
{
    return findTarget (RemoteActionTargets::mainWindow, mainWindowReported, "The main window");
}

ShowControlTarget* showControl()
{
    return findTarget (RemoteActionTargets::showControl, showControlReported, "The show control window");
}

DirectControlTarget* directControl()
{
    return findTarget (RemoteActionTargets::directControl, directControlReported, "The DMX engine");
}

// On false the caller must not act: the text gave no number, and the box that says so comes up
// after the dispatch.
bool readSubmaster (const juce::String& param, int& submaster)
{
    if (readDecimalDigits (param, submaster))
        return true;

    showBoxLater (juce::translate ("Remote Control error"),
                  juce::translate ("Action parameter must contain a submaster number.\n\n"
                                   "Please edit the event from the Preferences window."));
    return false;
}

void setDirectControl (const juce::String& list, float value)
{
    if (auto* engine = directControl())
        engine->setDirectControl (list, value);
}

void cancelDirectControl (const juce::String& list)
{
    if (auto* engine = directControl())
        engine->cancelDirectControl (list);
}

// The special texts of "Type on command line" and the keys they post.
bool commandLineKey (const juce::String& text, KeyStroke& key)
{
    static const std::pair<const char*, int> keys[] = {
        { "<ENTER>", KeyStroke::returnKey }, { "<BS>", KeyStroke::backspaceKey },
        { "<UP>", KeyStroke::upKey },         { "<DOWN>", KeyStroke::downKey },
        { "<LEFT>", KeyStroke::leftKey },     { "<RIGHT>", KeyStroke::rightKey },
    };

    // The whole text has to match, case included: "<ENTER>" gives the return key, while "<enter>"
    // or "<UP><UP>" is typed as plain text.
    for (auto& [name, code] : keys)
        if (text == name)
        {
            key = KeyStroke (code);
            return true;
        }
    return false;
}

// Returns the status byte with its channel bits. Bytes the message lacks read as 0, so a two-byte
// message gives data2 = 0.
int statusOf (const juce::MidiMessage& m, int& data1, int& data2)
{
    const auto* raw = m.getRawData();
    const int size = m.getRawDataSize();
    data1 = size > 1 ? raw[1] : 0;
    data2 = size > 2 ? raw[2] : 0;
    return size > 0 ? raw[0] : 0;
}

// A message cut short by a status byte can carry that byte as data (the
// framework's reader copies what follows a status byte); data bytes are 0 to 127.
bool hasSoundDataBytes (const juce::MidiMessage& m)
{
    // System exclusive data ends with 0xF7, which the test below would reject.
    if (m.isSysEx())
        return true;
    const auto* raw = m.getRawData();
    for (int i = 1; i < m.getRawDataSize(); ++i)
        if (raw[i] >= 0x80)
            return false;
    return true;
}

// The low four bits are the channel, so this range covers note-off (0x80) and note-on (0x90) on
// all 16 channels.
bool isNote (int status) { return status >= 0x80 && status <= 0x9F; }
bool isController (int status) { return status >= 0xB0 && status <= 0xBF; }

// Whether a mapping takes an event, and the value the event brings.
bool mappingMatches (const HalvixActionMapping& mapping, const HalvixEvent& event, float& value)
{
    if (auto* key = dynamic_cast<const HalvixEventKbd*> (&event))
    {
        // Press and release bring the same value; runMappedActions tells them apart.
        value = 1.0f;
        // A mapping whose text gave no valid key stays in the list but matches nothing.
        return mapping.source == EventSource::keyboard && mapping.key.key.isValid() && mapping.key.key.triggeredBy (key->key);
    }

    if (auto* midi = dynamic_cast<const HalvixEventMidi*> (&event))
    {
        if (mapping.source != EventSource::midi)
            return false;

        int md1, md2, ed1, ed2;
        const int ms = statusOf (mapping.midi.message, md1, md2);
        const int es = statusOf (midi->message, ed1, ed2);

        // Note-on and note-off count as one kind, so a mapping stored as a note-on also takes the
        // note-off that ends the note. Channel and note or controller number must agree; the
        // velocity or value stored in the mapping is not compared.
        const bool sameKind = (isNote (ms) && isNote (es)) || (isController (ms) && isController (es));
        if (! sameKind || (ms & 15) != (es & 15) || md1 != ed1)
            return false;

        // A note-off is 0 whatever its release velocity. Otherwise the second data byte is scaled
        // to 0..1: 127 gives 1.0, 64 gives about 0.504, just above the 0.5 that tap, resync and
        // reset ask for, and 63 gives about 0.496, just below it.
        value = (es & 0xF0) == 0x80 ? 0.0f : (float) ed2 / 127.0f;
        return true;
    }

    if (auto* pendra = dynamic_cast<const HalvixEventPendra*> (&event))
    {
        // A fader brings its level, so a fader mapped to a level action sets
        // that level instead of always 0; keys and flashes bring 0.0.
        const auto& faders = pendra->event.faders;
        // Only the first fader of the event counts: 255 gives 1.0 and 51 gives 0.2. The empty
        // check has to come before front().
        value = pendra->event.elementType == PendraElementType::fader && ! faders.empty()
                    ? (float) faders.front().value / 255.0f
                    : 0.0f;
        return mapping.source == EventSource::pendra && mapping.pendra.event == pendra->event;
    }

    return false;
}
} // namespace

// Until setKeyStateReader is called no key reads as down, so a key press from a window is followed
// by its release in the same dispatch.
HalvixEventHandler::HalvixEventHandler()
    : isKeyDown ([] (int) { return false; })
{
    if (auto* link = PendraLink::get())
        link->attach (this);

    install (this);
    startTimer (10);
}

// Runs on the message thread, as the timer does, so no tick can fall between these steps although
// the timer stops last. The MIDI inputs and the Pendra link are detached before the pending lists
// are emptied, so what they queued until then is dropped too.
HalvixEventHandler::~HalvixEventHandler()
{
    oscInput.disconnect();
    oscInput.removeListener (this);

    for (auto& identifier : midiInputs)
        midiPort().removeCallback (identifier, this);
    midiInputs.clear();

    if (auto* link = PendraLink::get())
        link->detach (this);

    {
        const ScopedRankedLock sl (eventQueueLock);
        pendingPendra.clear();
        pendingKeys.clear();
        pendingMidi.clear();
    }

    actionMappings.clear();
    uninstall (this);
    observers.clear();

    // The pointer is cleared only if it still holds this object. The exchange writes the value it
    // found into its first argument, so it needs a variable and not "this".
    HalvixEventHandler* self = this;
    instance.compare_exchange_strong (self, nullptr);

    stopTimer();
}

// The pointer is set only after the constructor has finished. Code reached from the constructor
// must therefore not call this, or it would start a second handler.
HalvixEventHandler* HalvixEventHandler::getInstance()
{
    if (instance.load() == nullptr)
        instance = new HalvixEventHandler();
    return instance.load();
}

// Null before the first getInstance and after deleteInstance; for callers that must not start the
// handler as a side effect.
HalvixEventHandler* HalvixEventHandler::getInstanceWithoutCreating()
{
    return instance.load();
}

// Without a handler this does nothing, since deleting a null pointer is allowed.
void HalvixEventHandler::deleteInstance()
{
    delete instance.load();
    instance = nullptr;
}

RankedLock& HalvixEventHandler::getEventQueueLock()
{
    return eventQueueLock;
}

void HalvixEventHandler::addObserver (HalvixEventObserver* observer)
{
    // One place per observer: the framework can report a focus gain twice without a
    // loss between, and a second place would outlive the one removal that follows.
    removeObserver (observer);
    // The front is asked first in notifyObservers, so adding an observer again also moves it ahead
    // of the others.
    observers.push_front (observer);
}

void HalvixEventHandler::removeObserver (HalvixEventObserver* observer)
{
    // An observer that is not in the list is ignored; addObserver relies on this for a first
    // registration.
    auto it = std::find (observers.begin(), observers.end(), observer);
    if (it != observers.end())
        observers.erase (it);
}

// Posted keys are not entered in keysDown, so they bring no release and are not held back as
// repeats: posting Enter twice gives two presses.
bool HalvixEventHandler::postKeyPress (const KeyStroke& key)
{
    appendKey (HalvixEventKbd (key, true));
    return false;
}

void HalvixEventHandler::postCommandLineKey (const KeyStroke& key)
{
    HalvixEventKbd event (key, true);
    event.typedIntoCommandLine = true;
    appendKey (event);
}

void HalvixEventHandler::postCtrlFunctionKey (bool f2)
{
    appendKey (HalvixEventKbd (KeyStroke::fromDescription (f2 ? "CTRL + F2" : "CTRL + F1"), true));
}

void HalvixEventHandler::appendKey (const HalvixEventKbd& event)
{
    const ScopedRankedLock sl (eventQueueLock);
    pendingKeys.push_back (event);
}

bool HalvixEventHandler::keyPressed (const KeyStroke& key)
{
    // Other flags are masked out because the tests below compare for equality: Ctrl+Shift+R resets
    // the layout, while Ctrl+Shift+Alt+R goes on as an ordinary key.
    const int modifiers = key.getModifierFlags()
                        & (KeyStroke::shiftModifier | KeyStroke::ctrlModifier
                           | KeyStroke::altModifier);
    const int code = key.getKeyCode();

    // Alt+F4 is the window's own.
    if (code == KeyStroke::F4Key && modifiers == KeyStroke::altModifier)
        return false;

    if ((code == 'R' || code == 'r')
        && modifiers == (KeyStroke::shiftModifier | KeyStroke::ctrlModifier))
    {
        if (auto* window = mainWindow())
            window->resetWindowLayout();
        // Taken even when no main window is there, and never queued, so neither mappings nor
        // observers see this shortcut.
        return true;
    }

    // Must come before the repeat check: a key let go and pressed again quickly may still be in
    // keysDown, and its new press would be dropped as a repeat.
    queueReleasesOfKeysNoLongerDown();

    // The keyboard repeats a held key; a held key is one press.
    if (keysDown.count (code) != 0)
        return false;

    // The whole stroke is kept, because the release is later built from it with the modifiers of
    // the press.
    keysDown[code] = key;
    appendKey (HalvixEventKbd (key, true));
    // At once, not on the next tick: the window may already hold the keys typed after this
    // one, and they must find what this key's action did (Escape gives the command line the keys).
    dispatchPending();
    return false;
}

void HalvixEventHandler::keyStateChanged()
{
    queueReleasesOfKeysNoLongerDown();
}

// Asks the key state reader about the keys in keysDown and queues a release for those that are up.
// After Ctrl+A with Ctrl let go first, the release still reads Ctrl+A and so matches the mapping
// that the press ran.
void HalvixEventHandler::queueReleasesOfKeysNoLongerDown()
{
    for (auto it = keysDown.begin(); it != keysDown.end();)
    {
        if (isKeyDown (it->first))
        {
            ++it;
            continue;
        }

        appendKey (HalvixEventKbd (it->second, false));
        // erase returns the entry after the removed one, so the loop moves on without an
        // increment.
        it = keysDown.erase (it);
    }
}

void HalvixEventHandler::setKeyStateReader (std::function<bool (int)> reader)
{
    isKeyDown = std::move (reader);
}

void HalvixEventHandler::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (! hasSoundDataBytes (message))
        return;

    const ScopedRankedLock sl (eventQueueLock);

    // A fader moved faster than the dispatch keeps one entry per channel and
    // controller, holding the latest value in the place of the first.
    if (message.isController())
    {
        const int channel = message.getChannel();
        const int controller = message.getControllerNumber();

        // Controller 7 at 10, a note, then controller 7 at 90 on the same channel leave two
        // entries: controller 7 at 90, then the note. Notes are not merged, so none of them is
        // lost.
        for (auto& pending : pendingMidi)
        {
            const auto& m = pending.message;
            if (m.isController() && m.getChannel() == channel && m.getControllerNumber() == controller)
            {
                pending.message = juce::MidiMessage::controllerEvent (channel, controller, message.getControllerValue());
                return;
            }
        }
    }

    pendingMidi.emplace_back (message);
}

void HalvixEventHandler::pendraEventReceived (const PendraEvent& event)
{
    const ScopedRankedLock sl (eventQueueLock);
    pendingPendra.emplace_back (event);
}

int HalvixEventHandler::getPendingMidiCount() const
{
    const ScopedRankedLock sl (eventQueueLock);
    return (int) pendingMidi.size();
}

void HalvixEventHandler::timerCallback()
{
    dispatchPending();
}

void HalvixEventHandler::dispatchPending()
{
    // Looking here as well finds a release that no key state call reported; it is queued behind
    // its press and goes out in this same pass.
    queueReleasesOfKeysNoLongerDown();

    std::vector<HalvixEventPendra> pendra;
    std::vector<HalvixEventKbd> keys;
    std::vector<HalvixEventMidi> midi;
    {
        // Swapping with empty vectors keeps the lock short, and the dispatch below runs without
        // it. Actions can then post new events, which wait for a later pass.
        const ScopedRankedLock sl (eventQueueLock);
        pendra.swap (pendingPendra);
        keys.swap (pendingKeys);
        midi.swap (pendingMidi);
    }

    // The order between the lists is not the order of arrival: a MIDI note that came before a key
    // is still dispatched after it.
    for (auto& e : pendra) dispatch (e);
    for (auto& e : keys)   dispatch (e);
    for (auto& e : midi)   dispatch (e);
}

void HalvixEventHandler::dispatch (const HalvixEvent& event)
{
    // One matching mapping is enough to keep the event from the observers, even if its target is
    // not open and the action did nothing.
    if (! runMappedActions (event))
        notifyObservers (event);
}

void HalvixEventHandler::notifyObservers (const HalvixEvent& event)
{
    // Walks a copy, because an observer may add or remove others while it runs. One added during
    // the event is not offered this event.
    const auto offered = observers;

    for (auto* observer : offered)
    {
        // One removed (and perhaps destroyed) by an earlier one is not called.
        if (std::find (observers.begin(), observers.end(), observer) == observers.end())
            continue;

        // False means that the observer keeps the event, so the older ones behind it are not
        // asked.
        if (! observer->eventReceived (event))
            return;
    }
}

void HalvixEventHandler::updateMidiInputs()
{
    auto& port = midiPort();

    // The earlier callbacks go first, so a second call does not register the handler twice with
    // the same input.
    for (auto& identifier : midiInputs)
        port.removeCallback (identifier, this);
    midiInputs.clear();

    const auto devices = port.getAvailableDevices();

    for (auto& device : devices)
    {
        if (port.isEnabled (device.identifier))
        {
            // The next update and the destructor unregister from this list, so it must name each
            // input that was given a callback.
            midiInputs.add (device.identifier);
            port.addCallback (device.identifier, this);
            logLine ("Listening to MIDI input '$1'", device.name);
        }
        else
        {
            logLine ("Ignoring MIDI input '$1'", device.name);
        }
    }

    // With no devices at all there is nothing to enable, so the notice is shown only when devices
    // exist and none is enabled.
    if (! devices.isEmpty() && midiInputs.isEmpty())
        getDialogService().showNotice (DialogService::Icon::info, juce::translate ("All MIDI inputs disabled"),
                                       juce::translate ("MIDI input devices are available, but currently disabled. "
                                                        "You can enable MIDI input devices in the Audio/MIDI tab of the Preferences window."));
}

MidiInputPort& HalvixEventHandler::midiPort()
{
    // An installed port goes before the program's own audio device manager.
    if (auto* port = MidiInputPort::getInstalled())
        return *port;

    // The program's audio device manager, created on first use.
    ownMidiPort = std::make_unique<AudioDeviceMidiInputPort> (*getAudioDeviceManager());
    return *ownMidiPort;
}

void HalvixEventHandler::reloadSettings()
{
    // Comes before the OSC setting is read, because the return for OSC off would skip it.
    loadActionMappings();

    if (ThingModel::getIntValue ("OscOn", 0) == 0)
    {
        oscInput.disconnect();
        // Asks without creating, so that switching OSC off does not first make a sender.
        if (auto* sender = OscFeedbackSender::getInstanceWithoutCreating())
            sender->disconnect();
        logToConsole (juce::translate ("[OSC] OSC communication is OFF"));
        return;
    }

    setUpOscReceiver();

    // A reload with OSC still on comes through here again; the handler should be listed only once.
    if (! oscInput.hasListener (this))
        oscInput.addListener (this);

    // The first use creates and connects it; a later reload connects it again.
    if (auto* sender = OscFeedbackSender::getInstanceWithoutCreating())
        sender->connect();
    else
        OscFeedbackSender::getInstance();
}

void HalvixEventHandler::setUpOscReceiver()
{
    const int port = ThingModel::getIntValue ("OscIn", 8000);
    // A failed connection is only logged, and reloadSettings goes on to the feedback sender.
    if (oscInput.connect (port))
        logToConsole (juce::translate ("[OSC] OSC activated, listening to port $1").replace ("$1", juce::String (port)));
    else
        logToConsole (juce::translate ("[Event handler] FAILED connecting to OSC port $1").replace ("$1", juce::String (port)));
}

int HalvixEventHandler::getOscPort() const
{
    return oscInput.getBoundPort();
}

void HalvixEventHandler::oscMessageReceived (const juce::OSCMessage& message)
{
    // Read directly and not through showControl(), so messages that arrive while the window is
    // closed are dropped without a log line.
    auto* sc = RemoteActionTargets::showControl;
    if (sc == nullptr)
        return;

    using Kind = OscControlMessage::Kind;
    const auto m = OscControlMessage::parse (message);
    const float v = m.value;
    // Levels from outside are held to the faders' range.
    const double level = juce::jlimit (0.0, 255.0, (double) v * 255.0);

    // The scales differ by kind: 0.5 means level 127.5 or 50 percent speed, while a tempo arrives
    // as plain BPM. A level of 1.2 would be 306 and is held to 255.
    switch (m.kind)
    {
        case Kind::none:        break;
        case Kind::grandMaster: sc->setGrandMaster (level); break;
        case Kind::speed:       sc->setSpeedPercent ((double) v * 100.0); break;
        case Kind::tempo:       sc->setTempoBpm ((double) v); break;
        // Values up to 0.5 are ignored here and in the next two cases, so a button that sends 1
        // when pressed and 0 when let go acts once.
        case Kind::tap:         if (v > 0.5f) sc->tapTempo(); break;
        case Kind::sync:        if (v > 0.5f) sc->resyncFx(); break;
        case Kind::reset:       if (v > 0.5f) sc->resetOutput(); break;

        case Kind::buttonRun:
        case Kind::snapshotRun:
        {
            const bool snapshot = m.kind == Kind::snapshotRun;
            // Only exactly 1.0 switches on; 0.99 switches off just as 0 does.
            const bool on = v == 1.0f;
            // When this is false, 0.0 goes back to the element's own address: for the button on
            // page 1, row 2, column 3 that is /sc/btn/run/1/2/3.
            const bool switched = snapshot ? sc->switchSnapshot (m.page, m.row, m.column, on)
                                           : sc->switchButton (m.page, m.row, m.column, on);
            // An empty or missing element is turned dark on the controller.
            if (! switched)
                OscFeedbackSender::getInstance()->sendFloat ((snapshot ? "/sc/snap/run/" : "/sc/btn/run/")
                                                                 + juce::String (m.page) + "/" + juce::String (m.row)
                                                                 + "/" + juce::String (m.column),
                                                             {}, 0.0f);
            break;
        }

        case Kind::buttonSpeed: sc->setButtonEffectSpeed (m.page, m.row, m.column, v); break;
        case Kind::buttonPhase: sc->setButtonEffectPhase (m.page, m.row, m.column, v); break;
        // Faders are addressed by page and column alone; the row is not used.
        case Kind::faderRun:    sc->setFaderLevel (m.page, m.column, level); break;
        case Kind::faderSpeed:  sc->setFaderEffectSpeed (m.page, m.column, v); break;
        case Kind::faderPhase:  sc->setFaderEffectPhase (m.page, m.column, v); break;
    }
}

void HalvixEventHandler::loadActionMappings()
{
    std::vector<EventMappingRecord> rows;

    // Without an open show there is nothing to read (and no failure to show).
    if (HalvixDatabase::getInstance()->isOpen())
        for (auto& row : EventMappingModel::getAll())
            rows.push_back ({ row.getIntColumn ("Source"), row.getStringColumn ("Event"),
                              row.getIntColumn ("Action"), row.getStringColumn ("ActionParam") });

    // Called with an empty list too, so the mappings of an earlier show do not stay active when
    // none is open.
    loadActionMappings (rows);
}

void HalvixEventHandler::loadActionMappings (const std::vector<EventMappingRecord>& rows)
{
    actionMappings.clear();

    for (auto& row : rows)
    {
        HalvixActionMapping mapping;
        // Rows of other sources are left out. Duplicate rows are kept, and each of them runs.
        if (HalvixActionMapping::fromRecord (row, mapping))
            actionMappings.push_back (mapping);
    }
}

const std::vector<HalvixActionMapping>& HalvixEventHandler::getActionMappings()
{
    return actionMappings;
}

// Does not stop at the first match: two mappings on the same key both run, in load order.
bool HalvixEventHandler::runMappedActions (const HalvixEvent& event)
{
    const auto* key = dynamic_cast<const HalvixEventKbd*> (&event);
    const bool release = key != nullptr && ! key->isDown;
    bool matched = false;

    // An action may reload the list, so its length is read again each time
    // and a matching mapping is copied before it runs.
    for (size_t i = 0; i < actionMappings.size(); ++i)
    {
        float value = 0.0f;
        if (! mappingMatches (actionMappings[i], event, value))
            continue;

        // Set for a release as well, so the release of a mapped key does not reach the observers.
        matched = true;

        // The press ran the mapping; its release is taken but runs nothing.
        if (release)
            continue;

        const auto param = actionMappings[i].actionParam;
        const auto action = actionMappings[i].action;
        performAction (param, action, value);
    }

    return matched;
}

void HalvixEventHandler::performAction (const juce::String& param, int action, float value)
{
    switch (action)
    {
        case RemoteAction::typeOnCommandLine:
            if (auto* cli = commandLine())
            {
                KeyStroke key;
                // A special text is queued as a key press and handled in a later pass; other text
                // goes to the panel at once.
                if (commandLineKey (param, key))
                    getInstance()->postKeyPress (key);
                else
                    cli->appendToCommandLine (param);
            }
            break;

        case RemoteAction::focusCommandLine:
            if (auto* cli = commandLine())
                cli->focusCommandLine();
            break;

        case RemoteAction::toggleLibraryWindow:
        case RemoteAction::toggleDeviceBrowser:
        case RemoteAction::toggleProgrammerWindow:
        case RemoteAction::toggleCuelistWindow:
        case RemoteAction::togglePatchWindow:
        case RemoteAction::toggleDmxOutputWindow:
        case RemoteAction::toggleShowControl:
            if (auto* window = mainWindow())
                window->toggleWindowForAction (action);
            break;

        case RemoteAction::submasterRunPause:
        case RemoteAction::submasterNext:
        case RemoteAction::submasterPrevious:
            if (auto* sc = showControl())
            {
                int submaster = 0;
                // This break leaves the switch, so nothing runs without a submaster number.
                if (! readSubmaster (param, submaster))
                    break;
                if (action == RemoteAction::submasterRunPause)  sc->submasterRunPause (submaster);
                else if (action == RemoteAction::submasterNext) sc->submasterNext (submaster);
                else                                            sc->submasterPrevious (submaster);
            }
            break;

        case RemoteAction::setGrandMaster:
            // Full value gives 255. A mapped note sets the level from its velocity, and its
            // note-off brings the level back to 0.
            if (auto* sc = showControl())
                sc->setGrandMaster (value * 255.0);
            break;

        case RemoteAction::setSpeed:
            // Maps 0..1 to 10..400 percent, so a fader at the bottom still leaves 10 percent; the
            // middle gives 205.
            if (auto* sc = showControl())
                sc->setSpeedPercent (value * 390.0 + 10.0);
            break;

        case RemoteAction::setTempo:
            // Maps 0..1 to 60..187 BPM. One step of a MIDI controller is 1 BPM: value 64 arrives
            // as 64/127 and gives 124.
            if (auto* sc = showControl())
                sc->setTempoBpm (value * 127.0 + 60.0);
            break;

        case RemoteAction::tapTempo:
        case RemoteAction::resyncFx:
        case RemoteAction::resetOutput:
            if (auto* sc = showControl())
            {
                // A note-off matches the same mapping as its note-on but brings 0, and must not
                // tap, resync or reset a second time.
                if (value <= 0.5f)
                    break;
                if (action == RemoteAction::tapTempo)     sc->tapTempo();
                else if (action == RemoteAction::resyncFx) sc->resyncFx();
                else                                       sc->resetOutput();
            }
            break;

        case RemoteAction::directControl:
            setDirectControl (param, value);
            break;

        case RemoteAction::cancelDirectControl:
            cancelDirectControl (param);
            break;

        // An action number without a case does nothing, yet runMappedActions still counts the
        // event as taken.
        default:
            break;
    }
}
