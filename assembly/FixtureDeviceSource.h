/*
    Where effect scripts find their devices in the open show: a group's device
    numbers come from the show database (GroupModel), a device number leads to
    its PatchedFixtures row and from there to the fixture proxy the factory
    built for it. Nothing is kept between calls, so a reload never leaves a
    stale pointer here; the device pointers handed out are good until the next
    reload, which cannot run while a script runs.

    Install it with PythonEngine::setDeviceSource once a show is open. Called on
    the Python engine's thread (and the message thread, inside the scripting
    lock) while the message thread waits for the script.
*/
#pragma once

#include "engine/scripting/ScriptDevice.h"

class FixtureDeviceSource final : public ScriptDeviceSource
{
public:
    std::vector<int> getGroupDeviceNumbers (int groupId) override;
    ScriptDevice* findDevice (int deviceNumber) override;
    // Answered from the fixture library, not from the proxies.
    bool hasDimmer (int deviceNumber) override;
};
