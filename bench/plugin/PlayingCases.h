#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/plugin/BenchSession.h"
#include "tools/clap_host/HostEvents.h"

// The ways plugin_bench play plays the plug-in, each with the peer synth's options
// that play it the same way (keys, velocities, note changes and a controller a block).
namespace benchplaying
{
enum class Case
{
  kHeld,
  kVelocities,
  kDecay,
  kAttack,
  kArpeggio1,
  kArpeggio4,
  kRoutes,
  kRandomLaw,
  kKnob,
  kMatrix,
  kFeedback,
  kCount
};
constexpr int kCaseCount = int(Case::kCount);

struct CaseInfo
{
  const char* name;
  const char* what;
  int arpeggio; // notes ended and started every block
  bool randomVelocity;
  bool controller;    // a mod wheel controller every block
  bool knob;          // a parameter value every block
  double warmSeconds; // played after the note-ons before timing
};
const CaseInfo& InfoOf(Case c);
int CaseOf(const std::string& name); // -1 when no case has that name

// The parameters of one case in one wave mode at one oversampling choice for this many
// notes, and the state edit that sets its routes (null when it sets none).
std::vector<std::pair<int, double>> CaseParams(Case c, int waveMode, int oversample, int voices);
benchsession::StateEdit CaseStateEdit(Case c);

// Keys, velocities and note changes as the peer's bench makes them (the same generator,
// seeded the same), and what each block adds to the event list.
class Player
{
public:
  Player(Case c, int voices);
  void NoteOns(InputEventList& list);
  void Block(int block, InputEventList& list);
  size_t MaxEventsPerBlock() const { return size_t(voices_ > 0 ? voices_ : 1) + 2 * size_t(info_.arpeggio) + 2; }

private:
  double Random();
  int NewVelocity();

  const CaseInfo& info_;
  int voices_;
  uint64_t rng_ = 88172645463325252ull;
  int next_ = 0;
  std::vector<int> held_, velocity_;
  bool inUse_[128] = {};
};
} // namespace benchplaying
