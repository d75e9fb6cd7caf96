/*
 * Holds one process-wide atomic flag, false at start, behind a release-store setter and an
 * acquire-load getter.
 */
#include "engine/PatchLoadedFlag.h"

#include <atomic>

namespace
{
std::atomic<bool> patchLoaded { false };
} // namespace

void setPatchLoaded (bool loaded) { patchLoaded.store (loaded, std::memory_order_release); }
bool isPatchLoaded() { return patchLoaded.load (std::memory_order_acquire); }
