/*
 * Saves instances to chunks, alters bytes at fixed positions and loads the result, which pins both
 * the stored layout and the ways a load can end. UnserializeState returns the position after the
 * data on success, the start position when it refuses the magic or version, and -1 when the data
 * runs out or a length is bad. After a refusal or a failure the state must save exactly as it did
 * before. MakeDistinct moves fields off their defaults, so that a block lost on the way shows up
 * in the byte comparison. A layout change has to move the position constants too.
 */
#include <climits>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>

#include "tests/core/ZentarilFixture.h"
#include "tests/support/ZentarilTestAccess.h"

// The state chunk: layout, round trip, and what a foreign, short or damaged chunk does.

namespace
{
// Positions in a chunk read from 0. The active slot takes four bytes (5805 + 4 = 5809), three
// slots of 7424 bytes end at 28081, and two user rows of twelve doubles (192 bytes) lead to the
// first name length at 28273.
constexpr int kEmptyNamesSize = 28547;
constexpr int kShowTablePos = 3515;
constexpr int kActiveSlotPos = 5805;
constexpr int kSlotsPos = 5809;
constexpr int kNameALengthPos = 28273;

// EXPECT_TRUE, because gtest's ASSERT macros cannot be used in a function that returns a value.
iplug::IByteChunk Save(const Zentaril& plug)
{
  iplug::IByteChunk chunk;
  EXPECT_TRUE(plug.SerializeState(chunk));
  return chunk;
}

// Copies the leading bytes and leaves the source whole; size must not be larger than the source.
iplug::IByteChunk Cut(const iplug::IByteChunk& chunk, int size)
{
  iplug::IByteChunk cut;
  cut.PutBytes(chunk.GetData(), size);
  return cut;
}

// Copies bytes because the fields are packed: a position such as 5805 is not aligned for an
// int32_t. The four bytes must already exist in the chunk, as nothing grows it here.
void PutInt(iplug::IByteChunk& chunk, int pos, int32_t value) { std::memcpy(chunk.GetData() + pos, &value, 4); }

// Every block away from its initial value.
void MakeDistinct(ZentarilInstance& plug)
{
  Zentaril& z = *plug;
  z.Slots().SetActiveSlot(2);
  plug.Set(OscParam(1, kOscSine), 37.0);
  plug.Set(OscParam(3, kOscCosine), 50.0);
  plug.Set(kAMMaster, 81.0);
  plug.Set(kTuning, ZentarilTuning::kTuningUser);
  // 14 is D in the minor half (12 + 2). With the user tuning this makes row 1 the active table, so
  // the row edit below can be seen in the tuning after a load.
  plug.Set(kRootNote, 14);
  z.SetAmpMode(2, 3, 2);
  z.SetPhaseScale(4, 5, 4);
  z.SetCosineMode(3, true, true);
  // Direct writes to the live struct; unlike the setter calls above, these assignments notify
  // nothing.
  ZentarilTestAccess::Live(z).showTable[4] = 2;
  ZentarilTestAccess::Live(z).oscEnvHandles[5][2][7] = 0.125f;
  ZentarilTestAccess::Live(z).monoEnvHandles[1][3] = 0.375f;
  ZentarilTestAccess::Live(z).oscTableHandles[2][20] = 0.625f;
  ZentarilTestAccess::Live(z).morphFirst[1][4] = 0.25f;
  ZentarilTestAccess::Live(z).morphLast[0][10] = 0.75f;
  ZentarilTestAccess::Live(z).oscKlsHandles[3][1] = 0.5f;
  ZentarilTestAccess::Live(z).oscDecayHandles[4][11] = 0.875f;
  ZentarilTestAccess::Live(z).oscAttackHiVel[0] = 0.3f;
  ZentarilTestAccess::Live(z).spdAttackHiVel = 0.6f;
  // Slot 2 is active, so edits to slots 1 and 0 show that each slot is stored by itself and not
  // taken from the live sound.
  z.Slots().Slot(1).params[kAMMaster] = 12.0;
  z.Slots().Slot(0).ampMode[5] = 1;
  ZentarilTuningRow row;
  // SetRow takes a whole row, so the current twelve steps are copied first and only step 3
  // changes.
  std::copy(z.UserTuningRow(1), z.UserTuningRow(1) + 12, row);
  row[3] = 3.25;
  z.UserScala().SetRow(1, row, "minor7");
  // Row 0 keeps its values and gains only a name. Both names are six bytes long, the 12 extra
  // bytes the size checks expect.
  z.UserScala().SetRow(0, z.UserTuningRow(0), "major1");
  z.OnUserTuningRowChanged(1);
  ZentarilTestAccess::Live(z).modRouting[10] = ModRoute{0x0102, 3, 0};
  ZentarilTestAccess::Live(z).userCC[1] = 74;
  z.SetStripModScale(6, -20.0);
  z.SetOscStripMute(2, true);
}

// Every live non-parameter field away from its default, with values every field keeps
// as they are through a load.
void FillEveryLiveField(Zentaril& z)
{
  ZentarilLiveState& live = ZentarilTestAccess::Live(z);
  // One counter runs through the loops, so adding, removing or moving a loop can shift the later
  // values and with them the pinned fingerprint. The remainders keep modes within 0 to 2 and phase
  // scales within 0 to 4.
  int n = 0;
  for (auto& row : live.ampMode)
    for (uint8_t& mode : row) mode = static_cast<uint8_t>(n++ % 3);
  for (auto& row : live.phaseScale)
    for (uint8_t& scale : row) scale = static_cast<uint8_t>(n++ % 5);
  for (int k = 0; k < ZentarilLiveState::kOscs; ++k)
  {
    live.cosineFlip[k] = static_cast<uint8_t>(k % 2);
    live.cosineMod[k] = static_cast<uint8_t>((k + 1) % 2);
    live.showTable[k] = static_cast<uint8_t>(k % 3);
    live.oscStripMute[k] = static_cast<uint8_t>(k / 3);
  }
  // Cycles through 0, 0.25, 0.5, 0.75 and 1, which a float holds exactly. Minus 0.5 this becomes
  // -0.5 to 0.5 for the decay handles, and times 4 minus 2 it becomes -2 to 2 for the table
  // handles.
  const auto quarter = [&n] { return static_cast<float>(n++ % 5) * 0.25f; };
  for (auto& osc : live.oscEnvHandles)
    for (auto& stage : osc)
      for (float& h : stage) h = quarter();
  for (auto& stage : live.monoEnvHandles)
    for (float& h : stage) h = quarter();
  for (auto& osc : live.oscDecayHandles)
    for (float& h : osc) h = quarter() - 0.5f;
  for (float& amount : live.oscAttackHiVel) amount = quarter();
  live.spdAttackHiVel = 0.5f;
  for (auto& osc : live.oscTableHandles)
    for (float& h : osc) h = quarter() * 4.0f - 2.0f;
  for (auto* points : {&live.morphFirst, &live.morphLast})
    for (auto& osc : *points)
      for (float& point : osc) point = quarter();
  for (auto& osc : live.oscKlsHandles)
    for (float& h : osc) h = quarter();
  for (int r = 0; r < kNumModRoutes; ++r)
    live.modRouting[r] =
      ModRoute{static_cast<uint16_t>((r * 37) % (1 << kNumModSources)), static_cast<uint8_t>(r % kNumModLaws), 0};
  // Seven strips give -25 to 50 in steps of 12.5, so both signs are stored.
  for (int s = 0; s < ZentarilLiveState::kStrips; ++s) live.stripModScale[s] = 12.5 * s - 25.0;
  for (int c = 0; c < ZentarilLiveState::kUserCCs; ++c) live.userCC[c] = 20 + c;
}

// 64-bit FNV-1a of the bytes.
uint64_t Fingerprint(const uint8_t* bytes, int size)
{
  uint64_t hash = 14695981039346656037ull;
  // The XOR comes before the multiplication, which is what makes this the 1a variant. The product
  // wraps modulo 2^64, as unsigned arithmetic defines.
  for (int i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}
} // namespace

TEST(ZentarilState, SizeIsFixedPlusTheNameBytes)
{
  ZentarilInstance plug;
  EXPECT_EQ(Save(*plug).Size(), kEmptyNamesSize);
  plug->UserScala().SetRow(0, plug->UserTuningRow(0), "abcdef");
  plug->UserScala().SetRow(1, plug->UserTuningRow(1), "ghijkl");
  const iplug::IByteChunk chunk = Save(*plug);
  // The length fields are already part of the empty size, so two names of six bytes add exactly
  // 12.
  EXPECT_EQ(chunk.Size(), kEmptyNamesSize + 12);
  // The magic is an integer stored low byte first, so its letters read backwards.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.GetData()), 4), "1NEZ");
}

TEST(ZentarilState, RoundTripRestoresEveryBlockByteForByte)
{
  ZentarilInstance a;
  MakeDistinct(a);
  const iplug::IByteChunk saved = Save(*a);
  ASSERT_EQ(saved.Size(), kEmptyNamesSize + 12);

  ZentarilInstance b;
  EXPECT_FALSE(b->StateRestored());
  EXPECT_EQ(b->UnserializeState(saved, 0), saved.Size());
  EXPECT_TRUE(b->StateRestored());
  const iplug::IByteChunk again = Save(*b);
  ASSERT_EQ(again.Size(), saved.Size());
  // Only the first difference is reported: its position tells which block went wrong, and a
  // shifted block would otherwise fail at thousands of bytes.
  for (int i = 0; i < saved.Size(); ++i)
    if (again.GetData()[i] != saved.GetData()[i])
    {
      ADD_FAILURE() << "first difference at byte " << i;
      break;
    }

  const Zentaril& z = *b;
  EXPECT_EQ(b.Value(OscParam(1, kOscSine)), 37.0);
  EXPECT_EQ(ZentarilTestAccess::Live(z).ampMode[2][3], 2);
  // The engine keeps its own copy of this mode, so a load that filled only the live struct would
  // pass the line above and fail here.
  EXPECT_EQ(ZentarilTestAccess::Dsp(z).shared.ampMode[2][3].Get(), 2);
  EXPECT_EQ(ZentarilTestAccess::Dsp(z).shared.osc[3].cosineMod.Get(), 1);
  EXPECT_EQ(ZentarilTestAccess::Dsp(z).shared.osc[3].cosine.Get(), -0.5); // the flip's sign
  EXPECT_EQ(z.ActiveSlot(), 2);
  EXPECT_EQ(z.Slots().Slot(1).params[kAMMaster], 12.0);
  EXPECT_EQ(z.UserScala().RowName(1), "minor7");
  EXPECT_EQ(z.UserTuningRow(1)[3], 3.25);
  // Root D minor with the user tuning: the active table is user row B.
  EXPECT_EQ(z.CurrentTuning().activeTuning[3], 3.25);
  EXPECT_EQ(ZentarilTestAccess::Dsp(z).shared.modRoutes[10].Get().sourceMask, 0x0102);
  EXPECT_EQ(ZentarilTestAccess::Dsp(z).shared.userCCs[1].Get(), 74);
  EXPECT_EQ(ZentarilTestAccess::Dsp(z).shared.stripModScale[6].Get(), -20.0);
  EXPECT_EQ(ZentarilTestAccess::Dsp(z).shared.oscStripMute[2].Get(), 1);
  EXPECT_TRUE(z.SlotsLive());
}

// The chunk's bytes are a stored format: a chunk with every field away from its default
// must keep the exact bytes it had when this fingerprint was taken, and a load of it must
// save back byte for byte.
TEST(ZentarilState, ChunkBytesStayAsPinned)
{
  ZentarilInstance a;
  MakeDistinct(a);
  // Runs after MakeDistinct and overwrites its live fields; the parameters, slots and user rows
  // keep what MakeDistinct gave them.
  FillEveryLiveField(*a);
  const iplug::IByteChunk saved = Save(*a);
  ASSERT_EQ(saved.Size(), kEmptyNamesSize + 12);
  EXPECT_EQ(Fingerprint(saved.GetData(), saved.Size()), 0xd561037d93bfc215ull)
    << std::hex << Fingerprint(saved.GetData(), saved.Size());

  ZentarilInstance b;
  ASSERT_EQ(b->UnserializeState(saved, 0), saved.Size());
  const iplug::IByteChunk again = Save(*b);
  ASSERT_EQ(again.Size(), saved.Size());
  EXPECT_EQ(std::memcmp(again.GetData(), saved.GetData(), static_cast<size_t>(saved.Size())), 0);
}

TEST(ZentarilState, ForeignOrEmptyChunksChangeNothing)
{
  ZentarilInstance source;
  MakeDistinct(source);
  const iplug::IByteChunk saved = Save(*source);

  // The neighbours of 29 on both sides: older and newer chunks are refused alike, with no attempt
  // to convert them.
  for (int32_t version : {28, 30})
  {
    iplug::IByteChunk foreign = saved;
    PutInt(foreign, 4, version);
    ZentarilInstance plug;
    const iplug::IByteChunk before = Save(*plug);
    EXPECT_EQ(plug->UnserializeState(foreign, 0), 0) << version;
    EXPECT_TRUE(Save(*plug).IsEqual(before));
    EXPECT_FALSE(plug->StateRestored());
  }
  iplug::IByteChunk wrongMagic = saved;
  wrongMagic.GetData()[3] = 'X';
  ZentarilInstance plug;
  const iplug::IByteChunk before = Save(*plug);
  EXPECT_EQ(plug->UnserializeState(wrongMagic, 0), 0);
  EXPECT_EQ(plug->UnserializeState(iplug::IByteChunk{}, 0), 0);
  // Six bytes hold the magic but only half of the version, which counts as a foreign chunk and not
  // as a failed read.
  EXPECT_EQ(plug->UnserializeState(Cut(saved, 6), 0), 0);
  // A refused load hands back the start position it was given, here -4; this also shows that a
  // negative start is not read from.
  EXPECT_EQ(plug->UnserializeState(saved, -4), -4);
  EXPECT_TRUE(Save(*plug).IsEqual(before));
}

TEST(ZentarilState, EveryTruncationFailsAndChangesNothing)
{
  ZentarilInstance source;
  MakeDistinct(source);
  iplug::IByteChunk cut = Save(*source);

  ZentarilInstance plug;
  // Values away from the defaults, so that a failed load which reset the state would be noticed as
  // well as one that copied part of the chunk.
  plug.Set(kAMMaster, 33.0);
  ZentarilTestAccess::Live(*plug).oscKlsHandles[2][4] = 0.7019f;
  const iplug::IByteChunk before = Save(*plug);
  // Every length from the last byte missing down to the version missing.
  for (int size = cut.Size() - 1; size >= 8; --size)
  {
    // Shrinking keeps the bytes in front, so one chunk serves all lengths as long as the loop runs
    // downwards. At 8 bytes the magic and version are still whole, so even the shortest cut gives
    // -1 and not 0.
    cut.Resize(size);
    ASSERT_EQ(plug->UnserializeState(cut, 0), -1) << size;
    // Compares at selected lengths to name the cut that did the harm. A lasting change from a
    // length in between is caught by the comparison after the loop.
    if (size % 997 == 0 || size >= cut.Size() - 64 || size < 3320)
    {
      ASSERT_TRUE(Save(*plug).IsEqual(before)) << "a load cut at " << size << " changed the state";
    }
  }
  EXPECT_TRUE(Save(*plug).IsEqual(before));
  EXPECT_FALSE(plug->StateRestored());
  EXPECT_TRUE(plug->SlotsLive());
}

TEST(ZentarilState, DamagedLengthsAndHeadersChangeNothing)
{
  ZentarilInstance source;
  MakeDistinct(source);
  const iplug::IByteChunk saved = Save(*source);
  const int nameBLengthPos = kNameALengthPos + 4 + 6; // after "major1"

  struct Case
  {
    const char* what;
    int pos;
    int32_t value;
    int result;
  };
  // A refused header gives 0, a failure further in gives -1. The two large lengths differ in kind:
  // 1 << 30 added to the read position still fits an int, while INT32_MAX added to it would
  // overflow, so a plain end check could miss it.
  const Case cases[] = {
    {"bad magic", 0, 0x5A454E32, 0},
    {"older version", 4, 28, 0},
    {"newer version", 4, 30, 0},
    {"negative name length", kNameALengthPos, -5, -1},
    {"huge name length", kNameALengthPos, 1 << 30, -1},
    {"largest name length", kNameALengthPos, INT32_MAX, -1},
    {"second name past the end", nameBLengthPos, saved.Size(), -1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    iplug::IByteChunk damaged = saved;
    PutInt(damaged, c.pos, c.value);
    ZentarilInstance plug;
    plug.Set(kAMMaster, 33.0);
    const iplug::IByteChunk before = Save(*plug);
    EXPECT_EQ(plug->UnserializeState(damaged, 0), c.result);
    EXPECT_TRUE(Save(*plug).IsEqual(before));
    EXPECT_FALSE(plug->StateRestored());
  }
}

namespace
{
constexpr int kOscEnvHandlesPos = 3521;
constexpr int kMonoEnvHandlesPos = 4097;
constexpr int kOscKlsHandlesPos = 5225;
constexpr int kOscAttackHiVelPos = 5777;
// Seven strip scales of eight bytes and six mute bytes close the chunk: 28547 - 62 = 28485. The
// names are stored before them, so this position holds only while both names are empty.
constexpr int kStripModScalePos = kEmptyNamesSize - 6 - 56;

// The type of value decides how many bytes are written, so it must match the field: 7.5f writes
// four bytes, 1e9 writes eight.
template <class T>
void PutAt(iplug::IByteChunk& chunk, int pos, T value)
{
  std::memcpy(chunk.GetData() + pos, &value, sizeof value);
}

// A slot is stored with the memory layout of ZentarilPreset, so offsetof finds its fields. Slot 1
// starts at 5809 + 7424 = 13233.
int SlotFieldPos(int slot, size_t fieldOffset) { return kSlotsPos + slot * 7424 + static_cast<int>(fieldOffset); }

// Plays a chord for a few blocks; false when any sample is not finite.
bool PlaysFinite(ZentarilInstance& plug, double* peak = nullptr)
{
  plug.NoteOn(48);
  plug.NoteOn(60);
  plug.NoteOn(67, 127);
  double loudest = 0.0;
  for (int block = 0; block < 40; ++block)
  {
    plug.Run();
    // Leaves with the three notes still held and the caller's peak unwritten.
    if (!plug.Finite()) return false;
    loudest = std::max(loudest, plug.Peak());
  }
  plug.NoteOff(48);
  plug.NoteOff(60);
  plug.NoteOff(67);
  if (peak) *peak = loudest;
  return true;
}
} // namespace

TEST(ZentarilState, NonFiniteAndOutOfRangeFieldsLoadAsSafeValues)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  ZentarilInstance source;
  source.Set(kResoFeedback, 50.0);
  source.Set(kResoMix, 50.0);
  const iplug::IByteChunk saved = Save(*source);

  iplug::IByteChunk damaged = saved;
  for (int i = 0; i < 24; ++i) PutAt(damaged, kMonoEnvHandlesPos + 4 * i, i % 2 ? inf : nan);
  // Two rules meet here: a value that is not finite falls back to the default, while a finite one
  // goes to the nearest limit, so 7.5 loads as 1.
  PutAt(damaged, kOscEnvHandlesPos, -inf);
  PutAt(damaged, kOscEnvHandlesPos + 4, 7.5f);
  for (int osc = 0; osc < 6; ++osc) PutAt(damaged, kOscAttackHiVelPos + 4 * osc, nan);
  PutAt(damaged, kOscKlsHandlesPos + 4, 1e30f);
  PutAt(damaged, kStripModScalePos, std::numeric_limits<double>::quiet_NaN());
  PutAt(damaged, kStripModScalePos + 8, 1e9);
  damaged.GetData()[kEmptyNamesSize - 1] = 9; // a strip mute
  // The parameters are doubles that start right after the eight header bytes, in index order.
  PutAt(damaged, 8 + 8 * kAMMaster, std::numeric_limits<double>::quiet_NaN());
  // Slot B: a NaN in its curves, parameters and strips.
  const size_t slotB = 1;
  PutAt(damaged, SlotFieldPos(slotB, offsetof(ZentarilPreset, monoEnvHandles)), nan);
  PutAt(damaged, SlotFieldPos(slotB, offsetof(ZentarilPreset, oscDecayHandles)), inf);
  PutAt(damaged, SlotFieldPos(slotB, offsetof(ZentarilPreset, oscAttackHiVel)), nan);
  PutAt(damaged, SlotFieldPos(slotB, offsetof(ZentarilPreset, params) + 8 * kResoFeedback),
        std::numeric_limits<double>::infinity());
  PutAt(damaged, SlotFieldPos(slotB, offsetof(ZentarilPreset, stripModScale)),
        std::numeric_limits<double>::quiet_NaN());

  ZentarilInstance plug;
  ASSERT_EQ(plug->UnserializeState(damaged, 0), damaged.Size());
  const Zentaril& z = *plug;
  // A freshly built preset supplies the expected defaults, so the checks follow them when they
  // change.
  const ZentarilPreset defaults;
  EXPECT_EQ(ZentarilTestAccess::Live(z).monoEnvHandles[0][0], defaults.monoEnvHandles[0][0]);
  EXPECT_EQ(ZentarilTestAccess::Live(z).oscEnvHandles[0][0][0], defaults.oscEnvHandles[0][0][0]);
  EXPECT_EQ(ZentarilTestAccess::Live(z).oscEnvHandles[0][0][1], 1.0f);
  EXPECT_EQ(ZentarilTestAccess::Live(z).oscAttackHiVel[3], 0.0f);
  EXPECT_EQ(ZentarilTestAccess::Live(z).oscKlsHandles[0][1], 1.0f);
  // NaN loads as 50, whereas the finite 1e9 next to it is held at 100.
  EXPECT_EQ(ZentarilTestAccess::Live(z).stripModScale[0], 50.0);
  EXPECT_EQ(ZentarilTestAccess::Live(z).stripModScale[1], 100.0);
  EXPECT_EQ(ZentarilTestAccess::Live(z).oscStripMute[5], 1);
  EXPECT_EQ(plug.Value(kAMMaster), plug->GetParam(kAMMaster)->GetDefault());
  EXPECT_TRUE(std::isfinite(z.Slots().Slot(1).monoEnvHandles[0][0]));

  plug.ActivateAndSettle();
  double peak = 0.0;
  EXPECT_TRUE(PlaysFinite(plug, &peak));
  EXPECT_GT(peak, 0.0); // a NaN attack amount used to silence the voices
  // Slot 1 carries the damage, so it is played first; then come an undamaged slot and the return
  // to slot 0.
  for (int slot : {1, 2, 0})
  {
    SCOPED_TRACE(slot);
    {
      // The lock covers only the switch and is released before the blocks are rendered.
      IPlugTaskThread::ScopeLock lock;
      plug->Slots().SetActiveSlot(slot);
    }
    EXPECT_TRUE(PlaysFinite(plug));
  }
}

TEST(ZentarilState, EveryFlagByteLoadsAsZeroOrOne)
{
  ZentarilInstance source;
  const iplug::IByteChunk saved = Save(*source);
  const int stripMutePos = saved.Size() - 6;
  struct FlagField
  {
    const char* name;
    int livePos;
    size_t slotOffset;
  };
  const FlagField fields[] = {
    {"cosine flip", kShowTablePos - 12, offsetof(ZentarilPreset, cosineFlip)},
    {"cosine mod", kShowTablePos - 6, offsetof(ZentarilPreset, cosineMod)},
    {"strip mute", stripMutePos, offsetof(ZentarilPreset, oscStripMute)},
  };
  // One byte per oscillator: anything but 0 means set.
  const uint8_t stored[6] = {0x02, 0x80, 0xFF, 0x01, 0x00, 0x7F};
  const uint8_t loaded[6] = {1, 1, 1, 1, 0, 1};
  for (const FlagField& field : fields)
    for (int place = -1; place < Zentaril::kNumSlots; ++place) // -1: the live sound, else a slot
    {
      SCOPED_TRACE(std::string(field.name) + (place < 0 ? " live" : " slot " + std::to_string(place)));
      const int pos = place < 0 ? field.livePos : SlotFieldPos(place, field.slotOffset);
      iplug::IByteChunk damaged = saved;
      std::memcpy(damaged.GetData() + pos, stored, 6);
      ZentarilInstance plug;
      ASSERT_EQ(plug->UnserializeState(damaged, 0), damaged.Size());
      const iplug::IByteChunk again = Save(*plug);
      ASSERT_EQ(again.Size(), saved.Size());
      for (int osc = 0; osc < 6; ++osc) EXPECT_EQ(again.GetData()[pos + osc], loaded[osc]) << osc;
      // The engine is compared only for the live sound; damage to a stored slot is checked through
      // the saved bytes alone.
      if (place >= 0) continue;
      const EngineShared& engine = plug.Shared();
      for (int osc = 0; osc < 6; ++osc)
      {
        // The field's live position doubles as its key for picking the matching engine copy, so a
        // new entry in the table needs a branch here.
        const uint8_t engineCopy = field.livePos == stripMutePos        ? engine.oscStripMute[osc].Get()
                                   : field.livePos == kShowTablePos - 6 ? engine.osc[osc].cosineMod.Get()
                                                                        : engine.osc[osc].cosineFlip.Get();
        EXPECT_EQ(engineCopy, loaded[osc]) << osc;
      }
    }
}

TEST(ZentarilState, ActivationKeepsRestoredStacksCurvesAndSlots)
{
  ResetSharedTuning(); // another instance's root note would be adopted at activation
  ZentarilInstance source;
  iplug::IByteChunk chunk = Save(*source);
  // Stacks of three and two keys in the active slot A, and a drawn key-scaling curve.
  chunk.GetData()[SlotFieldPos(0, offsetof(ZentarilPreset, spaceStackCount))] = 3;
  // The counts are one byte per oscillator, so + 4 is oscillator 4.
  chunk.GetData()[SlotFieldPos(0, offsetof(ZentarilPreset, spaceStackCount)) + 4] = 2;
  PutAt(chunk, SlotFieldPos(0, offsetof(ZentarilPreset, spaceStack)) + 2, uint8_t{7});
  PutAt(chunk, kOscKlsHandlesPos + 4 * 3, 0.7019f);
  // The drawn point goes into both the live sound and the active slot, so the two agree when the
  // chunk is loaded.
  PutAt(chunk, SlotFieldPos(0, offsetof(ZentarilPreset, oscKlsHandles)) + 4 * 3, 0.7019f);
  PutAt(chunk, 8 + 8 * OscParam(4, kOscWaveMode), 3.0);

  ZentarilInstance plug;
  ASSERT_EQ(plug->UnserializeState(chunk, 0), chunk.Size());
  // The reference is what the load made of the chunk, not the chunk itself, so only changes caused
  // by activation, idle work or deactivation count below.
  const iplug::IByteChunk restored = Save(*plug);
  EXPECT_EQ(plug->WaveStackCount(0), 3);
  EXPECT_EQ(plug->WaveStackCount(4), 2);
  for (int round = 0; round < 2; ++round)
  {
    // Two different rates make the second activation a real rate change, not a repeat of the
    // first.
    plug.ActivateAndSettle(round ? 96000.0 : 44100.0);
    plug.Idle();
    plug->ClapDeactivate();
  }
  plug.ActivateAndSettle();
  plug.Idle();
  EXPECT_EQ(plug->WaveStackCount(0), 3);
  EXPECT_EQ(ZentarilTestAccess::Live(*plug).oscKlsHandles[0][3], 0.7019f);
  const iplug::IByteChunk again = Save(*plug);
  ASSERT_EQ(again.Size(), restored.Size());
  for (int i = 0; i < again.Size(); ++i)
    ASSERT_EQ(again.GetData()[i], restored.GetData()[i]) << "first difference at byte " << i;

  // A change from the host still empties the stack and rebuilds the curve from the Kbd values.
  plug.Set(OscParam(0, kOscSpaceTune), 1.0);
  plug.Set(OscParam(0, kOscKbdLDepth), 40.0);
  EXPECT_EQ(plug->WaveStackCount(0), 0);
  EXPECT_NE(ZentarilTestAccess::Live(*plug).oscKlsHandles[0][3], 0.7019f);
}

TEST(ZentarilState, NamesAndOutOfRangeIndicesAreReadSafely)
{
  ZentarilInstance source;
  const iplug::IByteChunk saved = Save(*source);

  // A negative name length is a read past the end.
  {
    iplug::IByteChunk damaged = saved;
    PutInt(damaged, kNameALengthPos, -5);
    ZentarilInstance plug;
    EXPECT_EQ(plug->UnserializeState(damaged, 0), -1);
    PutInt(damaged, kNameALengthPos, 1 << 30);
    EXPECT_EQ(plug->UnserializeState(damaged, 0), -1);
  }
  // A name ends at its first zero byte; the reader continues after all its bytes.
  {
    iplug::IByteChunk padded = Cut(saved, kNameALengthPos);
    const int32_t length = 10;
    padded.Put(&length);
    padded.PutBytes("ab\0zzzzzzz", 10);
    // Resumes four bytes further on in the original, past the old length field; that name was
    // empty, so there are no name bytes to skip.
    padded.PutBytes(saved.GetData() + kNameALengthPos + 4, saved.Size() - kNameALengthPos - 4);
    ZentarilInstance plug;
    EXPECT_EQ(plug->UnserializeState(padded, 0), kEmptyNamesSize + 10);
    EXPECT_EQ(plug->UserScala().RowName(0), "ab");
    // The controllers are stored after the names, so a reader that stopped at the zero byte would
    // be out of step here.
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).userCC[0], -1);
  }
  // An active slot of 7 and a page view of 5 come back as 0.
  {
    iplug::IByteChunk odd = saved;
    PutInt(odd, kActiveSlotPos, 7);
    odd.GetData()[kShowTablePos + 1] = 5;
    ZentarilInstance plug;
    // Starts from slot 1, so the 0 below must come from the load. A wrapped index would also show
    // up, since 7 modulo 3 is 1.
    plug->Slots().SetActiveSlotIndex(1);
    EXPECT_EQ(plug->UnserializeState(odd, 0), kEmptyNamesSize);
    EXPECT_EQ(plug->ActiveSlot(), 0);
    EXPECT_EQ(ZentarilTestAccess::Live(*plug).showTable[1], 0);
  }
}

TEST(ZentarilState, RandomDamageNeverReadsOutsideTheChunk)
{
  ZentarilInstance source;
  MakeDistinct(source);
  const iplug::IByteChunk saved = Save(*source);
  ZentarilInstance plug;
  uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed: unsigned wrap-around is defined, so each
  // run damages the same bytes and a failure can be repeated.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 40; ++round)
  {
    iplug::IByteChunk damaged = Cut(saved, 8 + static_cast<int>(next() % static_cast<uint32_t>(saved.Size() - 7)));
    for (int flips = 0; flips < 8; ++flips)
      damaged.GetData()[8 + next() % static_cast<uint32_t>(damaged.Size() - 8)] = static_cast<uint8_t>(next());
    // The same instance takes each round, so a load also meets whatever the rounds before it left
    // behind.
    const int end = plug->UnserializeState(damaged, 0);
    EXPECT_TRUE(end == -1 || end == damaged.Size());
  }
}
