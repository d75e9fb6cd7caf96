/*
 * Checks the effect oscillator's arithmetic: table samples, step per frame, square threshold and
 * phase. A cycle is 2,000,000 position units, 1000 for each of the 2000 table entries. Tests of
 * the step use the engine fixture, because the step depends on the speed master as well as on the
 * period; the others build an oscillator alone.
 */
#include "EngineFixture.h"

#include "engine/EffectOscillator.h"

TEST (EffectOscillator, waveformTablesHoldTheirSamples)
{
    struct Sample { int waveform, index, value; };
    const Sample samples[] = {
        { waveformSine, 0, 0 }, { waveformSine, 250, 23178 }, { waveformSine, 500, 32766 },
        { waveformSine, 1000, -51 }, { waveformSine, 1999, 0 },
        { waveformSquare, 999, 32767 }, { waveformSquare, 1000, -32767 },
        { waveformTriangle, 250, 16383 }, { waveformTriangle, 500, 32767 }, { waveformTriangle, 1500, -32767 },
        { waveformRampUp, 999, 32734 }, { waveformRampUp, 1000, -32767 },
        { waveformRampDown, 999, -32734 }, { waveformRampDown, 1000, 32767 },
        { 9, 999, -32734 }, // any other value is a ramp down
    };
    for (const auto& s : samples)
        EXPECT_EQ (EffectOscillator::getWaveformTable (s.waveform)[s.index], s.value)
            << "waveform " << s.waveform << " index " << s.index;
}

TEST_F (EngineFixture, oscillatorStepFollowsPeriodRateAndSpeedMaster)
{
    // 2,000,000 units over 24 frames, cut to a whole number; doubling the speed master doubles it.
    EXPECT_EQ (EffectOscillator (waveformSine).getStep(), 83333u); // 24 fps, 1000 ms
    engine.setSpeed (20000);
    EXPECT_EQ (EffectOscillator (waveformSine).getStep(), 166666u);

    engine.setSpeed (10000);

    EffectOscillator osc (waveformSine);
    // Twice the period at half the speed gives a quarter of the step: 83,333 / 4 = 20,833.
    osc.setPeriod (2000, 5000); // the layer's effect speed at half
    EXPECT_EQ (osc.getStep(), 20833u);
    osc.setPeriod (0, 10000); // a period of 0 leaves the step
    EXPECT_EQ (osc.getStep(), 20833u);
}

TEST_F (EngineFixture, setSpeedRetimesRunningOscillatorsAtOnce)
{
    auto& layer = addLayer();
    layer.setOscillator (0, 10, waveformSine, 1000, 0, 1000, 5000);
    EXPECT_EQ (layer.getOscillator (10)->getStep(), 83333u);
    engine.setSpeed (20000);
    // No setPeriod comes between, so setSpeed itself must reach oscillators already on a layer.
    EXPECT_EQ (layer.getOscillator (10)->getStep(), 166666u);
}

TEST (EffectOscillator, pulseWidthSetsTheSquareThreshold)
{
    EffectOscillator osc (waveformSquare);
    osc.setPulseWidth (50); // the stored default: threshold unchanged
    EXPECT_EQ (osc.getSquareThreshold(), 1000);
    // 2500 of 10,000 is a quarter of the 2000 entries, hence 500.
    osc.setPulseWidth (2500);
    EXPECT_EQ (osc.getSquareThreshold(), 500);
    osc.setPulseWidth (20000);
    EXPECT_EQ (osc.getPulseWidth(), 9999);
    osc.setPulseWidth (0x10000); // low 16 bits are 0: becomes 1
    EXPECT_EQ (osc.getPulseWidth(), 1);
}

TEST (EffectOscillator, phaseShiftsThePositionAndResyncRestartsAtThePhases)
{
    EffectOscillator osc (waveformSine);
    // 32768 of 65536 is half a cycle.
    osc.setPhase (32768);
    EXPECT_EQ (osc.getPosition(), 1'000'000);
    osc.setPhase (65535); // 32767 more: 999 table steps (truncated before × 1000)
    EXPECT_EQ (osc.getPosition(), 1'999'000);

    EffectOscillator other (waveformSine);
    other.setPhase (65535);
    EXPECT_EQ (other.getPosition(), 0); // 2,000,000 wraps to no shift
    other.setLayerPhase (16384);
    EXPECT_EQ (other.getPosition(), 500'000);
    // Moves the position off its start, so that resync has something to restore.
    other.advance();
    other.resync();
    EXPECT_EQ (other.getPosition(), 500'000); // layer phase again; the own phase wraps to no shift
}
