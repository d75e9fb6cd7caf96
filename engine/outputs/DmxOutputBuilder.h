/*
    Turns the show's "DmxOutput" rows (the texts ThingModel::getValues gives)
    into outputs: one ArtNetOutput per Art-Net row and one DmxStroboxComms per
    Strobox row, in row order. Malformed rows are refused with a log line.

    Message thread. Each output is handed to add as soon as it exists; a Strobox
    interface is connected (seconds, with its progress window) before that and
    without any lock held, so the engine and the outputs already added keep
    sending while it connects. add takes the output lock itself.
*/
#pragma once

#include "engine/DmxOutput.h"

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

// False when there is no row at all, after telling the user that nothing will be transmitted.
bool buildDmxOutputs (const juce::StringArray& rows, int universes,
                      const std::function<void (std::unique_ptr<DmxOutput>)>& add);
