// Streams interleaved 32-bit float frames into a WAV file (IEEE float, format 3).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter
{
public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates or truncates the file and writes a header for zero frames.
  bool Open(const std::string& path, uint32_t sampleRate, uint16_t channels);
  // Appends frames of `channels` interleaved samples each.
  bool Append(const float* interleaved, uint64_t frames);
  // Patches the sizes into the header and closes; false when anything failed on the way.
  bool Close();

  uint64_t FramesWritten() const { return mFrames; }

private:
  bool WriteHeader();

  std::FILE* mFile = nullptr;
  uint32_t mSampleRate = 0;
  uint16_t mChannels = 0;
  uint64_t mFrames = 0;
  bool mFailed = false;
};
