#pragma once
#include "engine/EnvelopeLanes.h"

// Envelope lanes at oversampled rates. A long, gently curved stage changes so
// little within one base-rate sample that its exact level at every base-rate
// sample, joined by straight lines, is the same sound: the lanes then read
// their tables once per base-rate sample instead of once per oversampled one.
// Whatever could tell (a stage ending, a fast stage, a sharp bend in a table)
// is stepped sample by sample as before. The grid is the base-rate samples,
// on which every oversampled block and note event starts, so a render does not
// depend on how it is cut into chunks or host blocks.
namespace voicegroup
{
struct GroupState;

// The largest difference a straight line may leave against the exact level
// (times the envelope's gain): -160 dB.
inline constexpr double kEnvelopeGridError = 1e-8;
// Below 4x a grid span costs about what its samples do.
inline constexpr int kEnvelopeGridFewestFactor = 4;
inline constexpr int kEnvelopeGridMostFactor = 16;

// EnvelopeLanesFn on the grid: `factor` samples a base-rate sample, the
// chunk's first sample `phase` samples past a grid point.
using EnvelopeGridFn = void (*)(EnvelopeLaneBlock& block, int n, double (*out)[kEnvelopeLanes], int factor, int phase);
EnvelopeGridFn EnvelopeGridFor(int isa); // 0 baseline, 1 AVX2, 2 AVX-512

// Steps the block n samples as `fn` (one of EnvelopeLanesFor's copies) does,
// on the grid of the group's oversampling where that is the same sound.
void StepEnvelopeLanes(EnvelopeLanesFn fn, const GroupState& g, EnvelopeLaneBlock& block, int n,
                       double (*out)[kEnvelopeLanes]);
} // namespace voicegroup
