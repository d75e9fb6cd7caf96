/*
 * Defines the three ranked locks once and hands out references, so callers of one accessor share
 * the same lock.
 */
#include "engine/EngineLocks.h"

namespace
{
RankedLock engineLayerLock { LockRank::engineLayer, "engine layer" };
RankedLock outputLock { LockRank::output, "output" };
RankedLock rateLock { LockRank::rate, "rate" };
} // namespace

RankedLock& getEngineLayerLock() { return engineLayerLock; }
RankedLock& getOutputLock() { return outputLock; }
RankedLock& getRateLock() { return rateLock; }
