// Seeded random sequences of what hands and the show can do while a show control
// element is pressed, over every kind of element in edit mode and out of it (see
// ShowControlPressOwners.h). The player's owners run in the player's tests.
#include "ShowControlPressOwners.h"

namespace
{
struct ShowControlPressSequence : ShowControlFixture, ::testing::WithParamInterface<showcontrolpress::Spec>
{
};
} // namespace

TEST_P (ShowControlPressSequence, whatMustHoldHoldsAfterEveryStep)
{
    open (showcontrolpress::showSql());
    showcontrolpress::playSeeds (*this, GetParam(), folder.file ("ShowControl.lsf"));
}

TEST_P (ShowControlPressSequence, aSecondButtonStartsNoPressAndEndsNoInterruption)
{
    open (showcontrolpress::showSql());
    showcontrolpress::playSecondButtons (*this, GetParam(), folder.file ("ShowControl.lsf"));
}

INSTANTIATE_TEST_SUITE_P (Owners, ShowControlPressSequence, ::testing::ValuesIn (showcontrolpress::specs),
                          [] (const auto& owner) { return std::string (owner.param.name); });
