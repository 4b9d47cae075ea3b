/*
 * Turns MIDI messages and note expressions into voice starts, releases and input values.
 * ProcessMidiMsg sorts messages by kind; a note-on picks one voice in each used zone, by free
 * voice and age in poly mode or from a list of held keys in mono mode. Channel controllers are
 * stored in one shared state, or per channel when MPE is active, and copied into the voices they
 * reach, so a later note starts from the current values. The caller alternates ProcessVoices and
 * AdvanceGlides to render and to move pitches.
 */
#include "framework/dsp/VoiceAllocator.h"

#include <algorithm>
#include <cmath>

namespace iplug
{
namespace
{
constexpr int kLowerMasterChannel = 0;
constexpr int kUpperMasterChannel = 15;
constexpr int kRpnPitchBendRange = 0;
constexpr int kRpnMpeConfiguration = 6;

bool ValidChannel(int channel) { return channel >= 0 && channel < VoiceAllocator::kNumChannels; }
bool ValidKey(int key) { return key >= 0 && key < VoiceAllocator::kNumKeys; }
} // namespace

VoiceAllocator::VoiceAllocator()
{
  // With -1 the first search for a free voice begins at index 0.
  mLastStarted.fill(-1);
  mZoneUsed.fill(false);
}

VoiceAllocator::~VoiceAllocator() = default;

bool VoiceAllocator::AddVoice(SynthVoice* voice, int zone)
{
  if (!voice || zone < 0 || zone >= kMaxZones) return false;
  VoiceSlot slot;
  // Ownership passes only here, after the checks; when AddVoice returns false the caller still
  // owns the voice.
  slot.voice.reset(voice);
  slot.zone = zone;
  mSlots.push_back(std::move(slot));
  // The batch list grows along with the voices, so ProcessVoices can fill it without allocating.
  mBusyVoices.resize(mSlots.size());
  mZoneUsed[zone] = true;
  return true;
}

SynthVoice* VoiceAllocator::GetVoice(int index) const
{
  return (index >= 0 && index < NVoices()) ? mSlots[index].voice.get() : nullptr;
}

void VoiceAllocator::SetPolyMode(EPolyMode mode)
{
  // Voices keep their notes; note-offs still find them by key and channel.
  mPolyMode = mode;
  // Poly note-offs do not update the held-key list, so keys left in it would come back as stuck
  // notes on a return to mono.
  mNumHeldKeys = 0;
}

void VoiceAllocator::SetSampleRate(double sampleRate)
{
  if (sampleRate > 0.0) mSampleRate = sampleRate;
}

void VoiceAllocator::SetNoteGlideTime(double seconds) { mNoteGlideTime = std::max(0.0, seconds); }

void VoiceAllocator::SetPitchBendRange(double semitones)
{
  // Under MPE this range belongs to the master channels of the zones in use; member channels keep
  // their own.
  if (IsMPEActive())
  {
    if (mLowerMembers > 0) mChannels[kLowerMasterChannel].bendRange = semitones;
    if (mUpperMembers > 0) mChannels[kUpperMasterChannel].bendRange = semitones;
  }
  else
  {
    mOmni.bendRange = semitones;
    for (auto& channel : mChannels) channel.bendRange = semitones;
  }
  RefreshBends();
}

void VoiceAllocator::SetMPEZones(int lowerMembers, int upperMembers)
{
  const bool wasActive = IsMPEActive();
  // Zones may not share member channels: 1..lower and 15-upper..14.
  mLowerMembers = std::clamp(lowerMembers, 0, 15);
  // The lower zone has priority: with 10 lower members, a request for 8 upper ones is cut to 4,
  // which are channels 11..14. The inner min keeps the limit from going negative when lower is 15.
  mUpperMembers = std::clamp(upperMembers, 0, 14 - std::min(mLowerMembers, 14));
  for (int c = 1; c <= mLowerMembers; ++c) mChannels[c].bendRange = kDefaultMPEBendRange;
  for (int c = 15 - mUpperMembers; c < kUpperMasterChannel; ++c) mChannels[c].bendRange = kDefaultMPEBendRange;
  // On entering MPE the masters drop the range that the non-MPE branch of SetPitchBendRange wrote
  // to every channel. Resizing zones later leaves the master ranges alone.
  if (IsMPEActive() && !wasActive)
  {
    mChannels[kLowerMasterChannel].bendRange = kDefaultBendRange;
    mChannels[kUpperMasterChannel].bendRange = kDefaultBendRange;
  }
  RefreshBends();
}

// Resets the bookkeeping without calling Release or Kill on the voices. Key -1 marks a voice as
// having no note: controllers and expressions pass it by, and its next note cannot glide from an
// old pitch.
void VoiceAllocator::Clear()
{
  mNumHeldKeys = 0;
  mSustainDown = false;
  mLastStarted.fill(-1);
  for (auto& slot : mSlots)
  {
    slot.sustained = false;
    slot.glideRemaining = 0;
    slot.glideStep = 0.0;
    slot.voice->mInputs.key = -1;
    slot.voice->mInputs.gate = false;
  }
}

void VoiceAllocator::ProcessMidiMsg(const IMidiMsg& msg, int64_t now)
{
  const int channel = msg.Channel();
  switch (msg.StatusMsg())
  {
    case IMidiMsg::kNoteOn:
      // In MIDI a note-on with velocity 0 means note-off.
      if (msg.Velocity() > 0)
        NoteOn(channel, msg.NoteNumber(), msg.Velocity(), now);
      else
        NoteOff(channel, msg.NoteNumber(), now);
      break;
    case IMidiMsg::kNoteOff: NoteOff(channel, msg.NoteNumber(), now); break;
    case IMidiMsg::kPolyAftertouch: PolyPressure(channel, msg.NoteNumber(), (msg.mData2 & 0x7F) / 127.0); break;
    case IMidiMsg::kControlChange: ControlChange(channel, msg.mData1 & 0x7F, msg.mData2 & 0x7F); break;
    case IMidiMsg::kProgramChange:
      for (auto& slot : mSlots) slot.voice->SetProgramNumber(msg.mData1 & 0x7F);
      break;
    case IMidiMsg::kChannelAftertouch: ChannelPressure(channel, (msg.mData1 & 0x7F) / 127.0); break;
    case IMidiMsg::kPitchWheel: PitchWheel(channel, std::clamp(msg.PitchWheel(), -1.0, 1.0)); break;
    case IMidiMsg::kNone: break;
  }
}

void VoiceAllocator::NoteOn(int channel, int key, int velocity, int64_t now)
{
  if (!ValidChannel(channel) || !ValidKey(key) || mSlots.empty()) return;
  if (velocity <= 0)
  {
    NoteOff(channel, key, now);
    return;
  }
  velocity = std::min(velocity, 127);
  if (mPolyMode == kPolyModeMono)
    NoteOnMono(channel, key, velocity, now);
  else
    NoteOnPoly(channel, key, velocity, now);
}

void VoiceAllocator::NoteOff(int channel, int key, int64_t now)
{
  if (!ValidChannel(channel) || !ValidKey(key)) return;
  if (mPolyMode == kPolyModeMono)
    NoteOffMono(channel, key, now);
  else
    NoteOffPoly(channel, key);
}

void VoiceAllocator::SetSustain(bool down)
{
  mSustainDown = down;
  if (down) return;
  // Only notes whose key went up while the pedal was down are marked sustained; keys still held
  // play on.
  for (auto& slot : mSlots)
    if (slot.sustained) ReleaseSlot(slot);
}

void VoiceAllocator::AllNotesOff(bool hard)
{
  mNumHeldKeys = 0;
  for (auto& slot : mSlots)
  {
    SynthVoice& voice = *slot.voice;
    if (hard)
    {
      // Read before the gate is cleared, so that voices at rest are not sent a Kill. Released
      // voices still ringing out are busy and do get it.
      const bool sounding = voice.mInputs.gate || voice.GetBusy();
      voice.mInputs.gate = false;
      slot.sustained = false;
      if (sounding) voice.Kill(false);
    }
    else if (voice.mInputs.gate)
    {
      // A sustained note still has its gate up, so a soft all-notes-off ends it too, whatever the
      // pedal does.
      ReleaseSlot(slot);
    }
  }
}

void VoiceAllocator::AdvanceGlides(int nFrames)
{
  // The flag spares the walk over all voices while nothing glides; StartVoice raises it again.
  if (nFrames <= 0 || !mGliding) return;
  bool gliding = false;
  for (auto& slot : mSlots)
  {
    if (slot.glideRemaining <= 0) continue;
    VoiceInputs& inputs = slot.voice->mInputs;
    const int steps = std::min(nFrames, slot.glideRemaining);
    slot.glideRemaining -= steps;
    // The last step sets the target itself, so rounding errors from the added steps do not remain.
    // With 100 samples to go and stretches of 32, three stretches add 32 steps each and the
    // fourth, with 4 left, lands on the target.
    inputs.pitch = slot.glideRemaining > 0 ? inputs.pitch + slot.glideStep * steps : slot.glideTarget;
    gliding = gliding || slot.glideRemaining > 0;
  }
  mGliding = gliding;
}

void VoiceAllocator::ProcessVoices(sample** inputs, sample** outputs, int nInputs, int nOutputs, int startIdx,
                                   int nFrames)
{
  if (mBatchRenderer)
  {
    int count = 0;
    // Packs the busy voices to the front of the list in slot order; entries beyond count may be
    // left over from earlier stretches and must not be read.
    for (auto& slot : mSlots)
      if (!slot.voice->IsResting() && slot.voice->GetBusy()) mBusyVoices[count++] = slot.voice.get();
    if (count > 0)
      mBatchRenderer->RenderVoices(mBusyVoices.data(), count, inputs, outputs, nInputs, nOutputs, startIdx, nFrames);
    return;
  }
  for (auto& slot : mSlots)
    if (!slot.voice->IsResting() && slot.voice->GetBusy())
      slot.voice->ProcessSamplesAccumulating(inputs, outputs, nInputs, nOutputs, startIdx, nFrames);
}

// ---- notes ----

double VoiceAllocator::KeyPitch(int key) const
{
  // Pitch counts in octaves from key 69: key 81 gives 1.0 and key 60 gives -0.75. A custom tuning
  // function must use the same unit.
  return mKeyToPitchFn ? static_cast<double>(mKeyToPitchFn(key)) : (key - 69) / 12.0;
}

int VoiceAllocator::FirstVoiceOfZone(int zone) const
{
  for (int i = 0; i < NVoices(); ++i)
    if (mSlots[i].zone == zone) return i;
  return -1;
}

int VoiceAllocator::ChooseVoice(int zone, int64_t now)
{
  const int n = NVoices();
  // The search starts after the voice used last, so free voices take turns and releases ring out
  // longer. With 4 voices and 2 started last, the order is 3, 0, 1, 2.
  const int start = mLastStarted[zone] + 1;
  for (int i = 0; i < n; ++i)
  {
    const int index = (start + i) % n;
    if (mSlots[index].zone == zone && !mSlots[index].voice->GetBusy()) return index;
  }
  // Every voice is busy: take the one with the smallest stamp below now. Released
  // voices restamp themselves below every start time, parked ones above it.
  int best = -1;
  int64_t bestStamp = 0;
  for (int index = 0; index < n; ++index)
  {
    if (mSlots[index].zone != zone) continue;
    const int64_t stamp = mSlots[index].voice->mTriggerStamp;
    // Being strictly below now protects notes started at this same sample, so a chord does not
    // take its own voices while older ones remain. Equal stamps go to the lower index.
    if (stamp < now && (best < 0 || stamp < bestStamp))
    {
      best = index;
      bestStamp = stamp;
    }
  }
  // When no stamp lies below now, the zone's first voice is taken regardless. Callers pass only
  // used zones, so one exists.
  return best >= 0 ? best : FirstVoiceOfZone(zone);
}

void VoiceAllocator::StartVoice(int slotIndex, int channel, int key, int velocity, int64_t now, bool glide)
{
  VoiceSlot& slot = mSlots[slotIndex];
  SynthVoice& voice = *slot.voice;
  VoiceInputs& inputs = voice.mInputs;
  const double pitch = KeyPitch(key);
  // A glide time of 0.1 s at 44100 Hz gives 4410 samples; a time that rounds to 0 means no glide.
  const int glideSamples = static_cast<int>(std::lround(mNoteGlideTime * mSampleRate));
  // A glide starts from the voice's present pitch, even in the middle of an earlier glide. A voice
  // without a previous key has no pitch to start from and jumps to the new one.
  if (glide && glideSamples > 0 && inputs.key >= 0)
  {
    slot.glideRemaining = glideSamples;
    mGliding = true;
    slot.glideStep = (pitch - inputs.pitch) / glideSamples;
    slot.glideTarget = pitch;
  }
  else
  {
    slot.glideRemaining = 0;
    slot.glideStep = 0.0;
    inputs.pitch = pitch;
  }
  const ChannelState& state = StateFor(channel);
  inputs.key = key;
  inputs.channel = channel;
  inputs.velocity = velocity / 127.0;
  inputs.gate = true;
  SetBendInputs(inputs, channel);
  // Per-note expression returns to neutral, so a reused voice does not inherit the tuning, volume
  // or pan of its former note.
  inputs.noteTuning = 0.0;
  inputs.noteVolume = 1.0;
  inputs.notePan = 0.5;
  inputs.pressure = state.pressure;
  inputs.timbre = state.timbre;
  slot.sustained = false;
  // The stamp and all inputs are set before Trigger, so the voice can read its new note there and
  // may restamp itself without being overwritten.
  voice.mTriggerStamp = now;
  voice.Trigger(velocity / 127.0, false);
}

void VoiceAllocator::ReleaseSlot(VoiceSlot& slot)
{
  slot.sustained = false;
  // The gate falls before Release is called, so the voice already sees the note as ended.
  slot.voice->mInputs.gate = false;
  slot.voice->Release();
}

void VoiceAllocator::NoteOnPoly(int channel, int key, int velocity, int64_t now)
{
  // A key struck again under the pedal replaces its sustained note instead of piling up.
  for (auto& slot : mSlots)
    if (slot.sustained && slot.voice->mInputs.key == key && slot.voice->mInputs.channel == channel) ReleaseSlot(slot);

  // Zones are layers: one key starts one voice in each used zone.
  for (int zone = 0; zone < kMaxZones; ++zone)
  {
    if (!mZoneUsed[zone]) continue;
    const int index = ChooseVoice(zone, now);
    StartVoice(index, channel, key, velocity, now, false);
    mLastStarted[zone] = index;
  }
}

void VoiceAllocator::NoteOffPoly(int channel, int key)
{
  for (auto& slot : mSlots)
  {
    const VoiceInputs& inputs = slot.voice->mInputs;
    // A sustained note has had its note-off already. Under the pedal the gate stays up and only
    // the mark is set; SetSustain(false) does the release later.
    if (!inputs.gate || slot.sustained || inputs.key != key || inputs.channel != channel) continue;
    if (mSustainDown)
      slot.sustained = true;
    else
      ReleaseSlot(slot);
  }
}

void VoiceAllocator::NoteOnMono(int channel, int key, int velocity, int64_t now)
{
  PushHeldKey(channel, key, velocity);
  for (int zone = 0; zone < kMaxZones; ++zone)
  {
    if (!mZoneUsed[zone]) continue;
    const int index = FirstVoiceOfZone(zone);
    // The gate decides about legato: while the voice is still held, by a key or by the pedal, the
    // pitch glides; after a release the note starts at its own pitch.
    StartVoice(index, channel, key, velocity, now, mSlots[index].voice->mInputs.gate);
    mLastStarted[zone] = index;
  }
}

void VoiceAllocator::NoteOffMono(int channel, int key, int64_t now)
{
  // Must be determined before the key leaves the list. With 60, 64 and 67 held in that order,
  // letting go of 64 leaves 67 sounding, while letting go of 67 returns to 64.
  const bool wasLast =
    mNumHeldKeys > 0 && mHeldKeys[mNumHeldKeys - 1].channel == channel && mHeldKeys[mNumHeldKeys - 1].key == key;
  RemoveHeldKey(channel, key);
  if (mNumHeldKeys > 0)
  {
    if (!wasLast) return;
    // Back to the most recent key still held, as a legato change.
    const HeldKey back = mHeldKeys[mNumHeldKeys - 1];
    for (int zone = 0; zone < kMaxZones; ++zone)
      if (mZoneUsed[zone]) StartVoice(FirstVoiceOfZone(zone), back.channel, back.key, back.velocity, now, true);
    return;
  }
  // No key is left, so the note ends by the poly rules, including the pedal.
  NoteOffPoly(channel, key);
}

void VoiceAllocator::PushHeldKey(int channel, int key, int velocity)
{
  // Removing first keeps each key in the list once and moves a repeated key to the newest place.
  RemoveHeldKey(channel, key);
  if (mNumHeldKeys == static_cast<int>(mHeldKeys.size()))
  {
    // A full list forgets its oldest key to make room for the new one.
    std::move(mHeldKeys.begin() + 1, mHeldKeys.end(), mHeldKeys.begin());
    --mNumHeldKeys;
  }
  mHeldKeys[mNumHeldKeys++] = {channel, key, velocity};
}

void VoiceAllocator::RemoveHeldKey(int channel, int key)
{
  // Compacts in place and keeps the order of the rest, on which the return to the newest held key
  // depends.
  int out = 0;
  for (int i = 0; i < mNumHeldKeys; ++i)
    if (mHeldKeys[i].channel != channel || mHeldKeys[i].key != key) mHeldKeys[out++] = mHeldKeys[i];
  mNumHeldKeys = out;
}

// ---- channel controllers ----

int VoiceAllocator::MasterChannelOf(int channel) const
{
  if (mLowerMembers > 0 && channel >= 1 && channel <= mLowerMembers) return kLowerMasterChannel;
  // With 2 upper members, channels 13 and 14 belong to master 15. Masters themselves and channels
  // outside both zones give -1.
  if (mUpperMembers > 0 && channel >= kUpperMasterChannel - mUpperMembers && channel < kUpperMasterChannel)
    return kUpperMasterChannel;
  return -1;
}

VoiceAllocator::ChannelState& VoiceAllocator::StateFor(int channel)
{
  return IsMPEActive() ? mChannels[channel] : mOmni;
}

double VoiceAllocator::BendFor(int channel) const
{
  if (!IsMPEActive()) return mOmni.wheel * mOmni.bendRange / 12.0;
  const ChannelState& own = mChannels[channel];
  double bend = own.wheel * own.bendRange / 12.0;
  const int master = MasterChannelOf(channel);
  // Member and master bends add up, in octaves: a member wheel at 0.5 with range 24 gives 1.0, and
  // a master wheel at 1.0 with range 2 adds 1/6.
  if (master >= 0) bend += mChannels[master].wheel * mChannels[master].bendRange / 12.0;
  return bend;
}

void VoiceAllocator::SetBendInputs(VoiceInputs& inputs, int channel) const
{
  inputs.pitchBend = BendFor(channel);
  if (!IsMPEActive())
  {
    inputs.wheel = mOmni.wheel;
    inputs.memberBend = 0.0;
    return;
  }
  const ChannelState& own = mChannels[channel];
  const int master = MasterChannelOf(channel);
  // pitchBend holds the full sum; these two give its parts separately, the zone-wide wheel
  // position and the note's own bend in octaves. Outside a zone the channel's own wheel takes the
  // first role.
  inputs.wheel = master >= 0 ? mChannels[master].wheel : own.wheel;
  inputs.memberBend = master >= 0 ? own.wheel * own.bendRange / 12.0 : 0.0;
}

void VoiceAllocator::NoteExpression(const INoteExpression& expression)
{
  // A NaN would pass through std::clamp unchanged and reach the voice.
  if (!std::isfinite(expression.value)) return;
  for (auto& slot : mSlots)
  {
    VoiceInputs& inputs = slot.voice->mInputs;
    // -1 in the expression matches any key or channel. The gate is not tested, so released notes
    // still follow while they ring out.
    if (inputs.key < 0 || (expression.key != -1 && inputs.key != expression.key) ||
        (expression.channel != -1 && inputs.channel != expression.channel))
      continue;
    switch (expression.kind)
    {
      case INoteExpression::kTuning: inputs.noteTuning = std::clamp(expression.value, -120.0, 120.0); break;
      case INoteExpression::kVolume: inputs.noteVolume = std::clamp(expression.value, 0.0, 4.0); break;
      case INoteExpression::kPan: inputs.notePan = std::clamp(expression.value, 0.0, 1.0); break;
    }
  }
}

bool VoiceAllocator::ChannelReaches(int msgChannel, int voiceChannel) const
{
  if (!IsMPEActive()) return true;
  // A message on a master channel reaches the whole zone; one on a member channel reaches only
  // that channel's notes.
  return voiceChannel == msgChannel || MasterChannelOf(voiceChannel) == msgChannel;
}

void VoiceAllocator::RefreshBends()
{
  for (auto& slot : mSlots)
  {
    VoiceInputs& inputs = slot.voice->mInputs;
    // A voice with no key is skipped, as its bend is set when it next starts.
    if (inputs.key >= 0) SetBendInputs(inputs, inputs.channel);
  }
}

void VoiceAllocator::PitchWheel(int channel, double wheel)
{
  // Stored first, because SetBendInputs computes the bend from this state.
  StateFor(channel).wheel = wheel;
  for (auto& slot : mSlots)
  {
    VoiceInputs& inputs = slot.voice->mInputs;
    if (inputs.key >= 0 && ChannelReaches(channel, inputs.channel)) SetBendInputs(inputs, inputs.channel);
  }
}

void VoiceAllocator::ChannelPressure(int channel, double pressure)
{
  StateFor(channel).pressure = pressure;
  for (auto& slot : mSlots)
  {
    VoiceInputs& inputs = slot.voice->mInputs;
    // Unlike bends, pressure is not summed: a master's value replaces the member's in the voice
    // until the next message.
    if (inputs.key >= 0 && ChannelReaches(channel, inputs.channel)) inputs.pressure = pressure;
  }
}

void VoiceAllocator::Timbre(int channel, double timbre)
{
  StateFor(channel).timbre = timbre;
  for (auto& slot : mSlots)
  {
    VoiceInputs& inputs = slot.voice->mInputs;
    if (inputs.key >= 0 && ChannelReaches(channel, inputs.channel)) inputs.timbre = timbre;
  }
}

void VoiceAllocator::PolyPressure(int channel, int key, double pressure)
{
  for (auto& slot : mSlots)
  {
    VoiceInputs& inputs = slot.voice->mInputs;
    // Needs the gate, so a released note keeps its last pressure; a note held by the pedal still
    // follows.
    if (inputs.gate && inputs.key == key && inputs.channel == channel) inputs.pressure = pressure;
  }
}

void VoiceAllocator::ResetControllers(int channel)
{
  // Going through the usual handlers updates sounding voices as well as the stored state. Lifting
  // the pedal releases the sustained notes of every channel; bend ranges stay.
  PitchWheel(channel, 0.0);
  ChannelPressure(channel, 0.0);
  Timbre(channel, 0.0);
  SetSustain(false);
}

void VoiceAllocator::ControlChange(int channel, int controller, int value)
{
  constexpr int kDataEntryMsb = 6;
  constexpr int kRpnLsb = 100;
  constexpr int kRpnMsb = 101;
  constexpr int kNrpnLsb = 98;
  constexpr int kNrpnMsb = 99;
  constexpr int kAllSoundOff = 120;
  constexpr int kResetAllControllers = 121;
  constexpr int kAllNotesOff = 123;

  switch (controller)
  {
    case kSustainController: SetSustain(value >= 64); break;
    case kTimbreController: Timbre(channel, value / 127.0); break;
    case kRpnMsb: mChannels[channel].rpnMsb = value; break;
    case kRpnLsb: mChannels[channel].rpnLsb = value; break;
    // 127 in both halves is the MIDI null parameter; RegisteredParameter then ignores data entry
    // until a registered one is selected.
    case kNrpnMsb:
    case kNrpnLsb:
      // Data entry now belongs to a non-registered parameter.
      mChannels[channel].rpnMsb = mChannels[channel].rpnLsb = 127;
      break;
    case kDataEntryMsb: RegisteredParameter(channel, value); break;
    case kAllSoundOff: AllNotesOff(true); break;
    case kResetAllControllers: ResetControllers(channel); break;
    case kAllNotesOff: AllNotesOff(false); break;
    default:
      // Other controllers go to every voice, idle ones included, whatever the channel.
      for (auto& slot : mSlots) slot.voice->SetControl(controller, static_cast<float>(value / 127.0));
      break;
  }
}

void VoiceAllocator::RegisteredParameter(int channel, int value)
{
  const ChannelState& state = mChannels[channel];
  if (state.rpnMsb != 0) return;
  if (state.rpnLsb == kRpnMpeConfiguration)
  {
    // The zone configured last wins and the other shrinks: value 10 on the lower master cuts 8
    // upper members to 4. On the upper master the lower count is cut beforehand, since SetMPEZones
    // would otherwise favour it. Other channels are ignored.
    if (channel == kLowerMasterChannel)
      SetMPEZones(value, std::min(mUpperMembers, 14 - std::min(value, 14)));
    else if (channel == kUpperMasterChannel)
      SetMPEZones(std::min(mLowerMembers, 14 - std::min(value, 14)), value);
  }
  else if (state.rpnLsb == kRpnPitchBendRange && IsMPEActive())
  {
    // Only MPE gives per-channel ranges; otherwise the plug-in owns the bend range.
    SetBendRangeOfZone(channel, value);
  }
}

void VoiceAllocator::SetBendRangeOfZone(int channel, double semitones)
{
  // A master's range concerns its own wheel only and leaves the members' ranges alone.
  if (channel == kLowerMasterChannel || channel == kUpperMasterChannel)
  {
    mChannels[channel].bendRange = semitones;
  }
  else
  {
    // A member channel's range applies to every member of its zone.
    const int master = MasterChannelOf(channel);
    // A channel outside both zones has no fellow members, so only its own range changes.
    if (master < 0)
    {
      mChannels[channel].bendRange = semitones;
    }
    else
    {
      for (int c = 1; c < kUpperMasterChannel; ++c)
        if (MasterChannelOf(c) == master) mChannels[c].bendRange = semitones;
    }
  }
  // Notes already sounding take the new range at once, without waiting for a wheel message.
  RefreshBends();
}
} // namespace iplug
