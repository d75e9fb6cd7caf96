/*
    The engine's per-channel patch tables (category, subcategory, default
    level, pan/tilt inversion, stepped channels) as one value, so that a patch can be built aside
    and swapped into the engine at once (DmxEngine::setPatchTables). Any thread
    may build one; the engine copies it under the engine layer lock.
*/
#pragma once

#include "core/AttributeCategory.h"

#include <array>
#include <cstdint>

// The tables hold this many channels; loops run over the engine's used channels.
constexpr int patchTableChannels = 4096;

struct PatchTables
{
    std::array<AttributeCategory, patchTableChannels> category {};
    std::array<int32_t, patchTableChannels> subcategory {};
    std::array<uint8_t, patchTableChannels> defaultLevel {};
    std::array<uint8_t, patchTableChannels> invert {};
    // 1 where the library marks the channel stepped (its levels pick slots, as a colour wheel's do).
    std::array<uint8_t, patchTableChannels> stepped {};
};
