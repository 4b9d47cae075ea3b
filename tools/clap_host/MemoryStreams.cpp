/*
 * Lets a plug-in save to and load from memory through CLAP stream callbacks, which return the
 * number of bytes moved, or -1 for a null buffer.
 */
#include "tools/clap_host/MemoryStreams.h"

#include <algorithm>
#include <cstring>

MemoryOStream::MemoryOStream(size_t maxChunk) : mMaxChunk(maxChunk)
{
  mStream.ctx = this;
  mStream.write = &Write;
}

int64_t MemoryOStream::Write(const clap_ostream_t* stream, const void* buffer, uint64_t size)
{
  MemoryOStream* self = static_cast<MemoryOStream*>(stream->ctx);
  if (size == 0) return 0;
  if (!buffer) return -1;
  uint64_t n = size;
  // A limit of 0 means none. With a limit of 3, a write of 10 bytes stores 3 and returns 3, and
  // the caller has to offer the rest again.
  if (self->mMaxChunk) n = std::min<uint64_t>(n, self->mMaxChunk);
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  self->mBytes.insert(self->mBytes.end(), bytes, bytes + n);
  return int64_t(n);
}

// Keeps a reference, so the bytes must outlive the stream.
MemoryIStream::MemoryIStream(const std::vector<uint8_t>& bytes, size_t maxChunk) : mBytes(bytes), mMaxChunk(maxChunk)
{
  mStream.ctx = this;
  mStream.read = &Read;
}

int64_t MemoryIStream::Read(const clap_istream_t* stream, void* buffer, uint64_t size)
{
  MemoryIStream* self = static_cast<MemoryIStream*>(stream->ctx);
  if (size == 0) return 0;
  if (!buffer) return -1;
  // The position never passes the size, so this cannot wrap; at the end it gives 0, the mark for
  // end of stream.
  uint64_t n = std::min<uint64_t>(size, self->mBytes.size() - self->mPos);
  if (self->mMaxChunk) n = std::min<uint64_t>(n, self->mMaxChunk);
  if (n) std::memcpy(buffer, self->mBytes.data() + self->mPos, n);
  self->mPos += n;
  return int64_t(n);
}
