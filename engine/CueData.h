/*
    The playback records of a cue list: its name and cues, each cue with the
    levels and oscillators of its look, nine category timings, its finish
    action and its start triggers. Plain values with no database dependency:
    built by the data models on the message thread (or the export worker) and
    copied into the engine's layers, which own their copies.
*/
#pragma once

#include "core/AttributeCategory.h"
#include "engine/LookContent.h"
#include "events/SnapshotCueTrigger.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// One timing entry of a cue; entry i belongs to the attribute category whose
// stored number is i (entry 0: the cue's overall timing).
struct CueTiming
{
    int32_t group = 0;
    int32_t fadeInMs = 0;
    int32_t holdMs = 0;
    int32_t fadeOutMs = 0; // negative: no fade-out
    int32_t isExplicit = 0; // 1 when a time comes from the category's own columns
};

struct CueData
{
    int32_t cueId = 0;
    juce::String name;
    juce::String numberText;
    std::vector<ChannelLevel> levels;
    std::vector<OscillatorSetting> oscillators;
    std::vector<CueTiming> timings; // one per category number, 0 to highestAttributeCategory
    int32_t finishAction = 0;       // 1: stop the cue list when this cue has played
    std::vector<SnapshotCueTrigger> triggers; // empty: the cue starts without waiting
};

struct CuelistData
{
    juce::String name;
    std::vector<CueData> cues; // in playing order
};
