/*
    A read-only layer whose value slots answer with the engine's output levels
    (held level, grand master applied to intensity and the colours that mix; no direct override),
    so fixture proxies bound to it read what is being output. Owned by the
    engine, never in the layer list and never merged. Any thread; readers take
    the engine layer lock.
*/
#pragma once

#include "engine/DmxEngineLayer.h"

class LiveOutputLayer final : public DmxEngineLayer
{
public:
    explicit LiveOutputLayer (DmxEngine* owner) : DmxEngineLayer (owner) {}

    bool hasChannel (int) const override { return true; }
    uint8_t getStaticValue (int channel) const override;
    uint8_t getValue (int channel) const override;
};
