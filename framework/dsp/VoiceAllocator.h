#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/dsp/SynthVoice.h"
#include "framework/plug/IMidiMsg.h"
#include "framework/plug/INoteExpression.h"

namespace iplug
{
// Turns note and controller messages into voice starts, releases and input changes.
//
// Polyphonic mode: each note starts one voice in every zone. Within a zone the search
// starts at the voice after the one started last (wrapping) and takes the first voice
// that is not busy; when all are busy it takes the voice with the smallest trigger
// stamp below "now" (the first of equal ones), or the zone's first voice when no stamp
// is below. The chosen voice is stamped with "now".
//
// Mono mode: the first voice of each zone plays the most recent held key; releasing it
// while other keys are held triggers the voice again for the last of them (legato is
// the voice's business: it sees a Trigger while its note still sounds).
//
// Configuration (AddVoice, the key-to-pitch function, glide time, bend range) is set
// while audio is not running; everything else runs on the audio thread and neither
// allocates nor locks.
class VoiceAllocator
{
public:
  enum EPolyMode
  {
    kPolyModePoly = 0,
    kPolyModeMono
  };

  static constexpr int kNumChannels = 16;
  static constexpr int kMaxZones = 8;
  static constexpr int kNumKeys = 128;
  static constexpr int kSustainController = 64;
  static constexpr int kTimbreController = 74;
  static constexpr double kDefaultBendRange = 2.0;     // semitones
  static constexpr double kDefaultMPEBendRange = 48.0; // semitones, member channels

  // Key number to pitch in octaves relative to the tuning reference.
  using KeyToPitchFn = std::function<float(int key)>;

  VoiceAllocator();
  ~VoiceAllocator();
  VoiceAllocator(const VoiceAllocator&) = delete;
  VoiceAllocator& operator=(const VoiceAllocator&) = delete;

  // Takes ownership of the voice and appends it; voices keep their index order.
  // Returns false (and takes nothing) for a null voice or a zone outside 0..kMaxZones-1.
  bool AddVoice(SynthVoice* voice, int zone = 0);
  int NVoices() const { return static_cast<int>(mSlots.size()); }
  SynthVoice* GetVoice(int index) const;

  void SetPolyMode(EPolyMode mode);
  EPolyMode GetPolyMode() const { return mPolyMode; }
  void SetSampleRate(double sampleRate);
  // Mono mode: time the pitch input takes to move to a new key while a note is held.
  // 0 (the default) jumps; voices that glide themselves keep it at 0.
  void SetNoteGlideTime(double seconds);
  double GetNoteGlideTime() const { return mNoteGlideTime; }
  // Bend range in semitones of every channel, or only of the master channels while MPE
  // is active (member channels keep theirs).
  void SetPitchBendRange(double semitones);
  // MPE lower zone (master channel 0, members 1..n) and upper zone (master 15,
  // members 15-n..14); 0 members turns a zone off. Also set by the MPE configuration
  // message (registered parameter 6 on a master channel).
  void SetMPEZones(int lowerMembers, int upperMembers);
  bool IsMPEActive() const { return mLowerMembers > 0 || mUpperMembers > 0; }

  // Forget held and sustained keys and every voice's note; channel controller
  // positions (bend, pressure) are kept. The voices themselves are not touched.
  void Clear();

  // One message at sample time "now" (the synth's sample clock plus the offset).
  void ProcessMidiMsg(const IMidiMsg& msg, int64_t now);
  // An expression reaches every voice whose note matches its key and channel (-1: any).
  void NoteExpression(const INoteExpression& expression);
  void NoteOn(int channel, int key, int velocity, int64_t now);
  void NoteOff(int channel, int key, int64_t now);
  void SetSustain(bool down);
  bool IsSustainDown() const { return mSustainDown; }
  // Release every gated voice (soft) or kill every busy voice (hard).
  void AllNotesOff(bool hard);

  // Advances note glides by nFrames samples; called once per rendered stretch.
  void AdvanceGlides(int nFrames);

  // Renders every busy voice for one stretch of the block, through the batch
  // renderer when one is set (at construction, before any block).
  void SetBatchRenderer(VoiceBatchRenderer* renderer) { mBatchRenderer = renderer; }
  void ProcessVoices(sample** inputs, sample** outputs, int nInputs, int nOutputs, int startIdx, int nFrames);

  KeyToPitchFn mKeyToPitchFn;

private:
  struct ChannelState
  {
    double wheel = 0.0; // -1..1
    double bendRange = kDefaultBendRange;
    double pressure = 0.0; // 0..1
    double timbre = 0.0;   // 0..1
    int rpnMsb = 127;
    int rpnLsb = 127;
  };

  struct VoiceSlot
  {
    std::unique_ptr<SynthVoice> voice;
    int zone = 0;
    bool sustained = false; // key released while the pedal was down
    double glideStep = 0.0; // octaves per sample
    int glideRemaining = 0;
    double glideTarget = 0.0;
  };

  struct HeldKey
  {
    int channel;
    int key;
    int velocity;
  };

  double KeyPitch(int key) const;
  int MasterChannelOf(int channel) const;
  ChannelState& StateFor(int channel);
  double BendFor(int channel) const;
  // pitchBend, wheel and memberBend of a note on this channel.
  void SetBendInputs(VoiceInputs& inputs, int channel) const;
  // Does a channel-wide message on msgChannel reach a note played on voiceChannel?
  bool ChannelReaches(int msgChannel, int voiceChannel) const;
  void PitchWheel(int channel, double wheel);
  void ChannelPressure(int channel, double pressure);
  void Timbre(int channel, double timbre);
  void PolyPressure(int channel, int key, double pressure);
  void ResetControllers(int channel);
  void RefreshBends();
  void ControlChange(int channel, int controller, int value);
  void RegisteredParameter(int channel, int value);
  void SetBendRangeOfZone(int channel, double semitones);

  void NoteOnPoly(int channel, int key, int velocity, int64_t now);
  void NoteOffPoly(int channel, int key);
  void NoteOnMono(int channel, int key, int velocity, int64_t now);
  void NoteOffMono(int channel, int key, int64_t now);
  int ChooseVoice(int zone, int64_t now);
  int FirstVoiceOfZone(int zone) const;
  void StartVoice(int slotIndex, int channel, int key, int velocity, int64_t now, bool glide);
  void ReleaseSlot(VoiceSlot& slot);

  void PushHeldKey(int channel, int key, int velocity);
  void RemoveHeldKey(int channel, int key);

  std::vector<VoiceSlot> mSlots;
  std::vector<SynthVoice*> mBusyVoices; // sized with mSlots: no allocation while rendering
  VoiceBatchRenderer* mBatchRenderer = nullptr;
  std::array<int, kMaxZones> mLastStarted{}; // per zone: slot index started last, -1 none
  std::array<bool, kMaxZones> mZoneUsed{};
  std::array<ChannelState, kNumChannels> mChannels{};
  ChannelState mOmni;                            // every channel while MPE is off
  std::array<HeldKey, kNumKeys * 2> mHeldKeys{}; // mono mode, in pressing order
  int mNumHeldKeys = 0;
  EPolyMode mPolyMode = kPolyModePoly;
  double mSampleRate = 44100.0;
  double mNoteGlideTime = 0.0;
  int mLowerMembers = 0;
  int mUpperMembers = 0;
  bool mSustainDown = false;
  bool mGliding = false; // some slot may still glide
};
} // namespace iplug
