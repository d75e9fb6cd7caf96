/*
    The engine's form of a look: the channel levels it sets and the oscillators
    its effects start. A plain value record with no database dependency; built
    by the look content builder on the message thread and copied into layers.
*/
#pragma once

#include <cstdint>
#include <vector>

struct ChannelLevel
{
    uint16_t channel = 0; // absolute channel: universe × 512 + channel
    uint8_t level = 0;
};

struct OscillatorSetting
{
    int32_t channel = 0;      // the coarse channel of a 16-bit attribute
    int32_t fineChannel = -1; // receives the low byte; -1 = none
    int32_t waveform = 0;     // OscillatorWaveform
    int32_t periodMs = 0;
    int32_t phase = 0;        // 0..65535 for one period
    uint16_t amplitude = 0;   // per mille of the full range
    uint16_t pulseWidth = 0;  // hundredths of a percent
};

struct LookContent
{
    std::vector<ChannelLevel> levels;           // ascending by channel
    std::vector<OscillatorSetting> oscillators; // ascending by channel
};
