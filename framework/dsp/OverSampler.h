#pragma once
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "framework/dsp/HalfBandFilter.h"

namespace iplug
{
// A fixed underlying type: a factor read from a host or a chunk may hold any int, which
// ClampFactor then takes into range without undefined behaviour.
enum EFactor : int
{
  kNone = 0,
  k2x,
  k4x,
  k8x,
  k16x,
  kNumFactors
};

// Runs a block callback at 2, 4, 8 or 16 times the host rate: the inputs are
// interpolated up, the callback renders at the high rate into the oversampler's own
// buffers, and its outputs are decimated back into the caller's outputs. Each octave
// of rate change is one half-band stage (HalfBandFilter.h): flat to 0.45 of the base
// rate, at least 100 dB rejection of everything that would fold onto that band.
//
// Reset sizes every buffer for its block size times the largest factor, so switching
// the factor later (on the audio thread) never allocates, and ProcessBlock never
// allocates. A block longer than the reset size is rendered in several calls of the
// callback, so the callback must not assume one call per host block.
template <typename T = double>
class OverSampler
{
public:
  using BlockProcessFunc = std::function<void(T** inputs, T** outputs, int nFrames)>;
  static constexpr int kDefaultBlockSize = 512;
  static constexpr int kMinBlockSize = 32;
  // Longer host blocks are split; this bounds the memory a host's block size can ask for.
  static constexpr int kMaxBlockSize = 4096;
  static constexpr size_t kMaxRate = size_t(1) << (kNumFactors - 1);

  explicit OverSampler(EFactor factor = kNone, int nInChannels = 1, int nOutChannels = 1)
    : mNumIn(std::max(0, nInChannels)), mNumOut(std::max(0, nOutChannels)), mFactor(ClampFactor(factor)),
      mUp(static_cast<size_t>(mNumIn)), mDown(static_cast<size_t>(mNumOut)), mInBuffers(static_cast<size_t>(mNumIn)),
      mOutBuffers(static_cast<size_t>(mNumOut)), mInPtrs(static_cast<size_t>(mNumIn), nullptr),
      mOutPtrs(static_cast<size_t>(mNumOut), nullptr)
  {
    Reset(kDefaultBlockSize);
  }

  // Sizes every buffer for blocks of up to blockSize host frames at any factor and
  // clears the filter states. Allocates only when blockSize exceeds every earlier one,
  // so the first Reset with the host's largest block belongs off the audio thread.
  void Reset(int blockSize = kDefaultBlockSize)
  {
    const size_t capacity = static_cast<size_t>(std::clamp(blockSize, kMinBlockSize, kMaxBlockSize)) * kMaxRate;
    if (capacity > mCapacity)
    {
      for (auto& buffer : mInBuffers) buffer.assign(capacity, T(0));
      for (auto& buffer : mOutBuffers) buffer.assign(capacity, T(0));
      for (auto& buffer : mScratch) buffer.assign(capacity, T(0));
      mCapacity = capacity;
    }
    for (int c = 0; c < mNumIn; ++c) mInPtrs[c] = mInBuffers[c].data();
    for (int c = 0; c < mNumOut; ++c) mOutPtrs[c] = mOutBuffers[c].data();
    ResetFilters();
  }

  // Takes effect at once; filter states start from silence. Never allocates.
  void SetOverSampling(EFactor factor)
  {
    mFactor = ClampFactor(factor);
    ResetFilters();
  }

  EFactor GetOverSampling() const { return mFactor; }
  // The factor as a number: 1, 2, 4, 8 or 16.
  int GetRate() const { return 1 << static_cast<int>(mFactor); }
  // Host frames handled per callback without splitting.
  int MaxBlockSize() const { return static_cast<int>(mCapacity / static_cast<size_t>(GetRate())); }

  // func(inputs, outputs, nFramesAtHighRate) is called with the oversampler's buffers:
  // nInChans interpolated inputs (null when there are none) and every output channel
  // given at construction, cleared before each call; only nOutChans of them are
  // decimated into outputs. At factor 1 func runs directly on the caller's buffers.
  // Channel counts are clamped to those given at construction.
  template <typename Func>
  void ProcessBlock(T** inputs, T** outputs, int nFrames, int nInChans, int nOutChans, Func&& func)
  {
    if (nFrames <= 0) return;
    if (mFactor == kNone)
    {
      func(inputs, outputs, nFrames);
      return;
    }
    const int nIn = inputs ? std::clamp(nInChans, 0, mNumIn) : 0;
    const int nOut = outputs ? std::clamp(nOutChans, 0, mNumOut) : 0;
    const int rate = GetRate();
    const int stages = static_cast<int>(mFactor);
    const int maxChunk = MaxBlockSize();

    for (int pos = 0; pos < nFrames; pos += maxChunk)
    {
      const int chunk = std::min(maxChunk, nFrames - pos);
      const int highFrames = chunk * rate;
      for (int c = 0; c < nIn; ++c) Interpolate(c, inputs[c] + pos, chunk, stages);
      for (int c = 0; c < mNumOut; ++c) std::fill_n(mOutPtrs[c], highFrames, T(0));

      func(nIn > 0 ? mInPtrs.data() : nullptr, mOutPtrs.data(), highFrames);

      for (int c = 0; c < nOut; ++c)
      {
        Decimate(c, highFrames, stages);
        std::copy_n(mOutPtrs[c], chunk, outputs[c] + pos);
      }
    }
  }

private:
  static EFactor ClampFactor(EFactor factor) { return (factor >= kNone && factor < kNumFactors) ? factor : kNone; }

  void ResetFilters()
  {
    for (auto& chain : mUp)
      for (int s = 0; s < kNumHalfBandStages; ++s) chain[s].SetCoefs(OverSamplerStageCoefs(s));
    for (auto& chain : mDown)
      for (int s = 0; s < kNumHalfBandStages; ++s) chain[s].SetCoefs(OverSamplerStageCoefs(s));
  }

  // Base rate up to the full rate: stage 0 doubles first; the last stage lands in
  // the channel's input buffer.
  void Interpolate(int channel, const T* src, int nFrames, int stages)
  {
    int n = nFrames;
    for (int s = 0; s < stages; ++s)
    {
      T* dst = (s == stages - 1) ? mInPtrs[channel] : mScratch[s % 2].data();
      mUp[channel][s].Process(src, dst, n);
      src = dst;
      n *= 2;
    }
  }

  // Full rate down to the base rate, in place in the channel's output buffer.
  void Decimate(int channel, int highFrames, int stages)
  {
    int n = highFrames;
    for (int s = stages - 1; s >= 0; --s)
    {
      n /= 2;
      mDown[channel][s].Process(mOutPtrs[channel], mOutPtrs[channel], n);
    }
  }

  int mNumIn;
  int mNumOut;
  EFactor mFactor;
  size_t mCapacity = 0; // samples per buffer
  std::vector<std::array<HalfBandInterpolator<T>, kNumHalfBandStages>> mUp;
  std::vector<std::array<HalfBandDecimator<T>, kNumHalfBandStages>> mDown;
  std::vector<std::vector<T>> mInBuffers;
  std::vector<std::vector<T>> mOutBuffers;
  std::array<std::vector<T>, 2> mScratch;
  std::vector<T*> mInPtrs;
  std::vector<T*> mOutPtrs;
};
} // namespace iplug
