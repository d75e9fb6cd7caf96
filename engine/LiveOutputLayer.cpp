/*
 * Answers both value getters with the engine's current output for the channel, or 0 without an
 * engine.
 */
#include "engine/LiveOutputLayer.h"

#include "engine/DmxEngine.h"
#include "engine/EngineLocks.h"

uint8_t LiveOutputLayer::getStaticValue (int channel) const
{
    return getValue (channel);
}

uint8_t LiveOutputLayer::getValue (int channel) const
{
    const ScopedRankedLock sl (getEngineLayerLock());
    return engine != nullptr ? engine->getOutputValue (channel) : 0;
}
