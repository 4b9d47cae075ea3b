// Scala tuning files. Oracles: no crash; the row read is finite with degree 0 at 0; used
// as the user tuning it plays finite samples.
#include <cmath>
#include <string_view>

#include "presets/ZentarilParamIds.h"
#include "fuzz/FuzzPlayer.h"
#include "presets/ScalaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzPlayer& player = FuzzPlayer::Get();
  Zentaril& plug = player.Plug();
  ZentarilTuningRow row;
  ZentarilParseSclText(std::string_view(reinterpret_cast<const char*>(data), size), row);
  if (row[0] != 0.0) FuzzFail(".scl", "degree 0 is not the root");
  for (const double semitones : row)
    if (!std::isfinite(semitones)) FuzzFail(".scl", "a degree that is not finite");
  {
    IPlugTaskThread::ScopeLock lock;
    plug.UserScala().SetRow(0, row, "fuzz.scl");
    plug.GetParam(kTuning)->Set(ZentarilTuning::kTuningUser);
    plug.OnParamChange(kTuning);
  }
  player.ExpectFiniteOutput(".scl");
  player.Restore();
  return 0;
}
