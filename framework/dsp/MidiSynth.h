#pragma once
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/dsp/SynthVoice.h"
#include "framework/dsp/VoiceAllocator.h"
#include "framework/plug/IMidiMsg.h"

namespace iplug
{
// The voice synth: queues MIDI messages with sample offsets, splits each block at the
// messages and at control-block boundaries, hands the messages to the allocator and
// renders the busy voices stretch by stretch. It keeps a running sample clock that the
// allocator uses as "now" for voice stamps.
//
// AddMidiMsgToQueue and ProcessBlock run on the audio thread and never allocate: the
// queue is sized at construction and messages beyond its capacity are dropped.
class MidiSynth
{
public:
  static constexpr int kDefaultBlockSize = 32;
  static constexpr int kQueueCapacity = 1024;

  explicit MidiSynth(VoiceAllocator::EPolyMode mode = VoiceAllocator::kPolyModePoly, int blockSize = kDefaultBlockSize);
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // Takes ownership of the voice (see VoiceAllocator::AddVoice).
  bool AddVoice(SynthVoice* voice, int zone = 0) { return mAllocator.AddVoice(voice, zone); }
  int NVoices() const { return mAllocator.NVoices(); }
  SynthVoice* GetVoice(int index) const { return mAllocator.GetVoice(index); }
  VoiceAllocator& GetAllocator() { return mAllocator; }
  const VoiceAllocator& GetAllocator() const { return mAllocator; }

  // Queues a message for the next ProcessBlock; its offset counts samples from the
  // start of that block. Returns false when the queue is full (the message is dropped).
  bool AddMidiMsgToQueue(const IMidiMsg& msg);
  // Queues a per-note expression the same way, in order with the messages.
  bool AddNoteExpressionToQueue(const INoteExpression& expression);
  int NumQueuedMessages() const { return mQueueSize; }

  // Renders nFrames into outputs (accumulating: outputs are not cleared here).
  // Messages at or beyond nFrames stay queued for the next block, shifted by nFrames.
  void ProcessBlock(sample** inputs, sample** outputs, int nInputs, int nOutputs, int nFrames);

  // Hands every queued message and expression to the allocator without rendering, for
  // a block the plug-in skips. False, with the queue left as it is, when a message
  // would start a note.
  bool TakeQueueSilently();

  // New running rate and control block (samples; at least 1). Tells every voice,
  // restarts the sample clock at 0 and clears the allocator; queued messages stay.
  void SetSampleRateAndBlockSize(double sampleRate, int blockSize);
  // Restarts the sample clock, clears the allocator and drops queued messages.
  void Reset();

  void SetPolyMode(VoiceAllocator::EPolyMode mode) { mAllocator.SetPolyMode(mode); }
  VoiceAllocator::EPolyMode GetPolyMode() const { return mAllocator.GetPolyMode(); }
  void SetNoteGlideTime(double seconds) { mAllocator.SetNoteGlideTime(seconds); }
  // Any thread: the allocator takes the new range at the start of the next block.
  void SetPitchBendRange(double semitones) { mPendingBendRange.store(semitones, std::memory_order_release); }
  void SetMPEZones(int lowerMembers, int upperMembers) { mAllocator.SetMPEZones(lowerMembers, upperMembers); }

  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int64_t GetSampleTime() const { return mSampleTime; }

private:
  static constexpr double kNothingPending = std::numeric_limits<double>::quiet_NaN();

  void SortQueue();
  void TakePendingSettings();

  VoiceAllocator mAllocator;
  // A MIDI message, or an expression when `isExpression` (its offset in msg.mOffset).
  struct QueuedEvent
  {
    IMidiMsg msg;
    bool isExpression = false;
    INoteExpression expression;
  };
  std::vector<QueuedEvent> mQueue; // fixed length kQueueCapacity; mQueueSize entries used
  int mQueueSize = 0;
  double mSampleRate = 44100.0;
  int mBlockSize = kDefaultBlockSize;
  int64_t mSampleTime = 0;
  std::atomic<double> mPendingBendRange{kNothingPending};
};
} // namespace iplug
