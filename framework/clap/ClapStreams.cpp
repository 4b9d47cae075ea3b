/*
 * Moves a whole byte chunk to or from a host stream that may handle fewer bytes per call than
 * asked.
 */
#include "framework/clap/ClapStreams.h"

#include <algorithm>

namespace iplug
{
bool ClapWriteChunk(const clap_ostream_t* stream, const IByteChunk& chunk)
{
  if (!stream || !stream->write) return false;
  const uint8_t* data = chunk.GetData();
  uint64_t remaining = static_cast<uint64_t>(chunk.Size());
  while (remaining > 0)
  {
    const int64_t written = stream->write(stream, data, remaining);
    // A count above what was offered would make the subtraction below wrap around, so it is an
    // error too.
    if (written <= 0 || static_cast<uint64_t>(written) > remaining) return false;
    data += written;
    remaining -= static_cast<uint64_t>(written);
  }
  return true;
}

bool ClapReadChunk(const clap_istream_t* stream, IByteChunk& chunk, int64_t maxBytes)
{
  if (!stream || !stream->read) return false;
  uint8_t buffer[16384];
  for (;;)
  {
    const int64_t got = stream->read(stream, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0 || got > static_cast<int64_t>(sizeof buffer)) return false;
    // Checked before appending, so bytes already in the chunk count towards the limit.
    if (chunk.Size() + got > maxBytes) return false;
    chunk.PutBytes(buffer, static_cast<int>(got));
  }
}
} // namespace iplug
