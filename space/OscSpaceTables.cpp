/*
 * Keeps six oscillators supplied with space tables: a request turns the oscillator's wave stack,
 * or else the key read from its parameters, into a table, notes any fallback message, and installs
 * the result for the voices to read. Parameter changes reach the request directly or, from the
 * audio thread, through two atomic bit masks that the next idle tick drains. That tick also
 * retries missing tables, refreshes status lines and flushes messages. Tables and message state
 * sit under separate mutexes, and host calls that may take time are made with the state mutex
 * released.
 */
#include "space/OscSpaceTables.h"

#include "space/SpaceNames.h"
#include "space/SpaceStackAverage.h"
#include "space/WaveLibrary.h"

#include <algorithm>
#include <cstdio>

namespace
{

std::string JoinDisplayNames(const std::vector<std::string>& names)
{
  std::string joined;
  for (size_t i = 0; i < names.size(); ++i)
  {
    if (i > 0) joined += ", ";
    joined += names[i];
  }
  return joined;
}

// Cuts to at most `limit` bytes without leaving half a UTF-8 character behind.
std::string CutUtf8(std::string text, size_t limit)
{
  if (text.size() <= limit) return text;
  // text[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx), the cut
  // would split a character, so it moves back to that character's lead byte. With limit 255 and a
  // two-byte character at bytes 254 and 255, the cut moves to 254 and the whole character goes.
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// Counted in bytes, with the "Osc n: " prefix included.
constexpr size_t kAlertLineLimit = 255;

} // namespace

OscSpaceTables::OscSpaceTables(OscSpaceHost& host, SpaceRegistry& registry) : mHost(host), mRegistry(registry)
{
  // Zero would count as a body, so the "none" value has to be stored explicitly before the first
  // key is built.
  for (auto& body : mSpaceModBody) body.store(kSpaceNoModBody);
}

OscSpaceTables::~OscSpaceTables()
{
  // Whatever a voice may still hold leaves through the retire queue.
  for (auto& table : mSpaceTables) mRegistry.RetireExternal(std::move(table));
}

SpaceTableKey OscSpaceTables::OscSpaceKeyFromParams(int osc) const
{
  if (!ValidOsc(osc)) return SpaceTableKey{};
  SpaceKeyParamValues values = mHost.SpaceParamValues(osc);
  values.planetExtra = mSpacePlanetExtra[osc].load();
  values.modExtra = mSpaceModExtra[osc].load();
  values.modBody = mSpaceModBody[osc].load();
  return SpaceTableKeyFromParamValues(values);
}

bool OscSpaceTables::ApplyingSpaceKey(int osc) const { return ValidOsc(osc) && mApplyingSpaceKey[osc].load(); }

void OscSpaceTables::ApplySpaceTableKey(int osc, const SpaceTableKey& key)
{
  if (!ValidOsc(osc)) return;
  mSpacePlanetExtra[osc].store(key.planetExtra);
  mSpaceModExtra[osc].store(key.modExtra);
  mSpaceModBody[osc].store(key.modBody);
  // The parameter writes below come back through OnSpaceParamChange. With this flag set it returns
  // at once, so the planet and modulator writes don't zero the extras just stored, the wave stack
  // survives, and no table is requested for a half-applied key. The caller has to request the
  // table afterwards, as RebuildOscSpaceStackTable does.
  mApplyingSpaceKey[osc].store(true);
  SpaceKeyParamWrite writes[9];
  const int count = SpaceKeyParamWrites(key, writes);
  for (int i = 0; i < count; ++i) mHost.SetSpaceParamFromKey(osc, writes[i].param, writes[i].value);
  mApplyingSpaceKey[osc].store(false);
}

void OscSpaceTables::OnSpaceParamChange(int osc, SpaceParam param)
{
  if (!ValidOsc(osc) || mApplyingSpaceKey[osc].load()) return;
  if (param == SpaceParam::Planet) mSpacePlanetExtra[osc].store(0);
  if (param == SpaceParam::Mod)
  {
    mSpaceModExtra[osc].store(0);
    mSpaceModBody[osc].store(kSpaceNoModBody);
  }
  // Decided at the time of the change: IdleTick empties the stack for a set bit without asking
  // SlotsLive again.
  const bool clearStack = param != SpaceParam::Curve && mHost.SlotsLive();
  const uint32_t bit = 1u << osc;
  if (mHost.OnAudioThread())
  {
    // Files, locks and allocations stay off the audio thread.
    if (clearStack) mPendingStackClears.fetch_or(bit);
    mPendingRequests.fetch_or(bit);
    return;
  }
  // The stack goes first, because the request reads it and would otherwise average the old keys
  // again.
  if (clearStack) ClearWaveStack(osc);
  RequestOscSpaceTable(osc);
  if (mHost.SlotsLive()) FlushSpaceFallbackAlerts();
}

void OscSpaceTables::OnWaveModeSpace(int osc)
{
  if (!ValidOsc(osc)) return;
  if (mHost.OnAudioThread())
  {
    mPendingRequests.fetch_or(1u << osc);
    return;
  }
  RequestOscSpaceTable(osc);
  if (mHost.SlotsLive()) FlushSpaceFallbackAlerts();
}

void OscSpaceTables::IdleTick()
{
  // exchange takes the bits and zeroes them in one step, so a bit set by the audio thread
  // afterwards stays for the next tick. Several changes of one oscillator between two ticks
  // collapse into a single request.
  const uint32_t clears = mPendingStackClears.exchange(0);
  const uint32_t requests = mPendingRequests.exchange(0);
  for (int k = 0; k < kNumOscs; ++k)
  {
    if (clears & (1u << k)) ClearWaveStack(k);
    if (requests & (1u << k)) RequestOscSpaceTable(k);
  }
  // The countdown starts at 0, so the first tick retries and sets it to 24; it is back at 0 on
  // tick 26, then on tick 51, which gives one retry per 25 ticks.
  const bool retryMissing = mTicksToMissingRetry == 0;
  mTicksToMissingRetry = retryMissing ? kMissingRetryTicks - 1 : mTicksToMissingRetry - 1;
  for (int k = 0; k < kNumOscs; ++k)
  {
    if (mHost.WaveMode(k) != kSpaceWaveMode) continue;
    // An oscillator requested earlier in this tick has just been searched for, so it is not
    // searched again.
    if (retryMissing && !(requests & (1u << k)) && !HasOscSpaceTable(k)) RequestOscSpaceTable(k);
    RefreshSpaceStatus(k);
  }
  FlushSpaceFallbackAlerts();
}

// Tries the average of the stack when it holds at least two keys, then the single table of the
// parameter key, and finally installs no table, which the messages call Sine mode. When the
// average fails, the names in missing still go into the message, followed by what is played
// instead.
void OscSpaceTables::RequestOscSpaceTable(int osc)
{
  if (!ValidOsc(osc)) return;
  const std::vector<SpaceTableKey> stack = WaveStack(osc);
  const SpaceTableKey key = OscSpaceKeyFromParams(osc);
  std::vector<std::string> missing, found;
  std::shared_ptr<SpaceTable const> table;
  std::string message;

  if (stack.size() >= 2) table = spacetables::BuildStackedAverage(stack, key, missing, found, mRegistry);
  if (table)
  {
    if (!missing.empty())
      message = JoinDisplayNames(missing) + " not found on disk, using average of: " + JoinDisplayNames(found);
  }
  else
  {
    table = mRegistry.Acquire(key);
    if (!missing.empty())
      message = JoinDisplayNames(missing) + " not found on disk, " +
                (table ? "reverting to: " + WaveLibraryDisplayName(key) : std::string("switching to: Sine mode"));
    else if (!table)
    {
      // A file that is there but unreadable says why instead of "not found".
      const std::string& why = SpaceRegistry::WhyLastAcquireFailed();
      message =
        WaveLibraryDisplayName(key) + (why.empty() ? " not found on disk" : ": " + why) + ", switching to: Sine mode";
    }
  }
  // Called on success too: the empty message erases the oscillator's earlier failure and its
  // queued line.
  NoteSpaceFallback(osc, message);
  Install(osc, std::move(table));
}

void OscSpaceTables::InstallOscSpaceTable(int osc, std::shared_ptr<SpaceTable const> table)
{
  // An empty table is ignored here and the installed one keeps playing, whereas a failed request
  // does install "none".
  if (!ValidOsc(osc) || !table) return;
  Install(osc, std::move(table));
}

void OscSpaceTables::Install(int osc, std::shared_ptr<SpaceTable const> table)
{
  // One lock covers both the swap and the publication, so two installs can't leave the voices with
  // a pointer that differs from the table held here.
  std::lock_guard<std::mutex> lock(mSpaceMutex);
  // The old table enters the retire queue before its slot is overwritten, since voices may still
  // read the old raw pointer until the publish below and for the rest of their block.
  mRegistry.RetireExternal(mSpaceTables[osc]);
  mSpaceTables[osc] = std::move(table);
  mHost.PublishOscSpaceTable(osc, mSpaceTables[osc] ? &mSpaceTables[osc]->view : nullptr);
}

void OscSpaceTables::RebuildOscSpaceStackTable(int osc)
{
  if (!ValidOsc(osc)) return;
  const std::vector<SpaceTableKey> stack = WaveStack(osc);
  if (stack.size() < 2) return;
  // Puts the parameters on the first key of the stack, which thereby also becomes the single-table
  // fallback if the average can't be built.
  ApplySpaceTableKey(osc, stack.front());
  RequestOscSpaceTable(osc);
  FlushSpaceFallbackAlerts();
}

void OscSpaceTables::NoteSpaceFallback(int osc, const std::string& text)
{
  if (!ValidOsc(osc)) return;
  // The host is asked before the lock is taken, because mStateMutex must not be held during calls
  // out.
  const bool space = mHost.WaveMode(osc) == kSpaceWaveMode;
  std::lock_guard<std::mutex> lock(mStateMutex);
  if (!space)
  {
    mSpaceFallbackTexts[osc].clear();
    mUnshownFallbacks &= ~(1u << osc);
    return;
  }
  // An unchanged text is not queued again, so the periodic retry of a table that stays missing
  // doesn't raise the same box each time.
  if (text == mSpaceFallbackTexts[osc]) return;
  mSpaceFallbackTexts[osc] = text;
  // A newer outcome replaces the oscillator's line not yet shown: a recall that passes
  // through several keys reports only where it ends.
  std::erase_if(mPendingSpaceAlerts, [osc](const PendingAlert& alert) { return alert.osc == osc; });
  const uint32_t bit = 1u << osc;
  if (text.empty())
  {
    mUnshownFallbacks &= ~bit;
    return;
  }
  mUnshownFallbacks |= bit;
  mPendingSpaceAlerts.push_back({osc, FallbackLine(osc, text)});
}

std::string OscSpaceTables::FallbackLine(int osc, const std::string& text)
{
  // Oscillators are numbered from 1 for the user: index 0 reads "Osc 1: ".
  return CutUtf8("Osc " + std::to_string(osc + 1) + ": " + text, kAlertLineLimit);
}

void OscSpaceTables::DiscardPendingSpaceAlerts()
{
  // The fallback texts themselves stay, so TakeFallbackLines(false) can still list them and a
  // repeat of the same failure is not queued.
  std::lock_guard<std::mutex> lock(mStateMutex);
  mPendingSpaceAlerts.clear();
  mUnshownFallbacks = 0;
}

std::string OscSpaceTables::TakeFallbackLines(bool unshownOnly)
{
  bool space[kNumOscs];
  for (int k = 0; k < kNumOscs; ++k) space[k] = mHost.WaveMode(k) == kSpaceWaveMode;
  std::string text;
  std::lock_guard<std::mutex> lock(mStateMutex);
  for (int k = 0; k < kNumOscs; ++k)
  {
    if (!space[k] || mSpaceFallbackTexts[k].empty() || (unshownOnly && !(mUnshownFallbacks & (1u << k)))) continue;
    if (!text.empty()) text += "\n";
    text += FallbackLine(k, mSpaceFallbackTexts[k]);
  }
  mPendingSpaceAlerts.clear();
  mUnshownFallbacks = 0;
  return text;
}

void OscSpaceTables::FlushSpaceFallbackAlerts()
{
  if (!mHost.MayTouchEditor()) return; // the next idle tick shows them
  bool space[kNumOscs];
  for (int k = 0; k < kNumOscs; ++k) space[k] = mHost.WaveMode(k) == kSpaceWaveMode;
  std::string text;
  // Bits of the oscillators named in the box. If index 2 has a pending line and index 4 an unshown
  // older one, the box lists Osc 3 and Osc 5, and named is 4 + 16 = 20.
  uint32_t named = 0;
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    for (const PendingAlert& alert : mPendingSpaceAlerts)
    {
      if (!space[alert.osc])
      {
        // Without forgetting the text, the same failure after a return to Space mode would match
        // it in NoteSpaceFallback and go unreported.
        mSpaceFallbackTexts[alert.osc].clear();
        mUnshownFallbacks &= ~(1u << alert.osc);
        continue;
      }
      if (!text.empty()) text += "\n";
      text += alert.line;
      named |= 1u << alert.osc;
    }
    mPendingSpaceAlerts.clear();
    // Oscillators whose failure no open editor has shown yet (it came while the editor
    // was closed, or repeats what it was before) join a box that is shown anyway.
    if (!text.empty())
      for (int k = 0; k < kNumOscs; ++k)
      {
        const uint32_t bit = 1u << k;
        if (!(mUnshownFallbacks & bit) || (named & bit) || !space[k] || mSpaceFallbackTexts[k].empty()) continue;
        text += '\n';
        text += FallbackLine(k, mSpaceFallbackTexts[k]);
        named |= bit;
      }
  }
  // If no editor shows the box, the queued lines are already gone but their unshown bits remain,
  // so these failures can still join a later box or be taken when an editor opens.
  if (text.empty() || !mHost.ShowSpaceFallbacks(text)) return;
  std::lock_guard<std::mutex> lock(mStateMutex);
  mUnshownFallbacks &= ~named;
}

