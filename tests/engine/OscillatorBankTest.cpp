/*
 * Fills one bank with five channels out of order, then checks walking, lookup, replacement and
 * clearing on it, each step relying on what earlier ones left.
 */
#include "engine/OscillatorBank.h"

#include <gtest/gtest.h>

#include <vector>

TEST (OscillatorBank, walksInChannelOrderWhateverTheOrderOfCreation)
{
    OscillatorBank bank;
    bool created = false;
    for (int channel : { 300, 7, 4095, 0, 42 })
    {
        // The amplitude marks each oscillator with its channel (4095 gives 95), so the walk below
        // catches one paired with the wrong channel.
        bank.findOrCreate (channel, waveformSine, created).setAmplitude (channel % 1000);
        EXPECT_TRUE (created);
    }
    bank.findOrCreate (42, waveformSquare, created);
    EXPECT_FALSE (created);
    EXPECT_EQ (bank.size(), 5);

    std::vector<int> channels;
    bank.forEach ([&] (int channel, EffectOscillator& osc) {
        channels.push_back (channel);
        EXPECT_EQ (osc.getAmplitude(), channel % 1000);
    });
    EXPECT_EQ (channels, (std::vector<int> { 0, 7, 42, 300, 4095 }));
    ASSERT_NE (bank.find (300), nullptr);
    EXPECT_EQ (bank.find (300)->getAmplitude(), 300);
    EXPECT_EQ (bank.find (301), nullptr);
    EXPECT_EQ (bank.find (4096), nullptr);

    EffectOscillator replacement (waveformTriangle);
    // Channel 7 is already filled, so the count must stay at five.
    bank.set (7, replacement);
    EXPECT_EQ (bank.find (7)->getWaveform(), waveformTriangle);
    EXPECT_EQ (bank.size(), 5);

    bank.clear();
    EXPECT_TRUE (bank.empty());
    EXPECT_EQ (bank.find (7), nullptr);
    // Created again, as the clear dropped channel 7.
    bank.findOrCreate (7, waveformSine, created);
    EXPECT_TRUE (created);
}
