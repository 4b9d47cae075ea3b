// In-memory clap_istream_t / clap_ostream_t. A chunk limit makes each read or write
// move at most that many bytes, to prove the plug-in loops over partial transfers.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/clap/clap_abi.h"

class MemoryOStream
{
public:
  explicit MemoryOStream(size_t maxChunk = 0);
  MemoryOStream(const MemoryOStream&) = delete;
  MemoryOStream& operator=(const MemoryOStream&) = delete;

  const clap_ostream_t* Stream() const { return &mStream; }
  const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
  static int64_t Write(const clap_ostream_t* stream, const void* buffer, uint64_t size);

  std::vector<uint8_t> mBytes;
  size_t mMaxChunk;
  clap_ostream_t mStream;
};

class MemoryIStream
{
public:
  explicit MemoryIStream(const std::vector<uint8_t>& bytes, size_t maxChunk = 0);
  MemoryIStream(const MemoryIStream&) = delete;
  MemoryIStream& operator=(const MemoryIStream&) = delete;

  const clap_istream_t* Stream() const { return &mStream; }

private:
  static int64_t Read(const clap_istream_t* stream, void* buffer, uint64_t size);

  const std::vector<uint8_t>& mBytes;
  size_t mPos = 0;
  size_t mMaxChunk;
  clap_istream_t mStream;
};