std::string OscSpaceTables::SpaceStatusLine(const SpaceTable* table)
{
  if (table == nullptr) return "\u2026";
  char text[160];
  // Periods below 10 get four decimals: 0.9973 would read 1.00 with two.
  const char* format = table->period < 10.0 ? "%d p \u00B7 a %.4f d \u00B7 x %.2f  \u00B7 d %.2f"
                                            : "%d p \u00B7 a %.2f d \u00B7 x %.2f  \u00B7 d %.2f";
  std::snprintf(text, sizeof text, format, int(table->frames), table->period, table->maxDev, table->avgDev);
  return text;
}

void OscSpaceTables::RefreshSpaceStatus(int osc)
{
  if (!ValidOsc(osc) || !mHost.SpaceStatusShown(osc)) return;
  char status[160];
  if (mRegistry.GetStatus(OscSpaceKeyFromParams(osc), status, sizeof status)) return; // never has one
  const std::shared_ptr<SpaceTable const> table = OscSpaceTable(osc);
  const std::string text = SpaceStatusLine(table.get());
  // Setting the text marks the line dirty, so an unchanged text is left alone instead of being
  // redrawn on every tick.
  if (text != mHost.SpaceStatusText(osc)) mHost.SetSpaceStatusText(osc, text);
}

std::vector<SpaceTableKey> OscSpaceTables::WaveStack(int osc) const
{
  if (!ValidOsc(osc)) return {};
  std::lock_guard<std::mutex> lock(mStateMutex);
  // Returns a copy, so a caller can search the disk with these keys while the lock is free.
  return mWaveStacks[osc];
}

