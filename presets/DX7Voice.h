#pragma once
#include <cstdint>

namespace dx7
{
// One operator of a DX7 voice, as unpacked from the packed 128-byte voice layout.
struct DX7Operator
{
  uint8_t egRate[4] = {};
  uint8_t egLevel[4] = {};
  uint8_t breakPoint = 0;
  uint8_t leftDepth = 0;
  uint8_t rightDepth = 0;
  uint8_t leftCurve = 0; // 0 -LIN, 1 -EXP, 2 +EXP, 3 +LIN
  uint8_t rightCurve = 0;
  uint8_t rateScaling = 0;
  uint8_t detune = 7; // 7 is none
  uint8_t ampModSens = 0;
  uint8_t keyVelSens = 0;
  uint8_t outputLevel = 0;
  uint8_t oscMode = 0; // 0 ratio, 1 fixed
  uint8_t freqCoarse = 1;
  uint8_t freqFine = 0;
};

// A DX7 voice. ops[0] is operator 1, ops[5] operator 6 (the dump stores them reversed).
struct DX7Voice
{
  DX7Operator ops[6];
  uint8_t pitchEgRate[4] = {};
  uint8_t pitchEgLevel[4] = {50, 50, 50, 50};
  uint8_t algorithm = 0; // DX7 algorithm number minus one
  uint8_t feedback = 0;
  uint8_t oscSync = 0;
  uint8_t lfoSpeed = 0;
  uint8_t lfoDelay = 0;
  uint8_t lfoPitchModDepth = 0;
  uint8_t lfoAmpModDepth = 0;
  uint8_t lfoSync = 0;
  uint8_t lfoWave = 0;
  uint8_t pitchModSens = 0;
  uint8_t transpose = 24; // 24 is no transposition
  char name[11] = {};     // ten printable characters, then a zero byte
};

constexpr int kPackedVoiceSize = 128;
constexpr int kBulkVoiceCount = 32;
constexpr int kBulkMessageSize = 4104;
constexpr int kSingleMessageMinSize = 136;
} // namespace dx7
