/*
    A read-only layer whose value slots answer with the stage levels the engine
    gave it last (DmxEngine::getStageLevels): the level a layer must hold to
    leave the stage as it is, in the units an editor writes back. Fixture
    proxies bound to it read where a device stands. Owned by the engine, never
    in the layer list and never merged. Message thread.
*/
#pragma once

#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"

#include <array>

class StageLevelLayer final : public DmxEngineLayer
{
public:
    explicit StageLevelLayer (DmxEngine* owner) : DmxEngineLayer (owner) {}

    void setLevels (const std::array<uint8_t, maxOutputChannels>& newLevels) { levels = newLevels; }

    bool hasChannel (int) const override { return true; }
    uint8_t getStaticValue (int channel) const override;
    uint8_t getValue (int channel) const override;

private:
    std::array<uint8_t, maxOutputChannels> levels {};
};
