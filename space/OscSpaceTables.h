#pragma once

#include "engine/WaveModes.h"
#include "space/OscSpaceHost.h"
#include "space/SpaceRegistry.h"
#include "space/SpaceTable.h"
#include "space/SpaceTableKey.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The space tables of one plug-in instance's six oscillators: which table each
// plays (its key's table, or the average of its wave stack), the pointers the
// voices read, the fallback messages, the status lines and the per-oscillator
// key state that no parameter carries.
//
// Locks: mSpaceMutex guards the installed tables and their publication; the
// registry's mutex may be taken inside it, never the other way round. mStateMutex
// guards the wave stacks and the fallback texts; it is a leaf: nothing else is
// locked, searched, read or called out while it is held.
//
// The voices read a raw pointer per oscillator once per block. A replaced table
// is handed to the registry's retire queue, which keeps it alive for longer than
// any block.
class OscSpaceTables
{
public:
  static constexpr int kNumOscs = 6;
  static constexpr size_t kMaxStack = 8;
  static constexpr int kSpaceWaveMode = kWaveModeSpace;
  // Idle ticks between searches for a Space oscillator's missing table: a table copied
  // into the bank shows up within half a second, without searching the disk every tick.
  static constexpr int kMissingRetryTicks = 25;

  // Which space parameter changed, for the parameter dispatch.
  enum class SpaceParam
  {
    Mode,
    Planet,
    Tune,
    Mod,
    DateOrPlace,
    Curve
  };

  explicit OscSpaceTables(OscSpaceHost& host, SpaceRegistry& registry = SpaceRegistry::Instance());
  ~OscSpaceTables();
  OscSpaceTables(const OscSpaceTables&) = delete;
  OscSpaceTables& operator=(const OscSpaceTables&) = delete;

  OscSpaceHost& Host() const { return mHost; }

  // Key state and the two conversions between a key and the parameters.
  SpaceTableKey OscSpaceKeyFromParams(int osc) const;
  void ApplySpaceTableKey(int osc, const SpaceTableKey& key);
  bool ApplyingSpaceKey(int osc) const;

  // Parameter dispatch. A space-key parameter changed: clears the extra-body state
  // it replaces, empties the wave stack while slots are live (every key parameter
  // but the curve: a new planet or modulator names another sky, so a stack built
  // from the old one no longer belongs to the oscillator), requests the table and,
  // while slots are live, flushes the messages. Nothing while a key is applied.
  // On the audio thread the stack and the request are left to the next IdleTick.
  void OnSpaceParamChange(int osc, SpaceParam param);
  // WaveMode became Space: request the table (the stack is kept).
  void OnWaveModeSpace(int osc);

  // Every idle tick: the requests left by the audio thread, a retry for each
  // oscillator in Space mode without a table, the status lines, then the messages.
  void IdleTick();

  void RequestOscSpaceTable(int osc);
  void InstallOscSpaceTable(int osc, std::shared_ptr<SpaceTable const> table);
  void RebuildOscSpaceStackTable(int osc);

  // Only an oscillator in Space mode raises a message; for another the text is
  // forgotten, so that switching it to Space reports the failure then.
  void NoteSpaceFallback(int osc, const std::string& text);
  // Shows the pending lines through the host; without the task lock they wait. Lines of
  // oscillators that have left Space mode meanwhile (a preset load) are dropped. The box
  // also names every other oscillator whose fallback no open editor has shown yet.
  void FlushSpaceFallbackAlerts();
  // Forgets the messages not shown yet.
  void DiscardPendingSpaceAlerts();
  // The lines of the Space oscillators that play their fallback now (only those no open
  // editor has shown yet, with unshownOnly), one per oscillator in order; they count as
  // shown from here on. For an editor that opens.
  std::string TakeFallbackLines(bool unshownOnly);
  void RefreshSpaceStatus(int osc);

  // Wave stacks.
  std::vector<SpaceTableKey> WaveStack(int osc) const;
  int WaveStackCount(int osc) const;
  // Replaces the stack as given (at most kMaxStack keys kept); no slot sync.
  void SetWaveStack(int osc, std::vector<SpaceTableKey> stack);
  // Empties a non-empty stack and syncs the active slot.
  void ClearWaveStack(int osc);
  // Slot records hold per oscillator 8 key images and a count.
  using StackImages = uint8_t[kNumOscs][kMaxStack][SpaceTableKey::kImageSize];
  void RestoreSpaceStackFromSlot(const StackImages& images, const uint8_t (&counts)[kNumOscs]);
  void CaptureSpaceStackToSlot(StackImages& images, uint8_t (&counts)[kNumOscs]) const;

  // The installed table, empty when none.
  std::shared_ptr<SpaceTable const> OscSpaceTable(int osc) const;
  bool HasOscSpaceTable(int osc) const;
  std::string SpaceFallbackText(int osc) const;
  std::vector<std::string> PendingSpaceAlerts() const;

  // The status line of an installed table; the ellipsis without one.
  static std::string SpaceStatusLine(const SpaceTable* table);

private:
  static bool ValidOsc(int osc) { return osc >= 0 && osc < kNumOscs; }
  void Install(int osc, std::shared_ptr<SpaceTable const> table);

  OscSpaceHost& mHost;
  SpaceRegistry& mRegistry;

  mutable std::mutex mSpaceMutex;
  std::shared_ptr<SpaceTable const> mSpaceTables[kNumOscs];

  mutable std::mutex mStateMutex;
  std::vector<SpaceTableKey> mWaveStacks[kNumOscs];
  std::string mSpaceFallbackTexts[kNumOscs];
  struct PendingAlert
  {
    int osc;
    std::string line;
  };
  std::vector<PendingAlert> mPendingSpaceAlerts;
  // One bit per oscillator whose fallback text no open editor has shown.
  uint32_t mUnshownFallbacks = 0;
  static std::string FallbackLine(int osc, const std::string& text);
  int mTicksToMissingRetry = 0; // idle tick only

  // Read by the parameter dispatch on any thread.
  std::atomic<int32_t> mSpacePlanetExtra[kNumOscs] = {};
  std::atomic<int32_t> mSpaceModExtra[kNumOscs] = {};
  std::atomic<uint8_t> mSpaceModBody[kNumOscs];
  std::atomic<bool> mApplyingSpaceKey[kNumOscs] = {};

  // Work the audio thread leaves for the idle tick, one bit per oscillator.
  std::atomic<uint32_t> mPendingStackClears{0};
  std::atomic<uint32_t> mPendingRequests{0};
};
