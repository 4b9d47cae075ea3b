#pragma once

// One channel of the master Speed section: up to four stages of the filter
// type chosen by "Spd Type". The same storage serves every type (a change of
// type continues from the states as they are).
namespace spd
{
constexpr int kMaxStages = 4;
constexpr int kFavRingSize = 1024;
inline constexpr double kUnitStageGains[kMaxStages] = {1, 1, 1, 1};

enum EType
{
  kTypeSpeed = 0,
  kTypeEco,
  kTypeSVF,
  kTypeMoo,
  kType303,
  kTypeFav
};

// The moving-average rings of one channel's stages ("Fav"): 16 KB that only
// that type touches, kept apart from the stage states so that their owner can
// place them where untouched memory costs nothing (32 voices hold 384).
struct FavRings
{
  float ring[kMaxStages][kFavRingSize];
};

struct FavState
{
  FavRings* rings = nullptr; // the owner's; a "Fav" channel needs them
  double sum[kMaxStages] = {};
  int length[kMaxStages] = {}; // window in use; 0 only before the first sample
  int writeIndex = 0;
};

struct Channel
{
  // Position and velocity per stage; "SVF" keeps its two integrators here,
  // the ladders and one-poles their positions.
  double pos[kMaxStages] = {};
  double vel[kMaxStages] = {};
  FavState fav{};

  // Stage states back to rest; the rings keep their contents, which an
  // empty window never reads.
  void Clear();
};

// A channel with rings of its own, for a section that stands alone.
struct OwnedChannel : Channel
{
  OwnedChannel() { fav.rings = &ownRings; }
  OwnedChannel(const OwnedChannel&) = delete;
  OwnedChannel& operator=(const OwnedChannel&) = delete;
  FavRings ownRings;
};

// What one sample of the section needs besides its input.
struct Settings
{
  int type = kTypeSpeed;                     // values outside 0..5 act as "Speed"
  int stages = 1;                            // 1..4
  const double* stageGain = kUnitStageGains; // four entries, 1 beyond the stage count
  double speed = 1;                          // stage speed, min(1, S)
  double reso = 0;
  bool brake = false;
  bool passThrough = false; // "Speed" fast path: full speed, no flip, no spread
  // Power warp tables (T1, T2) or null for none.
  const double* warpShape = nullptr;
  const double* warpInverse = nullptr;
};

double Process(Channel& ch, double x, const Settings& s);
} // namespace spd
