#pragma once
#include <cstdint>
#include <limits>

#include "framework/dsp/VoiceInput.h"

namespace iplug
{
class VoiceAllocator;

// Base of one voice of the voice synth. The allocator starts and stops voices and
// keeps their inputs current; the synth calls ProcessSamplesAccumulating for every
// busy voice once per stretch between MIDI events and control-block boundaries.
// Everything here runs on the audio thread except construction.
class SynthVoice
{
public:
  SynthVoice() = default;
  SynthVoice(const SynthVoice&) = delete;
  SynthVoice& operator=(const SynthVoice&) = delete;
  virtual ~SynthVoice() = default;

  // True while the voice sounds (or must not be taken for a new note).
  virtual bool GetBusy() const = 0;
  // Start a note. level is the velocity 0..1; isRetrigger is true when the voice is
  // restarted for the note it already plays.
  virtual void Trigger(double level, bool isRetrigger)
  {
    (void)level;
    (void)isRetrigger;
  }
  // Note off.
  virtual void Release() {}
  // Render samples startIdx .. startIdx + nFrames - 1 of the current block and add
  // them into outputs.
  virtual void ProcessSamplesAccumulating(sample** inputs, sample** outputs, int nInputs, int nOutputs, int startIdx,
                                          int nFrames) = 0;
  // Called for every voice when the synth's rate or control block changes.
  virtual void SetSampleRateAndBlockSize(double sampleRate, int blockSize)
  {
    (void)sampleRate;
    (void)blockSize;
  }
  virtual void SetProgramNumber(int programNumber) { (void)programNumber; }
  // A controller that is not one the allocator handles itself; value 0..1.
  virtual void SetControl(int controlNumber, float value)
  {
    (void)controlNumber;
    (void)value;
  }
  // All notes off (soft) or all sound off (hard). The base can only release; voices
  // that can fall silent at once override the hard case.
  virtual void Kill(bool isSoft)
  {
    (void)isSoft;
    Release();
  }

  // The allocator stamps a voice with the synth's sample clock when it starts it; when
  // no voice is free it takes over the voice with the smallest stamp below the clock.
  // Voices may restamp themselves (a release stamp below every start time makes a
  // released voice the first to be taken; the largest value makes it never taken).
  int64_t GetTriggerStamp() const { return mTriggerStamp; }
  void SetTriggerStamp(int64_t stamp) { mTriggerStamp = stamp; }

  const VoiceInputs& GetInputs() const { return mInputs; }

  // A voice busy only so that it is never taken, with nothing to render (one
  // put out of use at rest), is left out of the stretches until it clears this.
  bool IsResting() const { return mResting; }
  void SetResting(bool resting) { mResting = resting; }

protected:
  VoiceInputs mInputs;

private:
  friend class VoiceAllocator;
  int64_t mTriggerStamp = std::numeric_limits<int64_t>::max();
  bool mResting = false;
};

// Renders one stretch for all busy voices at once, so an engine can run
// several voices side by side. The voices come in allocator order.
class VoiceBatchRenderer
{
public:
  virtual void RenderVoices(SynthVoice* const* voices, int count, sample** inputs, sample** outputs, int nInputs,
                            int nOutputs, int startIdx, int nFrames) = 0;

protected:
  ~VoiceBatchRenderer() = default;
};
} // namespace iplug
