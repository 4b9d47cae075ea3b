/*
 * Cuts each block into stretches so that a queued event takes effect at its own sample. Events
 * collect in a fixed queue, are sorted by offset and reach the allocator just before the stretch
 * that begins at their position; the allocator then renders its voices and moves its glides. A
 * sample clock, advanced by each rendered block, supplies the voice stamps. A new bend range waits
 * in an atomic until a block, a silent take or a reset picks it up.
 */
#include "framework/dsp/MidiSynth.h"

#include <algorithm>
#include <cmath>

namespace iplug
{
MidiSynth::MidiSynth(VoiceAllocator::EPolyMode mode, int blockSize)
  : mQueue(kQueueCapacity), mBlockSize(std::max(1, blockSize))
{
  mAllocator.SetPolyMode(mode);
  mAllocator.SetSampleRate(mSampleRate);
}

bool MidiSynth::AddMidiMsgToQueue(const IMidiMsg& msg)
{
  if (mQueueSize >= kQueueCapacity) return false;
  mQueue[mQueueSize++] = QueuedEvent{msg, false, {}};
  return true;
}

bool MidiSynth::AddNoteExpressionToQueue(const INoteExpression& expression)
{
  if (mQueueSize >= kQueueCapacity) return false;
  QueuedEvent& event = mQueue[mQueueSize++];
  event.msg = IMidiMsg(expression.offset, 0, 0, 0);
  event.isExpression = true;
  event.expression = expression;
  return true;
}

void MidiSynth::SortQueue()
{
  // Messages mostly arrive in order; an insertion sort keeps equal offsets in arrival
  // order and needs no memory.
  for (int i = 0; i < mQueueSize; ++i) mQueue[i].msg.mOffset = std::max(0, mQueue[i].msg.mOffset);
  for (int i = 1; i < mQueueSize; ++i)
  {
    const QueuedEvent event = mQueue[i];
    int j = i;
    while (j > 0 && mQueue[j - 1].msg.mOffset > event.msg.mOffset)
    {
      mQueue[j] = mQueue[j - 1];
      --j;
    }
    mQueue[j] = event;
  }
}

void MidiSynth::ProcessBlock(sample** inputs, sample** outputs, int nInputs, int nOutputs, int nFrames)
{
  TakePendingSettings();
  if (nFrames <= 0) return;
  SortQueue();

  int next = 0;
  int pos = 0;
  while (pos < nFrames)
  {
    for (; next < mQueueSize && mQueue[next].msg.mOffset <= pos; ++next)
    {
      const QueuedEvent& event = mQueue[next];
      if (event.isExpression)
        mAllocator.NoteExpression(event.expression);
      else
        mAllocator.ProcessMidiMsg(event.msg, mSampleTime + pos);
    }

    // With control blocks of 32, pos 40 and nFrames 100 the stretch ends at 64; an event at 50
    // shortens it to 50. Events at or before pos are already consumed, so end is beyond pos and
    // the loop advances.
    int end = std::min(nFrames, (pos / mBlockSize + 1) * mBlockSize);
    if (next < mQueueSize && mQueue[next].msg.mOffset < end) end = mQueue[next].msg.mOffset;

    mAllocator.ProcessVoices(inputs, outputs, nInputs, nOutputs, pos, end - pos);
    // Glides move after rendering, so a stretch is heard at the pitch it began with.
    mAllocator.AdvanceGlides(end - pos);
    pos = end;
  }

  // What lies beyond this block waits for the next one.
  int kept = 0;
  for (int i = next; i < mQueueSize; ++i)
  {
    QueuedEvent event = mQueue[i];
    event.msg.mOffset -= nFrames;
    mQueue[kept++] = event;
  }
  mQueueSize = kept;
  mSampleTime += nFrames;
}

bool MidiSynth::TakeQueueSilently()
{
  // The whole queue is checked before anything is handed over, so a false return changes nothing.
  // Velocity 0 counts as a note-off.
  for (int i = 0; i < mQueueSize; ++i)
  {
    const IMidiMsg& msg = mQueue[i].msg;
    if (!mQueue[i].isExpression && (msg.mStatus >> 4) == 0x9 && msg.mData2 > 0) return false;
  }
  TakePendingSettings();
  SortQueue();
  for (int i = 0; i < mQueueSize; ++i)
  {
    const QueuedEvent& event = mQueue[i];
    if (event.isExpression)
      mAllocator.NoteExpression(event.expression);
    else
      mAllocator.ProcessMidiMsg(event.msg, mSampleTime + event.msg.mOffset);
  }
  mQueueSize = 0;
  return true;
}

void MidiSynth::SetSampleRateAndBlockSize(double sampleRate, int blockSize)
{
  if (sampleRate > 0.0) mSampleRate = sampleRate;
  mBlockSize = std::max(1, blockSize);
  mAllocator.SetSampleRate(mSampleRate);
  for (int i = 0; i < mAllocator.NVoices(); ++i)
    mAllocator.GetVoice(i)->SetSampleRateAndBlockSize(mSampleRate, mBlockSize);
  mSampleTime = 0;
  mAllocator.Clear();
  TakePendingSettings();
}

void MidiSynth::TakePendingSettings()
{
  // The exchange takes a value once; of several ranges stored between blocks, the last one counts.
  const double bendRange = mPendingBendRange.exchange(kNothingPending, std::memory_order_acq_rel);
  if (!std::isnan(bendRange)) mAllocator.SetPitchBendRange(bendRange);
}

void MidiSynth::Reset()
{
  TakePendingSettings();
  mSampleTime = 0;
  mAllocator.Clear();
  mQueueSize = 0;
}
} // namespace iplug
