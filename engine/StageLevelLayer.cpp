/*
 * Answers both value queries from one stored array of levels, with 0 for channels outside it.
 */
#include "engine/StageLevelLayer.h"

uint8_t StageLevelLayer::getStaticValue (int channel) const
{
    return getValue (channel);
}

uint8_t StageLevelLayer::getValue (int channel) const
{
    return channel >= 0 && channel < maxOutputChannels ? levels[(size_t) channel] : 0;
}
