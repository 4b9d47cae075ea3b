// Space table files (.spc), read from a file as the wave bank is. Oracles: no crash; a
// table that is accepted has a frame count in range and only finite, bounded samples
// and scales where the voices read them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "space/SpaceTableFile.h"

namespace
{
[[noreturn]] void Fail(const char* detail)
{
  std::fprintf(stderr, "fuzz check failed: .spc: %s\n", detail);
  std::abort();
}

const std::string& InputPath()
{
  static const std::string path = [] {
    char name[] = "/tmp/zen-fuzz-spc-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) Fail("no temporary file");
    close(fd);
    return std::string(name);
  }();
  return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file) Fail("cannot write the input file");
  if (size && std::fwrite(data, 1, size, file) != size) Fail("short write of the input file");
  std::fclose(file);

  for (const int curve : {0, 1}) // Longitude, then Latitude with arrays 3 and 4
  {
    SpaceTableKey request;
    request.curve = static_cast<uint8_t>(curve);
    const std::shared_ptr<const SpaceTable> table = ReadSpaceTableFile(InputPath().c_str(), request);
    if (!table) continue;
    const int frames = table->FrameCount();
    if (frames < 1 || frames > SpaceTable::kMaxFrames) Fail("a frame count out of range");
    for (int n = 0; n < 6; ++n)
    {
      // The voices read the view: an absent array's header scale is kept as stored, unread.
      const double scale = table->view.scale[n];
      if (!std::isfinite(scale) || std::fabs(scale) > kSpaceMaxMagnitude) Fail("a scale out of range");
      const double* samples = table->Array(n);
      if (!samples) continue;
      for (int i = 0; i < table->SampleCount(); ++i)
        if (!std::isfinite(samples[i]) || std::fabs(samples[i]) > kSpaceMaxMagnitude) Fail("a sample out of range");
    }
  }
  return 0;
}