int OscSpaceTables::WaveStackCount(int osc) const
{
  if (!ValidOsc(osc)) return 0;
  std::lock_guard<std::mutex> lock(mStateMutex);
  return int(mWaveStacks[osc].size());
}

void OscSpaceTables::SetWaveStack(int osc, std::vector<SpaceTableKey> stack)
{
  if (!ValidOsc(osc)) return;
  // Keys beyond the eighth are dropped from the end: of ten, the first eight stay.
  if (stack.size() > kMaxStack) stack.resize(kMaxStack);
  std::lock_guard<std::mutex> lock(mStateMutex);
  // The old keys end up in the parameter, which outlives the lock, so they are freed after the
  // mutex is released.
  mWaveStacks[osc].swap(stack);
}

void OscSpaceTables::ClearWaveStack(int osc)
{
  if (!ValidOsc(osc)) return;
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    if (mWaveStacks[osc].empty()) return;
    mWaveStacks[osc].clear();
  }
  // Called after the lock's scope ends: reading the stacks back through WaveStack takes the same
  // non-recursive mutex.
  mHost.SyncActiveSlotNonParamState();
}

void OscSpaceTables::RestoreSpaceStackFromSlot(const StackImages& images, const uint8_t (&counts)[kNumOscs])
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    std::vector<SpaceTableKey> stack;
    // A stored count above 8, such as 255, is cut to 8 so that reading stays inside the images; a
    // count of 0 empties the stack. No table is requested here.
    const size_t count = std::min<size_t>(counts[k], kMaxStack);
    for (size_t i = 0; i < count; ++i) stack.push_back(SpaceTableKey::FromBytes(images[k][i]));
    SetWaveStack(k, std::move(stack));
  }
}

