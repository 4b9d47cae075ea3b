// Overhead of the voice synth itself: 32 voices that render nothing, a block of 512
// frames split by a note every 37 samples and by 32-sample control blocks.
#include <benchmark/benchmark.h>

#include "framework/dsp/MidiSynth.h"

namespace
{
// Busy from trigger to release with no tail, so a note-off frees the voice at once.
class SilentVoice : public iplug::SynthVoice
{
public:
  bool GetBusy() const override { return mBusy; }
  void Trigger(double, bool) override { mBusy = true; }
  void Release() override { mBusy = false; }
  void ProcessSamplesAccumulating(iplug::sample**, iplug::sample** outputs, int, int, int startIdx,
                                  int nFrames) override
  {
    // One addition per call however long the segment is, so the voice's own cost grows with the
    // number of splits, not with the frames.
    outputs[0][startIdx] += nFrames;
  }

private:
  bool mBusy = false;
};

void BM_MidiSynthBlock(benchmark::State& state)
{
  constexpr int kBlock = 512;
  iplug::MidiSynth synth;
  for (int i = 0; i < 32; ++i) synth.AddVoice(new SilentVoice, 0);
  synth.SetSampleRateAndBlockSize(48000.0, 32);
  std::vector<double> left(kBlock), right(kBlock);
  double* outs[2] = {left.data(), right.data()};
  int key = 0;
  for (auto _ : state)
  {
    // Offsets run 0, 37, ... 481: 14 messages a block, an even number, so each block ends on a
    // note-off.
    for (int offset = 0; offset < kBlock; offset += 37)
    {
      iplug::IMidiMsg msg;
      // Even keys start a note and the next odd key ends the same one: 50 and 51 both give 36 + 2
      // = 38.
      if (key % 2 == 0)
        msg.MakeNoteOnMsg(36 + key % 48, 100, offset);
      else
        msg.MakeNoteOffMsg(36 + (key - 1) % 48, offset);
      synth.AddMidiMsgToQueue(msg);
      ++key;
    }
    synth.ProcessBlock(nullptr, outs, 0, 2, kBlock);
    benchmark::DoNotOptimize(left.data());
  }
  // Items are frames, not voice-samples: the 32 voices are not multiplied in.
  state.SetItemsProcessed(state.iterations() * kBlock);
}

BENCHMARK(BM_MidiSynthBlock);
} // namespace
