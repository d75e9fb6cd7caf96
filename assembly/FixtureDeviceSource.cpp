/*
 * Every answer is looked up afresh: a device number leads to its patch row, whose id finds the
 * fixture proxy and whose mode id finds the channels to search for a dimmer.
 */
#include "assembly/FixtureDeviceSource.h"

#include "database/FdFixtureModeModel.h"
#include "database/GroupModel.h"
#include "database/PatchedFixtureModel.h"
#include "fixtures/FixtureDefinitionStore.h"
#include "fixtures/FixtureProxyFactory.h"

std::vector<int> FixtureDeviceSource::getGroupDeviceNumbers (int groupId)
{
    return GroupModel (groupId).getDeviceNumbers();
}

ScriptDevice* FixtureDeviceSource::findDevice (int deviceNumber)
{
    PatchedFixtureModel fixture;
    fixture.findByDeviceNumber (deviceNumber);
    // An id of 0 means no row matched, so an unpatched number gives null without asking the
    // factory.
    if (fixture.getId() == 0)
        return nullptr;
    return FixtureProxyFactory::getInstance()->getFixtureProxy (fixture.getId());
}

bool FixtureDeviceSource::hasDimmer (int deviceNumber)
{
    PatchedFixtureModel fixture;
    fixture.findByDeviceNumber (deviceNumber);
    if (fixture.getId() == 0)
        return false;

    for (const auto& channel : FdFixtureModeModel (fixture.getFixtureModeId()).getChannels())
        if (FixtureDefinitionStore::getCategory (channel) == AttributeCategory::dimmer
            || channel.getStringColumn ("Name") == "Dimmer")
            return true;
    return false;
}
