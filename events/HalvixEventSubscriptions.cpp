/*
 * Holds the current subscriptions in one atomic pointer.
 */
#include "events/HalvixEventSubscriptions.h"

#include <atomic>

namespace
{
std::atomic<HalvixEventSubscriptions*> current { nullptr };
} // namespace

HalvixEventSubscriptions* HalvixEventSubscriptions::getCurrent()
{
    return current.load();
}

void HalvixEventSubscriptions::install (HalvixEventSubscriptions* subscriptions)
{
    current = subscriptions;
}

void HalvixEventSubscriptions::uninstall (HalvixEventSubscriptions* subscriptions)
{
    // Clears the entry only if it still holds this object, so a late uninstall cannot remove a
    // newer one.
    current.compare_exchange_strong (subscriptions, nullptr);
}