void OscSpaceTables::CaptureSpaceStackToSlot(StackImages& images, uint8_t (&counts)[kNumOscs]) const
{
  for (int k = 0; k < kNumOscs; ++k)
  {
    const std::vector<SpaceTableKey> stack = WaveStack(k);
    const size_t count = std::min(stack.size(), kMaxStack);
    counts[k] = uint8_t(count);
    // Unused entries get the default key, so nothing of an earlier, longer stack stays in the
    // record: with three keys, entries 3 to 7 are defaults.
    for (size_t i = 0; i < kMaxStack; ++i) (i < count ? stack[i] : SpaceTableKey{}).ToBytes(images[k][i]);
  }
}

std::shared_ptr<SpaceTable const> OscSpaceTables::OscSpaceTable(int osc) const
{
  if (!ValidOsc(osc)) return nullptr;
  std::lock_guard<std::mutex> lock(mSpaceMutex);
  // The returned pointer shares ownership, so the caller's table stays valid even if another one
  // is installed meanwhile.
  return mSpaceTables[osc];
}

bool OscSpaceTables::HasOscSpaceTable(int osc) const { return OscSpaceTable(osc) != nullptr; }

std::string OscSpaceTables::SpaceFallbackText(int osc) const
{
  if (!ValidOsc(osc)) return {};
  std::lock_guard<std::mutex> lock(mStateMutex);
  return mSpaceFallbackTexts[osc];
}

std::vector<std::string> OscSpaceTables::PendingSpaceAlerts() const
{
  std::lock_guard<std::mutex> lock(mStateMutex);
  std::vector<std::string> lines;
  for (const PendingAlert& alert : mPendingSpaceAlerts) lines.push_back(alert.line);
  return lines;
}
