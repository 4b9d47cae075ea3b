/*
 * Writes a WAV file whose length is unknown until the end. Open puts down a header for zero
 * frames, Append adds samples and counts frames, and Close seeks back to write the header again
 * with the final sizes. The first failure is remembered in mFailed, after which Append refuses and
 * Close reports false.
 */
#include "tools/clap_host/WavWriter.h"

#include <array>
#include <cstring>
#include <limits>

namespace
{

constexpr uint16_t kFormatIeeeFloat = 3;
// 12 bytes RIFF, 26 fmt, 12 fact and 8 for the data header.
constexpr uint32_t kHeaderBytes = 58; // RIFF + fmt (18) + fact + data headers

void PutU16(uint8_t* p, uint16_t v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v)
{
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

} // namespace

WavWriter::~WavWriter()
{
  // The result is lost here; callers who need to know whether the file is complete call Close
  // themselves.
  if (mFile) Close();
}

bool WavWriter::Open(const std::string& path, uint32_t sampleRate, uint16_t channels)
{
  if (mFile) Close();
  if (sampleRate == 0 || channels == 0) return false;
  mFile = std::fopen(path.c_str(), "wb");
  if (!mFile) return false;
  mSampleRate = sampleRate;
  mChannels = channels;
  // Reset before WriteHeader, which takes its sizes from the frame count.
  mFrames = 0;
  mFailed = false;
  if (!WriteHeader())
  {
    Close();
    return false;
  }
  return true;
}

bool WavWriter::Append(const float* interleaved, uint64_t frames)
{
  if (!mFile || mFailed) return false;
  const uint64_t samples = frames * mChannels;
  // RIFF sizes are 32-bit: refuse to grow past them rather than write a broken file.
  const uint64_t dataBytes = (mFrames + frames) * mChannels * sizeof(float);
  // The RIFF size leaves out its own first 8 bytes. In stereo the limit is 536870905 frames, about
  // 3.1 hours at 48000 Hz.
  if (dataBytes + kHeaderBytes - 8 > std::numeric_limits<uint32_t>::max())
  {
    mFailed = true;
    return false;
  }
  static_assert(sizeof(float) == 4);
  // Samples go out little-endian; x86-64 already stores them that way.
  if (std::fwrite(interleaved, sizeof(float), samples, mFile) != samples)
  {
    mFailed = true;
    return false;
  }
  mFrames += frames;
  return true;
}

bool WavWriter::Close()
{
  if (!mFile) return false;
  // After a failure the header is not rewritten and keeps its zero sizes.
  bool ok = !mFailed && std::fseek(mFile, 0, SEEK_SET) == 0 && WriteHeader();
  // Closing flushes buffered data, so a write error may show up only now.
  if (std::fclose(mFile) != 0) ok = false;
  mFile = nullptr;
  return ok;
}

bool WavWriter::WriteHeader()
{
  const uint32_t blockAlign = uint32_t(mChannels) * sizeof(float);
  // Fits 32 bits because Append refuses frames beyond that.
  const uint32_t dataBytes = uint32_t(mFrames * blockAlign);
  std::array<uint8_t, kHeaderBytes> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // One stereo frame gives 50 + 8 = 58.
  PutU32(&h[4], kHeaderBytes - 8 + dataBytes);
  std::memcpy(&h[8], "WAVE", 4);
  std::memcpy(&h[12], "fmt ", 4);
  PutU32(&h[16], 18);
  PutU16(&h[20], kFormatIeeeFloat);
  PutU16(&h[22], mChannels);
  PutU32(&h[24], mSampleRate);
  PutU32(&h[28], mSampleRate * blockAlign);
  PutU16(&h[32], uint16_t(blockAlign));
  PutU16(&h[34], 32);
  PutU16(&h[36], 0); // no extension bytes
  // Non-PCM formats carry a fact chunk with the frame count.
  std::memcpy(&h[38], "fact", 4);
  PutU32(&h[42], 4);
  PutU32(&h[46], uint32_t(mFrames));
  std::memcpy(&h[50], "data", 4);
  PutU32(&h[54], dataBytes);
  if (std::fwrite(h.data(), 1, h.size(), mFile) != h.size())
  {
    mFailed = true;
    return false;
  }
  return true;
}
