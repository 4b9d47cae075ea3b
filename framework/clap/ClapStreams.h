#pragma once
#include <cstdint>

#include "framework/clap/clap_abi.h"
#include "framework/plug/IByteChunk.h"

namespace iplug
{
// Writes all of `chunk`, looping over partial writes; false on an error or a stalled stream.
bool ClapWriteChunk(const clap_ostream_t* stream, const IByteChunk& chunk);

// Reads the stream to its end into `chunk`, looping over partial reads; false on an
// error or when the stream holds more than `maxBytes`.
bool ClapReadChunk(const clap_istream_t* stream, IByteChunk& chunk, int64_t maxBytes);
} // namespace iplug
