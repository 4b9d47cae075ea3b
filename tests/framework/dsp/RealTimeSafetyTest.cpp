// The audio-thread paths must not allocate: count every operator new while they run.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "framework/dsp/MidiSynth.h"
#include "framework/dsp/OverSampler.h"

namespace
{
std::atomic<bool> sCounting{false};
std::atomic<int> sAllocations{0};

// Both operator new forms end here. The count goes up before malloc is called, so a request that
// then fails is counted too.
void* CountedAlloc(std::size_t size)
{
  if (sCounting.load(std::memory_order_relaxed)) sAllocations.fetch_add(1, std::memory_order_relaxed);
  // A zero-byte request becomes one byte, since malloc(0) may return null and that would be taken
  // for running out of memory.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

class AllocationCounter
{
public:
  // The count and the flag are globals, so two counters must not overlap in time: the second would
  // zero the first one's count, and whichever ended first would stop counting for both.
  AllocationCounter()
  {
    sAllocations = 0;
    sCounting = true;
  }
  ~AllocationCounter() { sCounting = false; }
  int Count() const { return sAllocations.load(); }
};
} // namespace

// These replace the global operators for the whole program. Memory comes from malloc, so every
// delete form here must hand it to free.
void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace
{
class QuietVoice : public iplug::SynthVoice
{
public:
  bool GetBusy() const override { return mBusy; }
  void Trigger(double, bool) override { mBusy = true; }
  void Release() override { mBusy = false; }
  void ProcessSamplesAccumulating(iplug::sample**, iplug::sample** outputs, int, int nOutputs, int startIdx,
                                  int nFrames) override
  {
    for (int c = 0; c < nOutputs; ++c)
      for (int i = startIdx; i < startIdx + nFrames; ++i) outputs[c][i] += 0.1;
  }

private:
  bool mBusy = false;
};

TEST(RealTimeSafety, VoiceSynthBlockDoesNotAllocate)
{
  // Voices, pitch function, block size and output buffers are all set up before the counter
  // exists, so their allocations are not counted.
  iplug::MidiSynth synth;
  for (int i = 0; i < 8; ++i) synth.AddVoice(new QuietVoice, 0);
  synth.GetAllocator().mKeyToPitchFn = [](int key) { return key / 12.0f; };
  synth.SetSampleRateAndBlockSize(48000.0, 32);
  synth.SetNoteGlideTime(0.01);
  std::vector<double> left(256), right(256);
  double* outs[2] = {left.data(), right.data()};

  AllocationCounter counter;
  // Blocks 0 to 19 run in the starting mode, 20 to 29 in mono mode, and from 30 on with MPE zones
  // set as well.
  for (int block = 0; block < 40; ++block)
  {
    if (block == 20) synth.SetPolyMode(iplug::VoiceAllocator::kPolyModeMono);
    if (block == 30) synth.SetMPEZones(15, 0);
    for (int i = 0; i < 50; ++i)
    {
      iplug::IMidiMsg msg;
      switch (i % 5)
      {
        // Offsets come out of order and can pass the end of the 256-frame block: i = 40 gives 280,
        // then i = 45 gives 315 % 300 = 15.
        case 0: msg.MakeNoteOnMsg(40 + (block + i) % 40, 100, (i * 7) % 300, i % 3); break;
        case 1: msg.MakeNoteOffMsg(40 + (block + i - 1) % 40, (i * 11) % 256, i % 3); break;
        case 2: msg.MakeControlChangeMsg(64, (i / 5) % 2 ? 1.0 : 0.0); break;
        case 3: msg.MakePitchWheelMsg(0.3, i % 3, i); break;
        default: msg.MakeChannelATMsg(64, i, i % 3); break;
      }
      synth.AddMidiMsgToQueue(msg);
    }
    synth.SetPitchBendRange(1.0);
    synth.ProcessBlock(nullptr, outs, 0, 2, 256);
  }
  synth.SetSampleRateAndBlockSize(96000.0, 64);
  synth.Reset();
  EXPECT_EQ(counter.Count(), 0);
}

TEST(RealTimeSafety, OverSamplerBlockAndFactorChangesDoNotAllocate)
{
  iplug::OverSampler<double> os(iplug::k2x, 2, 2);
  os.Reset(512);
  std::vector<double> in(512, 0.25), left(512), right(512);
  double* ins[2] = {in.data(), in.data()};
  double* outs[2] = {left.data(), right.data()};
  auto body = [](double** i, double** o, int n) {
    for (int k = 0; k < n; ++k) o[0][k] = o[1][k] = i[0][k];
  };

  AllocationCounter counter;
  // Reset is inside the count too, so a new factor may not allocate at that point either. The
  // 77-frame call covers a block shorter than the 512 frames announced.
  for (int f = iplug::kNone; f < iplug::kNumFactors; ++f)
  {
    os.SetOverSampling(static_cast<iplug::EFactor>(f));
    os.Reset(512);
    os.ProcessBlock(ins, outs, 512, 2, 2, body);
    os.ProcessBlock(ins, outs, 77, 2, 2, body);
  }
  EXPECT_EQ(counter.Count(), 0);
}
} // namespace
