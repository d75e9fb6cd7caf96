/*
 * Parses each row's text and turns the usable ones into live outputs, handed over one at a time in
 * row order. Rows of an unknown type are skipped silently. Refused rows are logged at once and
 * gathered, so that a single notice at the end names them together, and they do not keep later
 * rows from starting.
 */
#include "engine/outputs/DmxOutputBuilder.h"
#include "engine/outputs/ArtNetOutput.h"
#include "engine/outputs/DmxOutputRow.h"
#include "engine/outputs/DmxStroboxComms.h"
#include "core/ConsoleLog.h"
#include "core/DialogService.h"

using namespace juce;

// True means only that there were rows: the result is the same when each one was ignored or
// refused.
bool buildDmxOutputs (const StringArray& rows, int universes,
                      const std::function<void (std::unique_ptr<DmxOutput>)>& add)
{
    if (rows.isEmpty())
    {
        getDialogService().showNotice (
            DialogService::Icon::none, TRANS ("No hardware configured"),
            TRANS ("No DMX output connections are defined for this show - no DMX data will be transmitted! "
                   "Open the Preferences window, and define at least one Art-Net or USB DMX Strobox output."));
        return false;
    }

    StringArray refused;
    for (const auto& text : rows)
    {
        const auto row = DmxOutputRow::parse (text, universes);
        switch (row.kind)
        {
            case DmxOutputRow::Kind::ignored:
                break;
            case DmxOutputRow::Kind::refused:
                logToConsole (row.refusalLogLine (text));
                // Kept for the notice below, which comes after the usable rows have been started.
                refused.add (row.refusalLogLine (text));
                break;
            case DmxOutputRow::Kind::artNet:
                add (std::make_unique<ArtNetOutput> (row.universeMask, row.nodeAddress, row.port,
                                                     row.physical, row.firstUniverse));
                break;
            case DmxOutputRow::Kind::strobox:
            case DmxOutputRow::Kind::stroboxGx2:
            {
                auto comms = std::make_unique<DmxStroboxComms> (row.universeMask, row.serialNumber, row.midiEnabled);
                // Has to come before add: the move leaves comms empty. It does nothing when the
                // interface is not connected or has no input to read.
                comms->startInputReader();
                add (std::move (comms));
                break;
            }
        }
    }

    // A refused connection stays dark: the operator is told which one, without waiting for a click.
    if (! refused.isEmpty())
        getDialogService().showNotice (
            DialogService::Icon::warning, TRANS ("DMX output not started"),
            TRANS ("No DMX data will be sent through these output connections of the show:") + "\n\n"
                + refused.joinIntoString ("\n") + "\n\n"
                + TRANS ("Open the Preferences window and correct them."));
    return true;
}
