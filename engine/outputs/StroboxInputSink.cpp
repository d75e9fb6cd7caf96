/*
 * Holds one process-wide sink pointer; the release store and acquire load publish the object's
 * contents with it.
 */
#include "engine/outputs/StroboxInputSink.h"

#include <atomic>

namespace
{
std::atomic<StroboxInputSink*> installedSink { nullptr };
}

void setStroboxInputSink (StroboxInputSink* sink)
{
    installedSink.store (sink, std::memory_order_release);
}

StroboxInputSink* getStroboxInputSink()
{
    return installedSink.load (std::memory_order_acquire);
}
