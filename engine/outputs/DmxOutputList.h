/*
    The engine's outputs: one ArtNetOutput per Art-Net row and one
    DmxStroboxComms per Strobox row of the show's "DmxOutput" rows, in row
    order. configure rebuilds them from the rows' texts (as ThingModel::getValues
    gives them); clear deletes them.

    Threads: configure and clear on the message thread. The lists change only
    under the output lock; an interface is connected (which can take seconds
    and shows a progress window) without the lock, so the engine and the
    other outputs keep sending meanwhile. sendFrame and readInput run on the
    engine thread, which holds the output lock around them.
*/
#pragma once

#include "engine/outputs/ArtNetOutput.h"
#include "engine/outputs/DmxStroboxComms.h"

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

class DmxOutputList
{
public:
    explicit DmxOutputList (juce::CriticalSection& outputLock);
    ~DmxOutputList();

    // Rebuilds every output from the rows; false when there is no row at all
    // (after telling the user that nothing will be transmitted).
    bool configure (const juce::StringArray& rows, int universes = ArtNetOutput::maxUniverses);
    void clear();

    // configure from the open show's "DmxOutput" rows; when there was one,
    // frameRate also takes the "DmxRefreshRate" row's value when it is readable.
    // Returns whether there was a row (the caller then applies frameRate).
    bool configureFromShow (float& frameRate, int universes = ArtNetOutput::maxUniverses);

    // Engine thread, output lock held: each interface's input, then the frame to every output.
    void readInput (juce::uint32 frameTimeMicroseconds);
    void sendFrame (const juce::uint8* output, int universes = ArtNetOutput::maxUniverses);

    std::vector<std::unique_ptr<ArtNetOutput>> artNetOutputs;
    std::vector<std::unique_ptr<DmxStroboxComms>> stroboxOutputs;

private:
    juce::CriticalSection& outputLock;

    JUCE_DECLARE_NON_COPYABLE (DmxOutputList)
};
