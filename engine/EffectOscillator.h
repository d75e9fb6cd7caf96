/*
    One effect oscillator of a layer: a periodic offset added to a channel,
    shaped by one of five process-wide waveform tables of 2000 samples. One
    cycle is 2,000,000 position units; the step per frame follows the period,
    the frame rate, the speed master and the layer's effect speed.
    Owned by its layer; used under the engine layer lock.
*/
#pragma once

#include <cstdint>

enum OscillatorWaveform
{
    waveformSine = 0,
    waveformSquare = 1,
    waveformTriangle = 2,
    waveformRampUp = 3,
    waveformRampDown = 4 // and any other value
};

class EffectOscillator
{
public:
    static constexpr int tableSize = 2000;
    static constexpr int32_t cycleUnits = 2'000'000;

    // Fills the five tables; the engine's constructor calls it, later calls change nothing.
    static void fillWaveformTables();
    static const int16_t* getWaveformTable (int waveform);

    explicit EffectOscillator (int waveform);

    void setPeriod (int periodMs, unsigned layerSpeed);
    void setWaveform (int waveform);
    void setPhase (int phase);
    void setLayerPhase (int phase);
    void resync();
    void setPulseWidth (int pulseWidth);
    // By frames frame steps; a fraction after a stall, so the phase keeps with the cue clocks.
    void advance (double frames = 1.0);
    int value() const;

    int getFineChannel() const { return fineChannel; }
    void setFineChannel (int channel) { fineChannel = channel; }
    int getAmplitude() const { return amplitude; }
    void setAmplitude (int perMille) { amplitude = perMille; }
    int getPeriod() const { return periodMs; }
    int getPhase() const { return phase; }
    int getPulseWidth() const { return pulseWidth; }
    int getWaveform() const { return waveform; }
    uint32_t getStep() const { return step; }
    int32_t getPosition() const { return position; }
    int getSquareThreshold() const { return squareThreshold; }
    bool isPaused() const { return paused; }
    void setPaused (bool shouldPause) { paused = shouldPause; }

private:
    void shiftPosition (int fromPhase, int toPhase);

    const int16_t* table = nullptr;
    int32_t fineChannel = -1;
    int32_t waveform = waveformSine;
    uint32_t step = 0;
    int32_t periodMs = 1000;
    uint16_t pulseWidth = 50;
    int32_t phase = 0;
    int32_t layerPhase = 0;
    int32_t position = 0;
    int32_t squareThreshold = 1000;
    bool paused = false;
    int32_t amplitude = 100;
};
