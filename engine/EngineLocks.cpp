#include "engine/EngineLocks.h"

namespace
{
juce::CriticalSection engineLayerLock;
juce::CriticalSection outputLock;
juce::CriticalSection rateLock;
} // namespace

juce::CriticalSection& getEngineLayerLock() { return engineLayerLock; }
juce::CriticalSection& getOutputLock() { return outputLock; }
juce::CriticalSection& getRateLock() { return rateLock; }
