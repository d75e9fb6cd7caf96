// The Gx2's MIDI input and a Strobox's remote keys, read by the engine thread,
// arrive at the event handler's observers as MIDI events and Ctrl+F1/Ctrl+F2 presses.
#include "engine/outputs/DmxStroboxComms.h"
#include "engine/outputs/SimulatedStrobox.h"
#include "engine/outputs/StroboxInputSink.h"
#include "triggers/HalvixEventHandler.h"
#include "triggers/MidiInputPort.h"
#include "triggers/PendraLink.h"
#include "support/FakeSteadyClock.h"
#include "support/MessageLoopEnvironment.h"
#include "support/ScriptedDialogService.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
// What the event handler installs as the interfaces' input sink.
struct EventHandlerSink final : StroboxInputSink
{
    // The source is null because the message comes from no MIDI device. The counter goes up only
    // after the handler has the event, so a count of 3 means that all three are in its hands.
    void postMidiMessage (const juce::MidiMessage& m) override
    {
        HalvixEventHandler::getInstance()->handleIncomingMidiMessage (nullptr, m);
        ++posted;
    }
    void postCtrlFunctionKey (bool f2) override
    {
        HalvixEventHandler::getInstance()->postCtrlFunctionKey (f2);
        ++posted;
    }
    std::atomic<int> posted { 0 };
};

// Turns key and MIDI events into text in the order they arrive. Releases are written down as well,
// so the size check in the test would notice an unexpected one.
struct Recorder final : HalvixEventObserver
{
    bool eventReceived (const HalvixEvent& event) override
    {
        if (auto* k = dynamic_cast<const HalvixEventKbd*> (&event))
            seen.add ((k->isDown ? "press " : "release ") + k->key.getTextDescription());
        else if (auto* m = dynamic_cast<const HalvixEventMidi*> (&event))
            seen.add ("midi " + m->toTriggerString());
        return false;
    }
    juce::StringArray seen;
};

// Lists no devices, so a MIDI instrument on the test machine cannot add events to the recording.
struct NoMidiPorts final : MidiInputPort
{
    juce::Array<juce::MidiDeviceInfo> getAvailableDevices() override { return {}; }
    bool isEnabled (const juce::String&) override { return false; }
    void addCallback (const juce::String&, juce::MidiInputCallback*) override {}
    void removeCallback (const juce::String&, juce::MidiInputCallback*) override {}
};

struct NoSurfaces final : PendraLink
{
    void attach (PendraObserver*) override {}
    void detach (PendraObserver*) override {}
};
} // namespace

// Follows input all the way: the simulator, the input thread, the engine thread's read calls, the
// sink, the event handler's queue and at last the observer.
TEST (StroboxEventQueue, remoteKeyC000IsCtrlF1AndMidiBytesBecomeMessages)
{
    MessageLoopEnvironment env;
    ScopedScriptedDialogs dialogs;
    ScopedFakeClock clock;
    NoSurfaces surfaces;
    NoMidiPorts ports;
    // Both are in place before the first getInstance() call below, so the handler meets only these
    // empty ones.
    PendraLink::install (&surfaces);
    MidiInputPort::install (&ports);
    Recorder recorder;
    HalvixEventHandler::getInstance()->addObserver (&recorder);
    EventHandlerSink sink;
    setStroboxInputSink (&sink);

    ASSERT_TRUE (SimulatedStrobox::install ("987:gx2+keys"));
    {
        DmxStroboxComms box (1, 987, true);
        ASSERT_TRUE (box.isConnected());
        auto* sim = SimulatedStrobox::find (987);
        // The input is waiting before the reader starts, so the reader has to find what is already
        // there.
        sim->injectRemoteKey (0xC000);
        sim->injectRemoteKey (0x8000);
        sim->injectMidi ({ 0x90, 60, 100 });
        box.startInputReader();
        // As the engine thread does, every frame, until the input thread handed everything over.
        bool handedOver = false;
        // A separate thread plays the engine, so the events enter the handler on one thread and
        // are delivered on another. The join() below orders the write of handedOver before the
        // test reads it, so a plain bool is enough.
        std::thread engine ([&] {
            handedOver = waitFor ([&] {
                box.readMidiInput (0);
                box.readRemoteKeys();
                return sink.posted == 3;
            });
        });
        engine.join();
        ASSERT_TRUE (handedOver);
        // Called by hand to deliver the queued events on this thread, without waiting for the
        // timer.
        HalvixEventHandler::getInstance()->timerCallback();
    }

    EXPECT_TRUE (recorder.seen.contains ("press ctrl + F1")) << recorder.seen.joinIntoString (", ").toStdString();
    EXPECT_TRUE (recorder.seen.contains ("press ctrl + F2")) << recorder.seen.joinIntoString (", ").toStdString();
    EXPECT_EQ (recorder.seen.size(), 3) << recorder.seen.joinIntoString (", ").toStdString();
    // The MIDI event is expected last, after both key presses, although readMidiInput() runs first
    // in every frame.
    EXPECT_TRUE (recorder.seen[2].startsWith ("midi ")) << recorder.seen[2];

    // The sink and the recorder are locals, so both are detached first. The handler is deleted
    // before the ports and surfaces are taken away, so that they are still installed while it
    // shuts down.
    setStroboxInputSink (nullptr);
    HalvixEventHandler::getInstance()->removeObserver (&recorder);
    HalvixEventHandler::deleteInstance();
    MidiInputPort::install (nullptr);
    PendraLink::install (nullptr);
    SimulatedStrobox::uninstall();
}
