#pragma once
#include "engine/EngineShared.h"
#include "engine/EnvCurveBuilder.h"

// The tables every voice reads, built whole off the audio thread from the
// curve handles and handed over in one pointer store: the envelope stage
// tables of the six oscillators and of the mono envelope, and the key-scaling
// gains. A new set starts as straight stages and unity gains.
struct VoiceTables
{
  EnvCurveBuilder::OscEnvTables osc;
  EnvCurveBuilder::OscDecay2Tables decay2;
  EnvCurveBuilder::MonoEnvTables mono;
  double klsGain[kNumOscs][kKlsTableSize];
  // Per oscillator, how many key-scaling rows the audio thread had rebuilt
  // (ZentarilDSP::KlsAudioCount) when this row was built: it holds those.
  uint64_t klsAudioCount[kNumOscs] = {};

  VoiceTables()
  {
    for (int i = 0; i < zlut::kEnvLUTSize; ++i)
    {
      const double x = i / double(zlut::kEnvLUTSize - 1);
      for (int k = 0; k < kNumOscs; ++k)
      {
        osc[k][0][i] = osc[k][2][i] = x;
        osc[k][1][i] = 1.0 - x; // with decay2, level = 1 - (1 - sustain) x
        decay2[k][i] = x;
      }
      for (auto& stage : mono) stage[i] = x;
    }
    for (auto& gains : klsGain)
      for (double& g : gains) g = 1.0;
  }
};
