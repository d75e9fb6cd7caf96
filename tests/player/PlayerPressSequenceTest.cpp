// The random press sequences of the show control's owners (showcontrol/ShowControlPressOwners.h)
// in the player's show control window, over the same show as in Lumetra.
#include "PlayerFixture.h"
#include "showcontrol/ShowControlPressOwners.h"

namespace
{
struct PlayerPressSequence : PlayerFixture, ::testing::WithParamInterface<showcontrolpress::Spec>
{
};
} // namespace

TEST_P (PlayerPressSequence, whatMustHoldHoldsAfterEveryStep)
{
    const auto show = makeShow (showcontrolpress::showSql());
    startPlayer (show.getFullPathName());
    ASSERT_NE (getShowControlWindow(), nullptr);
    showcontrolpress::playSeeds (*this, GetParam(), show);
}

TEST_P (PlayerPressSequence, aSecondButtonStartsNoPressAndEndsNoInterruption)
{
    const auto show = makeShow (showcontrolpress::showSql());
    startPlayer (show.getFullPathName());
    ASSERT_NE (getShowControlWindow(), nullptr);
    showcontrolpress::playSecondButtons (*this, GetParam(), show);
}

INSTANTIATE_TEST_SUITE_P (Owners, PlayerPressSequence, ::testing::ValuesIn (showcontrolpress::specs),
                          [] (const auto& owner) { return std::string (owner.param.name); });
