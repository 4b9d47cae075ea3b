#pragma once

namespace iplug
{
// Packs four characters with the first in the most significant byte.
constexpr int FourCC(const char (&s)[5])
{
  return (static_cast<int>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<int>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<int>(static_cast<unsigned char>(s[2])) << 8) | static_cast<int>(static_cast<unsigned char>(s[3]));
}

// What a plug-in tells the framework base about itself, in the base's field order.
struct Config
{
  int nParams = 0;
  int nPresets = 0;
  const char* channelIOStr = "";
  const char* pluginName = "";
  const char* productName = "";
  const char* mfrName = "";
  int vendorVersion = 0;
  int uniqueID = 0;
  int mfrID = 0;
  int latency = 0;
  bool plugDoesMidiIn = false;
  bool plugDoesMidiOut = false;
  bool plugDoesMPE = false;
  bool plugDoesChunks = false;
  int plugType = 0;
  bool plugHasUI = false;
  int plugWidth = 0;
  int plugHeight = 0;
  int plugMinWidth = 0;
  int plugMaxWidth = 0;
  int plugMinHeight = 0;
  int plugMaxHeight = 0;
  bool plugHostResize = false;
  const char* bundleID = "";
  const char* appGroupID = "";
};

// The host's transport for the current block.
struct ITimeInfo
{
  double mTempo = 120.0;
  double mSamplePos = -1.0;
  double mPPQPos = -1.0;
  double mLastBar = -1.0;
  double mCycleStart = -1.0;
  double mCycleEnd = -1.0;
  int mNumerator = 4;
  int mDenominator = 4;
  bool mTransportIsRunning = false;
  bool mTransportLoopEnabled = false;
  // mPPQPos holds the host's position (negative during a count-in).
  bool mHasPPQPos = false;
};

// Who changed a parameter, as the editor is told.
enum EParamSource
{
  kReset,
  kHost,
  kPresetRecall,
  kUI,
  kDelegate,
  kRecompile,
  kUnknown
};

using sample = double;
} // namespace iplug
