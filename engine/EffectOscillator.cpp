/*
 * Turns a running position within a wave cycle into a signed channel offset. The position is the
 * shared state: advance adds the step to it, the phase setters and resync shift or rebuild it, and
 * value divides it by 1000 to pick a sample. It must stay within 0..1,999,999, because value
 * indexes the table without a check. A new period changes the step alone, so the wave goes on from
 * where it stands; a changed frame rate or speed master reaches the step at the next setPeriod.
 */
#include "engine/EffectOscillator.h"

#include "engine/DmxEngine.h"
#include "engine/EngineLocks.h"

#include <array>
#include <cmath>
#include <mutex>

namespace
{
std::array<std::array<int16_t, EffectOscillator::tableSize>, 5> tables {};
std::once_flag tablesFilled;

// One correction is enough while phases stay within 0..65535: a shift is then at most one full
// cycle, so 1,500,000 + 2,000,000 comes back to 1,500,000.
int32_t wrapOnce (int64_t position)
{
    if (position < 0)
        position += EffectOscillator::cycleUnits;
    else if (position >= EffectOscillator::cycleUnits)
        position -= EffectOscillator::cycleUnits;
    return (int32_t) position;
}

// One cycle of the phase range 0..65535 in position units, truncated per step.
int64_t phaseToUnits (int phaseDelta)
{
    // Dividing before the last multiplication gives whole samples: a delta of 32768 becomes 1000
    // samples, 1,000,000 units.
    return (int64_t) phaseDelta * 2000 / 65535 * 1000;
}

uint32_t stepFor (int periodMs, unsigned layerSpeed)
{
    const auto speed = (uint64_t) (uint32_t) DmxEngine::getSpeed();
    const double rate = DmxEngine::getFrameRate();
    // A period of 1000 ms at 40 frames a second gives 50,000 units, a cycle in 40 frames. Both
    // speeds count in ten-thousandths, so 5000 halves that to 25,000.
    auto s = (uint64_t) (unsigned) (2'000'000'000.0 / ((double) (unsigned) periodMs * rate));
    s = s * speed / 10000;
    s = s * layerSpeed / 10000;
    return (uint32_t) s;
}
} // namespace

void EffectOscillator::fillWaveformTables()
{
    std::call_once (tablesFilled, [] {
        for (int i = 0; i < tableSize; ++i)
        {
            const float a = (float) i * 6.2831855f / 1999.0f;
            tables[waveformSine][(size_t) i] = (int16_t) std::trunc (std::sin ((double) a) * 32767.0);
            tables[waveformSquare][(size_t) i] = (int16_t) (i < 1000 ? 32767 : -32767);
            tables[waveformTriangle][(size_t) i] = (int16_t) (i < 500    ? i * 32767 / 500
                                                              : i < 1500 ? (1000 - i) * 32767 / 500
                                                                         : (i - 2000) * 32767 / 500);
            // Both ramps start at 0 and jump in mid-cycle: this one reaches 32734 at sample 999,
            // then climbs from -32767 at sample 1000 back towards 0.
            tables[waveformRampUp][(size_t) i] = (int16_t) (i < 1000 ? i * 32767 / 1000 : (i - 2000) * 32767 / 1000);
            tables[waveformRampDown][(size_t) i] = (int16_t) (i < 1000 ? -(i * 32767) / 1000 : (2000 - i) * 32767 / 1000);
        }
    });
}

const int16_t* EffectOscillator::getWaveformTable (int waveform)
{
    fillWaveformTables();
    const int index = waveform >= waveformSine && waveform <= waveformRampDown ? waveform : waveformRampDown;
    return tables[(size_t) index].data();
}

EffectOscillator::EffectOscillator (int newWaveform)
{
    step = stepFor (periodMs, 10000);
    setWaveform (newWaveform);
}

void EffectOscillator::setPeriod (int newPeriodMs, unsigned layerSpeed)
{
    periodMs = newPeriodMs;
    if (newPeriodMs == 0)
        return; // a period of 0 leaves the step as it is
    const ScopedRankedLock sl (getRateLock());
    step = stepFor (newPeriodMs, layerSpeed);
}

void EffectOscillator::setWaveform (int newWaveform)
{
    waveform = newWaveform;
    table = getWaveformTable (newWaveform);
}

void EffectOscillator::shiftPosition (int fromPhase, int toPhase)
{
    position = wrapOnce ((int64_t) position + phaseToUnits (toPhase - fromPhase));
}

void EffectOscillator::setPhase (int newPhase)
{
    if (newPhase == phase)
        return;
    shiftPosition (phase, newPhase);
    phase = newPhase;
}

void EffectOscillator::setLayerPhase (int newPhase)
{
    shiftPosition (layerPhase, newPhase);
    layerPhase = newPhase;
}

void EffectOscillator::resync()
{
    // Rebuilt from the two phases alone, so oscillators with equal phases line up again however
    // long each has run.
    position = wrapOnce (phaseToUnits (layerPhase));
    if (phase != 0)
        shiftPosition (0, phase);
}

void EffectOscillator::setPulseWidth (int newPulseWidth)
{
    int p = newPulseWidth & 0xFFFF;
    if (p > 10000)
        p = 9999;
    if (p == 0)
        p = 1;
    if (p == pulseWidth)
        return;
    pulseWidth = (uint16_t) p;
    // The threshold is a sample index: 5000 gives 1000, high for half the cycle.
    squareThreshold = p * 2000 / 10000;
}

void EffectOscillator::advance (double frames)
{
    const auto units = frames == 1.0 ? (int64_t) step : std::llround ((double) step * frames);
    position = (int32_t) (((int64_t) position + units % cycleUnits) % cycleUnits);
}

int EffectOscillator::value() const
{
    if (paused || amplitude == 0)
        return 0;
    const int index = position / 1000;
    int sample;
    // The square table has its edge fixed at sample 1000; comparing with the threshold lets the
    // pulse width move it.
    if (waveform == waveformSquare)
        sample = index < squareThreshold ? 32767 : -32767;
    else
        sample = table[index];
    return sample * amplitude / 1000;
}
