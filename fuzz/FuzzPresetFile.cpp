// Preset files, loaded from disk the way the editor's browser loads them. Oracles: no
// crash; a file the loader refuses changes nothing; an accepted one plays finite samples.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fuzz/FuzzPlayer.h"

namespace
{
const std::string& InputPath()
{
  static const std::string path = [] {
    char name[] = "/tmp/zen-fuzz-preset-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) FuzzFail("preset file", "no temporary file");
    close(fd);
    return std::string(name);
  }();
  return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzPlayer& player = FuzzPlayer::Get();
  FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file) FuzzFail("preset file", "cannot write the input file");
  if (size && std::fwrite(data, 1, size, file) != size) FuzzFail("preset file", "short write");
  std::fclose(file);

  const iplug::IByteChunk before = player.Save();
  bool loaded = false;
  {
    IPlugTaskThread::ScopeLock lock;
    loaded = player.Plug().PresetFileStore().ApplyPresetFromFile(InputPath().c_str());
  }
  if (!loaded)
  {
    player.ExpectUnchanged(before, "preset file");
    return 0;
  }
  player.ExpectFiniteOutput("preset file");
  player.Restore();
  return 0;
}
