/*
    The model of a Program Pendra surface: 60 keys, three endless encoders
    and a display of four 20-character lines. Its keys raise key events; its
    encoders step attribute levels of the programmer's selected fixtures in
    the programmer's engine layer, and its display shows three attribute
    levels of the first selected fixture. A 50 ms timer records the changed
    attributes into the programmer's look, one transaction per period.

    Input handling and encoder steps run on the comms thread with the Pendra
    lock held; the timer, the selection hand-in and the deletion run on the
    message thread, touching the model's state under the Pendra lock.
*/
#pragma once

#include "triggers/PendraModel.h"

#include <juce_events/juce_events.h>

#include <array>
#include <set>
#include <vector>

class FixtureProxy;
class PendraProgrammerTarget;

class ProgramPendraModel : public PendraModel,
                           private juce::Timer
{
public:
    static constexpr int numKeys = 60;
    static constexpr int numEncoders = 3;
    static constexpr int numLines = 4;
    static constexpr int lineWidth = 20;

    explicit ProgramPendraModel (const PendraEndpoint& endpoint);
    ~ProgramPendraModel() override;

    void handleInput (const PendraPackets::Input& packet) override;

    // Pendra lock held. The same programmer and list change nothing; any other
    // hand-in resets the attribute index to 0 and redraws the display.
    void setProgrammerSelection (PendraProgrammerTarget* programmer, const std::vector<FixtureProxy*>& selection);
    // The fixtures are about to be deleted: they are dropped, the programmer stays.
    void forgetFixtures();

    // Rebuilds the four lines from the first selected fixture and queues them.
    void updateDisplay();
    // Queues the lines (at least four; with pad, the first four padded to 20 characters).
    void setDisplayLines (juce::StringArray lines, bool pad);

    void setKeyState (int key, juce::uint8 pressed);
    void turnEncoder (int encoder, bool up, bool fine);

    // The attribute positions changed and not yet recorded (Pendra lock held).
    const std::set<int>& getPendingAttributes() const { return pendingAttributes; }

    // Records the pending attributes and redraws (what the timer does; message thread).
    void recordPendingAttributes();

private:
    void timerCallback() override;

    std::array<juce::uint8, numKeys> keyStates {};
    bool firstPacketHandled = false;
    PendraPressEdge attributeBackKey, attributeForwardKey;
    PendraProgrammerTarget* programmer = nullptr;
    std::vector<FixtureProxy*> selection;
    std::set<int> pendingAttributes;
};
