#pragma once

// Where an oscillator's wave comes from: the values of "Osc%d WaveMode" and their names.
enum WaveMode : int
{
  kWaveModeSine,
  kWaveModeTable,
  kWaveModeMorph,
  kWaveModeSpace,
  kNumWaveModes
};

inline constexpr const char* kWaveModeNames[kNumWaveModes] = {"Sine", "Table", "Morph", "Space"};
