/*
 * Turns one stored row into a mapping in memory: the source picks which parser reads the event
 * text and which of the three event members it fills.
 */
#include "triggers/HalvixActionMapping.h"
#include "events/TriggerText.h"

bool HalvixActionMapping::fromRecord (const EventMappingRecord& row, HalvixActionMapping& mapping)
{
    // A mapping that is used again keeps nothing of its earlier row.
    mapping = {};
    mapping.source = row.source;
    mapping.action = row.action;
    mapping.actionParam = row.actionParam;

    switch (row.source)
    {
        case EventSource::keyboard: TriggerText::parseKeyDescription (row.event, mapping.key.key); return true;
        case EventSource::midi:     TriggerText::parseMidi (row.event, mapping.midi.message); return true;
        case EventSource::pendra:   TriggerText::parsePendra (row.event, mapping.pendra.event); return true;
        default:                    return false;
    }
}
