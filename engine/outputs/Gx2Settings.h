/*
    The standalone settings of a Gx2: the show header at the start of its show
    memory. Writing keeps the rest of the 4 KB settings area (the first frame
    records of the stored show): read the area, erase it, put the header with
    its CRC over its first 256 bytes, write it back and read it back to check.

    Threads: whichever thread uses the interface's memory at the time (the Gx2
    window on the message thread); takes only the driver lock.
*/
#pragma once

#include "engine/outputs/Gx2ShowHeader.h"

class DmxStroboxComms;

constexpr int gx2SettingsAreaSize = 4096;

// The header at the start of the show memory: its first 142 bytes are read,
// the rest of header is left as it was. False when the interface does not answer.
bool readGx2Settings (DmxStroboxComms& comms, Gx2ShowHeader& header);

// True only when the settings area reads back as written.
bool writeGx2Settings (DmxStroboxComms& comms, const Gx2ShowHeader& header);

// The same settings: bytes 0 to 253 equal (the CRC follows from them).
bool sameGx2Settings (const Gx2ShowHeader& a, const Gx2ShowHeader& b);

// The memory holds a show: the header begins with "SFA1" and counts at least one record.
bool holdsGx2Show (const Gx2ShowHeader& header);
