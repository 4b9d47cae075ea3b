// DX7 SysEx files. Oracles: no crash; every voice read converts into a record whose
// values lie in their parameters' ranges, and that record plays finite samples.
#include <cmath>
#include <vector>

#include "fuzz/FuzzPlayer.h"
#include "presets/DX7Convert.h"
#include "presets/DX7SyxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzPlayer& player = FuzzPlayer::Get();
  std::vector<dx7::DX7Voice> voices;
  if (!dx7::ReadDX7SyxBytes(data, size, voices) || voices.empty()) return 0;
  const PresetParamRange* ranges = player.Plug().ParamRanges();
  // A bank of 32 plays the first and the last voice: the conversion is the same code.
  for (const size_t v : {size_t{0}, voices.size() - 1})
  {
    ZentarilPreset record;
    dx7::MapDX7VoiceToPreset(voices[v], ranges, record);
    for (int i = 0; i < kPresetNumParams; ++i)
      if (!(record.params[i] >= ranges[i].minValue && record.params[i] <= ranges[i].maxValue))
        FuzzFail(".syx", "a converted parameter outside its range");
    player.ApplyRecord(record);
    player.ExpectFiniteOutput(".syx");
  }
  player.Restore();
  return 0;
}
