/*
 * Reads, rewrites and compares the header at the start of a Gx2's show memory. writeGx2Settings
 * works on a copy of the whole settings area, and the first step that fails ends it with false.
 */
#include "engine/outputs/Gx2Settings.h"
#include "engine/outputs/DmxStroboxComms.h"

#include <cstring>
#include <vector>

bool readGx2Settings (DmxStroboxComms& comms, Gx2ShowHeader& header)
{
    return comms.readShowHeader (header.data());
}

bool writeGx2Settings (DmxStroboxComms& comms, const Gx2ShowHeader& header)
{
    std::vector<uint8_t> area (gx2SettingsAreaSize, 0);
    // The order matters: a failed read returns before the erase, so the frame records behind the
    // header are not wiped without a copy.
    if (! comms.readMemory (area.data(), gx2SettingsAreaSize) || ! comms.eraseSettingsArea())
        return false;

    Gx2ShowHeader written = header;
    written.updateCrc();
    std::memcpy (area.data(), written.data(), Gx2ShowHeader::size);

    const juce::MemoryBlock block (area.data(), area.size());
    int position = 0;
    // Only a position of -1, set by writeMemoryBlock through its reference, ends the loop with
    // success.
    while (position != -1)
        if (! comms.writeMemoryBlock (position, block))
            return false;

    std::vector<uint8_t> readBack (gx2SettingsAreaSize, 0);
    return comms.readMemory (readBack.data(), gx2SettingsAreaSize) && readBack == area;
}

bool sameGx2Settings (const Gx2ShowHeader& a, const Gx2ShowHeader& b)
{
    return std::memcmp (a.data(), b.data(), Gx2ShowHeader::size - 2) == 0;
}

bool holdsGx2Show (const Gx2ShowHeader& header)
{
    return std::memcmp (header.data(), "SFA1", 4) == 0 && header.getRecordCount() != 0;
}
