// DmxEngine::configureOutputs: the engine's outputs from the open show's rows.
#include "engine/DmxEngine.h"
#include "engine/outputs/DmxOutputBuilder.h"
#include "engine/outputs/DmxOutputRow.h"
#include "core/ConsoleLog.h"
#include "core/OutsideText.h"
#include "database/ThingModel.h"

using namespace juce;

void DmxEngine::configureOutputs()
{
    clearOutputs();
    // Each output takes the output lock only to join the list (addOutput).
    if (! buildDmxOutputs (ThingModel::getValues ("DmxOutput"), universeCount,
                           [this] (std::unique_ptr<DmxOutput> o) { addOutput (std::move (o)); }))
        return; // without outputs the frame rate is not read

    auto rate = (float) getFrameRate();
    const auto rates = ThingModel::getValues ("DmxRefreshRate");
    if (! rates.isEmpty() && ! DmxOutputRow::parseRefreshRate (rates[0], rate))
        logToConsole (TRANS ("DMX refresh rate row \"$1\" is not a number; the rate stays $2").replace ("$2", String (rate)).replace ("$1", shownOutsideText (rates[0])));
    setFrameRate ((double) rate);
}
