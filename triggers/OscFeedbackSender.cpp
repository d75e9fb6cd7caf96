/*
 * Sends values and texts through one lazily created sender whose target is read from the show's
 * settings in connect(). Changed settings take effect only when connect() runs again. The public
 * send functions give up early while not connected, then build their messages inside a try block,
 * because JUCE throws OSCFormatError for a malformed address. A failed send is logged but leaves
 * the connection state alone, so the next call tries again.
 */
#include "triggers/OscFeedbackSender.h"

#include "core/ConsoleLog.h"
#include "database/ThingModel.h"

#include <cmath>

namespace
{
// Destroying it disconnects; a later getInstance() makes a new one and reads the settings afresh.
std::unique_ptr<OscFeedbackSender> instance;
}

OscFeedbackSender::~OscFeedbackSender()
{
    disconnect();
}

OscFeedbackSender* OscFeedbackSender::getInstance()
{
    if (instance == nullptr)
    {
        instance.reset (new OscFeedbackSender());
        // The constructor opens nothing, so the first use has to connect here. A failed attempt
        // still leaves an instance, and later getInstance() calls do not retry.
        instance->connect();
    }
    return instance.get();
}

OscFeedbackSender* OscFeedbackSender::getInstanceWithoutCreating()
{
    return instance.get();
}

void OscFeedbackSender::deleteInstance()
{
    instance.reset();
}

void OscFeedbackSender::connect()
{
    connected = false;
    const bool on = ThingModel::getIntValue ("OscOn", 0) != 0;
    const int port = ThingModel::getIntValue ("OscOut", 8001);
    // Trimmed so that an address of spaces alone counts as empty and switches sending off.
    const auto host = ThingModel::getStringValue ("OscOutAdd", "127.0.0.1").trim();

    if (! on || host.isEmpty())
    {
        sender.disconnect();
        return;
    }

    const auto target = host + ":" + juce::String (port);

    // A port outside the UDP range could never be written to.
    if (port >= 1 && port <= 65535 && sender.connect (host, port))
    {
        // UDP has no handshake, so this line does not show that anything is listening at the
        // target.
        logToConsole (juce::translate ("[OSC] Transmitting to ") + target);
        connected = true;
    }
    else
    {
        logToConsole (juce::translate ("[OSC] Failed to connect to ") + target);
        // With a port out of range sender.connect was never called, so a socket from an earlier
        // connection could still be open.
        sender.disconnect();
    }
}

void OscFeedbackSender::disconnect()
{
    connected = false;
    sender.disconnect();
}

bool OscFeedbackSender::send (const juce::OSCMessage& message)
{
    if (sender.send (message))
        return true;

    logToConsole (juce::translate ("[OSC] Failed sending message: ") + message.getAddressPattern().toString());
    return false;
}

bool OscFeedbackSender::sendString (const juce::String& address, const juce::String& text)
{
    if (! connected)
        return false;

    try
    {
        return send (juce::OSCMessage (juce::OSCAddressPattern (address), text));
    }
    catch (const juce::OSCFormatError&)
    {
        logToConsole (juce::translate ("[OSC] Failed sending message: ") + address);
        return false;
    }
}

bool OscFeedbackSender::sendFloat (const juce::String& address, const juce::String& label, float value)
{
    if (! connected)
        return false;

    try
    {
        bool ok = send (juce::OSCMessage (juce::OSCAddressPattern (address), value));
        // Replaces the result of the value; with an empty label the value's own result is
        // returned.
        if (label.isNotEmpty())
            ok = send (juce::OSCMessage (juce::OSCAddressPattern (address + "/label"), label));
        return ok;
    }
    catch (const juce::OSCFormatError&)
    {
        logToConsole (juce::translate ("[OSC] Failed sending message: ") + address);
        return false;
    }
}

bool OscFeedbackSender::sendLevel (const juce::String& address, float value, int decimals)
{
    if (! connected)
        return false;

    try
    {
        // The label follows even if this send fails, and its result is the one returned.
        send (juce::OSCMessage (juce::OSCAddressPattern (address), value));
        return send (juce::OSCMessage (juce::OSCAddressPattern (address + "/label"), levelText (value, decimals)));
    }
    catch (const juce::OSCFormatError&)
    {
        logToConsole (juce::translate ("[OSC] Failed sending message: ") + address);
        return false;
    }
}

juce::String OscFeedbackSender::levelText (float value, int decimals)
{
    // Keeps the whole-number cast defined for any value.
    const double percent = std::isfinite (value) ? juce::jlimit (-1.0e12, 1.0e12, (double) value * 100.0) : 0.0;
    // The cast drops the fraction instead of rounding: 0.999 gives "99%", and "99.9%" with one
    // decimal. A NaN or infinity has become 0 above and gives "0%".
    if (decimals < 1)
        return juce::String ((juce::int64) percent) + "%";
    // juce::String formats with '.' whatever the locale.
    return juce::String (percent, decimals) + "%";
}
