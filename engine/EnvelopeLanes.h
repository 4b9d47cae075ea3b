#pragma once
#include <cstdint>

#include "engine/LUTEnvelope.h"

// Envelopes in their attack, decay or release, run for every lane of a group
// at once: each voice notes its envelope for the chunk, and the group then
// steps them side by side, sample by sample, each lane exactly as
// LUTEnvelope::Process steps it alone.
namespace voicegroup
{
constexpr int kEnvelopeLanes = 32;

// One voice's envelope of one oscillator for the chunk, with what Process reads.
struct EnvelopeLaneJob
{
  LUTEnvelope<double>* env = nullptr;
  double* last = nullptr; // the voice's last envelope value, set to the chunk's last sample
  int lane = 0;
  double sustain = 0;
  double sa = 1; // scales the attack and decay increments
  double sr = 1; // scales the release increment
  int osc = 0;   // the oscillator whose rows it writes
  int stage = 0; // the envelope's stage as noted: nothing steps it before the lanes do
};

// The chunk's jobs of each oscillator.
struct EnvelopeLaneJobs
{
  int count[6] = {};
  EnvelopeLaneJob jobs[6][kEnvelopeLanes];
};

// What the vector copies step: one column a job, the tables shared by the
// jobs (a missing table reads as a straight line: its flag is 0). Filled
// whole for every chunk, columns past the jobs included, so it starts unset.
struct EnvelopeLaneBlock
{
  int count = 0;
  const double* table[4] = {};            // attack, decay, second decay, release
  LUTEnvelope<double>::Rows rows[4] = {}; // their rows where built (null where missing)
  bool has[4] = {};
  uint32_t jobColumns = ~0u; // bit c: column c holds a job (the others idle, unread)
  alignas(64) double stage[kEnvelopeLanes];
  alignas(64) double pos[kEnvelopeLanes];
  alignas(64) double stepA[kEnvelopeLanes];
  alignas(64) double stepD[kEnvelopeLanes];
  alignas(64) double stepR[kEnvelopeLanes];
  alignas(64) double attackStart[kEnvelopeLanes];
  alignas(64) double attackEnd[kEnvelopeLanes];
  alignas(64) double decayStartPos[kEnvelopeLanes];
  alignas(64) double sustain[kEnvelopeLanes];
  alignas(64) double releaseLevel[kEnvelopeLanes];
  alignas(64) double gain[kEnvelopeLanes];
  alignas(64) double level[kEnvelopeLanes];
};
enum EnvelopeTable
{
  kEnvAttackTable,
  kEnvDecayTable,
  kEnvDecay2Table,
  kEnvReleaseTable
};

// Whether the group steps this envelope: attack, decay or release (a
// retrigger fade, sustain and idle stay with the voice).
inline bool EnvelopeRunsInLanes(const LUTEnvelope<double>& e)
{
  using E = LUTEnvelope<double>;
  return e.stage == E::kAttack || e.stage == E::kDecay || e.stage == E::kRelease;
}

// n samples of every job's output into out[ci][j], stepping the block.
using EnvelopeLanesFn = void (*)(EnvelopeLaneBlock& block, int n, double (*out)[kEnvelopeLanes]);
EnvelopeLanesFn EnvelopeLanesFor(int isa); // 0 baseline, 1 AVX2, 2 AVX-512
} // namespace voicegroup
