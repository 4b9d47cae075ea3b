/*
 * Turns each playing case into parameters, a state edit and note events. CaseParams and
 * CaseStateEdit prepare the sound before it plays, and some cases need both: one sets the amounts,
 * the other the routes. Player then supplies the events, NoteOns for the first block and Block for
 * the later ones, and keeps track of the held keys so that every release matches a note that was
 * started.
 */
#include "bench/plugin/PlayingCases.h"

#include <cmath>
#include <cstring>

#include "bench/plugin/BenchState.h"
#include "engine/ModLaw.h"
#include "engine/VoiceRoutes.h"
#include "presets/ZentarilParamIds.h"

namespace benchplaying
{
namespace
{
// Rows follow the order of the Case values, because InfoOf indexes by the value and CaseOf returns
// the row number. The last column is the untimed warm-up; decay and attack have none, so that
// their envelopes are timed from the start.
const CaseInfo kCases[kCaseCount] = {
  {"held", "held chord", 0, false, false, false, 1.0},
  {"velocity", "held chord, random velocities", 0, true, false, false, 1.0},
  {"decay", "decay 9 s, sustain 0, from the note-ons", 0, false, false, false, 0.0},
  {"attack", "attack 3 s, from the note-ons", 0, false, false, false, 0.0},
  {"arp1", "one note off and one on every block", 1, false, false, false, 1.0},
  {"arp4", "four notes off and four on every block", 4, false, false, false, 1.0},
  {"routes", "envelope and mod wheel routes, the wheel moving every block", 0, false, true, false, 1.0},
  {"random", "random-law routes on the sine levels", 0, false, false, false, 1.0},
  {"knob", "a matrix knob automated every block", 0, false, false, true, 1.0},
  {"matrix", "full matrices, 42 + 42 cells", 0, false, false, false, 1.0},
  {"feedback", "a stack of six, the top oscillator feeding itself", 0, false, false, false, 1.0},
};
} // namespace

const CaseInfo& InfoOf(Case c) { return kCases[int(c)]; }

int CaseOf(const std::string& name)
{
  for (int c = 0; c < kCaseCount; ++c)
    if (name == kCases[c].name) return c;
  return -1;
}

std::vector<std::pair<int, double>> CaseParams(Case c, int waveMode, int oversample, int voices)
{
  // Max Voices (1, 2, 4 ... 32) at the notes played, as the peer plays with that polyphony:
  // a note released in an arpeggio rings on only where a voice is free.
  int maxVoices = 0;
  while (maxVoices < 5 && (1 << maxVoices) < voices) ++maxVoices;
  // maxVoices is now the exponent of the smallest power of two that holds the voices, at most 5: 1
  // voice gives 0, 5 give 3 (8 voices), 32 give 5.
  std::vector<std::pair<int, double>> params = {{kMaxVoices, double(maxVoices)}, {kOversample, double(oversample)}};
  for (int k = 0; k < kNumOscBlocks; ++k)
  {
    params.push_back({OscParam(k, kOscWaveMode), double(waveMode)});
    params.push_back({OscParam(k, kOscOn), 1.0});
    switch (c)
    {
      case Case::kDecay:
        params.push_back({OscParam(k, kOscDecay), 9000.0});
        params.push_back({OscParam(k, kOscSustain), 0.0});
        break;
      case Case::kAttack: params.push_back({OscParam(k, kOscAttack), 3000.0}); break;
      case Case::kRoutes:
        params.push_back({OscParam(k, kOscSineDyn), 30.0});
        params.push_back({OscParam(k, kOscPhaseDyn), 40.0});
        break;
      case Case::kRandomLaw: params.push_back({OscParam(k, kOscSineDyn), 30.0}); break;
      case Case::kMatrix:
        // Matrix cells are numbered from 1, destination first. Destination 1 with source 2 gets 12
        // in the amp matrix and 5 in the phase matrix.
        for (int src = 1; src <= kMatrixParamSources; ++src)
        {
          params.push_back({AmpMatrixParam(k + 1, src), 10.0 + src});
          params.push_back({PhaseMatrixParam(k + 1, src), 5.0 + k});
        }
        break;
      // For k = 0 this sets cell (1, 2) to 30. The last oscillator has none above it and gets its
      // own cell at 20.
      case Case::kFeedback:
        // Each oscillator modulated by the one above it, as imported banks stack them.
        params.push_back({k + 1 < kNumOscBlocks ? PhaseMatrixParam(k + 1, k + 2) : PhaseMatrixParam(k + 1, k + 1),
                          k + 1 < kNumOscBlocks ? 30.0 : 20.0});
        break;
      default: break;
    }
  }
  if (c == Case::kRoutes) params.push_back({kFMDyn, 40.0});
  return params;
}

benchsession::StateEdit CaseStateEdit(Case c)
{
  std::vector<std::pair<int, ModRoute>> routes;
  for (int k = 0; k < kNumOscBlocks; ++k)
  {
    // Each oscillator has a run of kPerOsc routes, the phase route first and the sine level route
    // next.
    const int at = voiceroute::kPerOsc * k;
    if (c == Case::kRoutes)
    {
      // Sine levels follow the oscillator's own envelope, phases the mod wheel.
      routes.push_back({at + 1, ModRoute{1u << kSrcVelocity, uint8_t(kLawAdsr1 + k), 0}});
      routes.push_back({at, ModRoute{1u << kSrcModWheel, kLawOff, 0}});
    }
    if (c == Case::kRandomLaw) routes.push_back({at + 1, ModRoute{1u << kSrcVelocity, kLawRandom, 0}});
  }
  if (c == Case::kRoutes) routes.push_back({voiceroute::kFmDyn, ModRoute{1u << kSrcVelocity, kLawAdsr1, 0}});
  // A null edit makes the session skip saving and reloading the state.
  if (routes.empty()) return nullptr;
  return [routes](std::vector<uint8_t>& chunk) { return benchstate::SetRoutes(chunk, routes); };
}

Player::Player(Case c, int voices) : info_(InfoOf(c)), voices_(voices)
{
  // Spread keys, fixed or random velocities, as the peer's bench plays them.
  for (int i = 0; i < voices && i < 128; ++i)
  {
    // 7 and 60 share no factor, so up to 60 voices get distinct keys between 36 and 95: 36, 43, 50
    // and on to 92, then 39.
    held_.push_back(36 + (i * 7) % 60);
    inUse_[held_.back()] = true;
    velocity_.push_back(NewVelocity());
  }
}

// An xorshift generator whose state must not be zero, or it would stay zero. The top 53 bits of
// the 64-bit state are scaled to a double from 0 up to but not including 1.
double Player::Random()
{
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 7;
  rng_ ^= rng_ << 17;
  return double(rng_ >> 11) * (1.0 / 9007199254740992.0);
}

// Random velocities run from 25 to 126.
int Player::NewVelocity() { return info_.randomVelocity ? 25 + int(102 * Random()) : 100; }

void Player::NoteOns(InputEventList& list)
{
  for (size_t i = 0; i < held_.size(); ++i)
    list.Push(MakeNoteEvent(CLAP_EVENT_NOTE_ON, -1, 0, 0, int16_t(held_[i]), velocity_[i] / 127.0));
}

// Callers size their list with MaxEventsPerBlock, so an event added here has to be counted there
// too.
void Player::Block(int block, InputEventList& list)
{
  // The wheel swings around 64 by at most 60, which keeps it within the MIDI range of 0 to 127.
  if (info_.controller) list.Push(MakeMidiEvent(0, 0xB0, 1, uint8_t(64 + 60 * std::sin(0.07 * block))));
  if (info_.knob) list.Push(MakeParamEvent(clap_id(PhaseMatrixParam(1, 2)), 20.0 + 10.0 * std::sin(0.05 * block)));
  for (int a = 0; a < info_.arpeggio && !held_.empty(); ++a)
  {
    const int i = next_;
    // Goes round the held notes in turn, so the one held longest is replaced first. With fewer
    // notes than the arpeggio count, a note started in this block is released again in the same
    // block.
    next_ = (next_ + 1) % int(held_.size());
    list.Push(MakeNoteEvent(CLAP_EVENT_NOTE_OFF, -1, 0, 0, int16_t(held_[i]), 64.0 / 127.0));
    inUse_[held_[i]] = false;
    int key = 0;
    // Draws from keys 24 to 107 until one is free, so it needs fewer than 84 keys in use. With 32
    // voices 31 are taken, as the key just released is already free and may come up again.
    do key = 24 + int(Random() * 84);
    while (inUse_[key]);
    held_[i] = key;
    inUse_[key] = true;
    if (info_.randomVelocity) velocity_[i] = NewVelocity();
    list.Push(MakeNoteEvent(CLAP_EVENT_NOTE_ON, -1, 0, 0, int16_t(key), velocity_[i] / 127.0));
  }
}
} // namespace benchplaying
