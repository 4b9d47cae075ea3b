// The state chunk: raw inputs, and edits of a valid chunk (most raw inputs never get
// past the header). Oracles: no crash; a refused chunk changes nothing; after an accepted
// one the instrument plays finite samples in every slot.
#include <cstring>

#include "fuzz/FuzzPlayer.h"

namespace
{
const iplug::IByteChunk& ValidChunk()
{
  static const iplug::IByteChunk chunk = FuzzPlayer::Get().Save();
  return chunk;
}

// First byte even: the input is the chunk. Odd: a valid chunk with the input's edits,
// each a 16-bit position (scaled to the chunk), a length of 1..8 and that many bytes;
// the last edit's bytes run short at the input's end, and the second byte, when it is
// below 16, cuts the chunk there (in sixteenths).
iplug::IByteChunk ChunkFrom(const uint8_t* data, size_t size)
{
  iplug::IByteChunk chunk;
  if (size == 0 || (data[0] & 1) == 0)
  {
    chunk.PutBytes(data + (size ? 1 : 0), static_cast<int>(size ? size - 1 : 0));
    return chunk;
  }
  chunk = ValidChunk();
  const int full = chunk.Size();
  size_t at = 2;
  while (at + 3 <= size)
  {
    const uint32_t position = (static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8) *
                              static_cast<uint32_t>(full) / 65536u;
    const size_t length = std::min<size_t>(1 + data[at + 2] % 8, size - at - 3);
    at += 3;
    const size_t room = static_cast<size_t>(full) - position;
    std::memcpy(chunk.GetData() + position, data + at, std::min(length, room));
    at += length;
  }
  if (size > 1 && data[1] < 16) chunk.Resize(full * data[1] / 16);
  return chunk;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  FuzzPlayer& player = FuzzPlayer::Get();
  const iplug::IByteChunk chunk = ChunkFrom(data, size);
  const iplug::IByteChunk before = player.Save();
  const int end = player.Plug().UnserializeState(chunk, 0);
  if (end <= 0)
  {
    player.ExpectUnchanged(before, "state chunk");
    return 0;
  }
  if (end > chunk.Size()) FuzzFail("state chunk", "read past the end");
  player.ExpectFiniteOutputInEverySlot("state chunk");
  player.Restore();
  return 0;
}
