/*
    Sends the state of the show-control elements to one OSC host and port
    ("OscOutAdd" and "OscOut" of the show, while "OscOn" is set), so that a
    controller's display follows the show. One instance per process, created
    on first use. Message thread only.
*/
#pragma once

#include <juce_osc/juce_osc.h>

#include <memory>

class OscFeedbackSender
{
public:
    ~OscFeedbackSender();

    // Creates the sender and connects it from the show's settings on first use.
    static OscFeedbackSender* getInstance();
    static OscFeedbackSender* getInstanceWithoutCreating();
    static void deleteInstance();

    // (Re)connects from "OscOn", "OscOut" and "OscOutAdd".
    void connect();
    void disconnect();
    bool isConnected() const { return connected; }

    // Each returns the success of the last message sent; false, sending
    // nothing, while not connected.
    bool sendString (const juce::String& address, const juce::String& text);
    // The value, then the label (when not empty) to address + "/label".
    bool sendFloat (const juce::String& address, const juce::String& label, float value);
    // The value (0..1), then its percentage text to address + "/label".
    bool sendLevel (const juce::String& address, float value, int decimals);

    // The percentage text of sendLevel: "45%" with no decimals, "45.6%" with one.
    static juce::String levelText (float value, int decimals);

private:
    OscFeedbackSender() = default;

    bool send (const juce::OSCMessage& message);

    bool connected = false;
    juce::OSCSender sender;

    JUCE_DECLARE_NON_COPYABLE (OscFeedbackSender)
};
