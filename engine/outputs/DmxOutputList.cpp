/*
 * Owns the outputs of a show and passes the engine's calls on to them. A rebuild first removes the
 * old outputs, then parses the rows and appends the new ones singly, taking the output lock just
 * for each change to a list. The engine loops over the same two lists under that lock, so it can
 * run between two additions and then serves the outputs added so far.
 */
#include "engine/outputs/DmxOutputList.h"
#include "engine/outputs/DmxOutputRow.h"
#include "app/ConsoleLog.h"
#include "app/DialogService.h"
#include "database/ThingModel.h"

using namespace juce;

DmxOutputList::DmxOutputList (CriticalSection& lock) : outputLock (lock)
{
}

// The lock is only referred to, so its owner must keep it alive until this has run.
DmxOutputList::~DmxOutputList()
{
    clear();
}

void DmxOutputList::clear()
{
    // Taken out under the lock, deleted after it: stopping an interface's thread can take a second.
    std::vector<std::unique_ptr<ArtNetOutput>> artNet;
    std::vector<std::unique_ptr<DmxStroboxComms>> strobox;
    {
        // Once the lists are swapped the engine finds them empty, so it cannot reach the objects
        // deleted below.
        const ScopedLock sl (outputLock);
        artNet.swap (artNetOutputs);
        strobox.swap (stroboxOutputs);
    }
    artNet.clear();
    strobox.clear();
}

bool DmxOutputList::configure (const StringArray& rows, int universes)
{
    // The old outputs go first, so a USB interface is closed before a new row tries to open it
    // again.
    clear();

    if (rows.isEmpty())
    {
        getDialogService().showMessage (
            DialogService::Icon::info, TRANS ("No hardware configured"),
            TRANS ("No DMX output connections are defined for this show - no DMX data will be transmitted! "
                   "Open the Preferences window, and define at least one Art-Net or USB DMX Strobox output."));
        return false;
    }

    for (const auto& text : rows)
    {
        const auto row = DmxOutputRow::parse (text, universes);
        switch (row.kind)
        {
            case DmxOutputRow::Kind::ignored:
                break;
            case DmxOutputRow::Kind::refused:
                logToConsole (row.refusalLogLine (text));
                break;
            case DmxOutputRow::Kind::artNet:
            {
                const ScopedLock sl (outputLock);
                artNetOutputs.push_back (std::make_unique<ArtNetOutput> (
                    row.universeMask, row.nodeAddress, row.port, row.physical, row.firstUniverse));
                break;
            }
            case DmxOutputRow::Kind::strobox:
            case DmxOutputRow::Kind::stroboxGx2:
            {
                // Connecting happens before the lock is taken.
                auto comms = std::make_unique<DmxStroboxComms> (row.universeMask, row.serialNumber, row.midiEnabled);
                // Held to the end of this case only; the next row may connect for seconds with the
                // lock free.
                const ScopedLock sl (outputLock);
                stroboxOutputs.push_back (std::move (comms));
                break;
            }
        }
    }
    return true;
}

// A missing rate row leaves frameRate alone silently, an unreadable one leaves it alone with a log
// line. Only the first rate row counts: "3|40" sets 40.
bool DmxOutputList::configureFromShow (float& frameRate, int universes)
{
    if (! configure (ThingModel::getValues ("DmxOutput"), universes))
        return false;

    const auto rates = ThingModel::getValues ("DmxRefreshRate");
    if (! rates.isEmpty() && ! DmxOutputRow::parseRefreshRate (rates[0], frameRate))
        logToConsole ("DMX refresh rate row \"" + rates[0] + "\" is not a number; the rate stays "
                      + String (frameRate));
    return true;
}

void DmxOutputList::readInput (uint32 frameTimeMicroseconds)
{
    for (auto& s : stroboxOutputs)
        s->readMidiInput (frameTimeMicroseconds);
    // A second loop, so the MIDI input of all interfaces is posted before the first remote key.
    for (auto& s : stroboxOutputs)
        s->readRemoteKeys();
}

void DmxOutputList::sendFrame (const uint8* output, int universes)
{
    for (auto& a : artNetOutputs)
        a->sendFrame (output, universes);
    for (auto& s : stroboxOutputs)
        if (s->isConnected())
            s->setFrame (output, universes);
}
