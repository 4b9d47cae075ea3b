#include <cstring>
#include <string>

#include "tests/core/ZentarilFixture.h"

// The state chunk: layout, round trip, and what a foreign, short or damaged chunk does.

namespace
{
constexpr int kEmptyNamesSize = 28547;
constexpr int kAmpModePos = 3312;
constexpr int kShowTablePos = 3515;
constexpr int kActiveSlotPos = 5805;
constexpr int kSlotsPos = 5809;
constexpr int kUserTableBPos = 28177;
constexpr int kNameALengthPos = 28273;

iplug::IByteChunk Save(const Zentaril& plug)
{
  iplug::IByteChunk chunk;
  EXPECT_TRUE(plug.SerializeState(chunk));
  return chunk;
}

iplug::IByteChunk Cut(const iplug::IByteChunk& chunk, int size)
{
  iplug::IByteChunk cut;
  cut.PutBytes(chunk.GetData(), size);
  return cut;
}

void PutInt(iplug::IByteChunk& chunk, int pos, int32_t value) { std::memcpy(chunk.GetData() + pos, &value, 4); }

// Every block away from its initial value.
void MakeDistinct(ZentarilInstance& plug)
{
  Zentaril& z = *plug;
  z.mSlots.SetActiveSlot(2);
  plug.Set(OscParam(1, kOscSine), 37.0);
  plug.Set(OscParam(3, kOscCosine), 50.0);
  plug.Set(kAMMaster, 81.0);
  plug.Set(kTuning, ZentarilTuning::kTuningUser);
  plug.Set(kRootNote, 14);
  z.SetAmpMode(2, 3, 2);
  z.SetPhaseScale(4, 5, 4);
  z.SetCosineMode(3, true, true);
  z.live.showTable[4] = 2;
  z.live.oscEnvHandles[5][2][7] = 0.125f;
  z.live.monoEnvHandles[1][3] = 0.375f;
  z.live.oscTableHandles[2][20] = 0.625f;
  z.live.morphFirst[1][4] = 0.25f;
  z.live.morphLast[0][10] = 0.75f;
  z.live.oscKlsHandles[3][1] = 0.5f;
  z.live.oscDecayHandles[4][11] = 0.875f;
  z.live.oscAttackHiVel[0] = 0.3f;
  z.live.spdAttackHiVel = 0.6f;
  z.mSlots.Slot(1).params[kAMMaster] = 12.0;
  z.mSlots.Slot(0).ampMode[5] = 1;
  ZentarilTuningRow row;
  std::copy(z.UserTuningRow(1), z.UserTuningRow(1) + 12, row);
  row[3] = 3.25;
  z.mUserScala.SetRow(1, row, "minor7");
  z.mUserScala.SetRow(0, z.UserTuningRow(0), "major1");
  z.OnUserTuningRowChanged(1);
  z.live.modRouting[10] = ModRoute{0x0102, 3, 0};
  z.live.userCC[1] = 74;
  z.SetStripModScale(6, -20.0);
  z.SetOscStripMute(2, true);
}
} // namespace

TEST(ZentarilState, SizeIsFixedPlusTheNameBytes)
{
  ZentarilInstance plug;
  EXPECT_EQ(Save(*plug).Size(), kEmptyNamesSize);
  plug->mUserScala.SetRow(0, plug->UserTuningRow(0), "abcdef");
  plug->mUserScala.SetRow(1, plug->UserTuningRow(1), "ghijkl");
  const iplug::IByteChunk chunk = Save(*plug);
  EXPECT_EQ(chunk.Size(), kEmptyNamesSize + 12);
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
  for (int i = 0; i < saved.Size(); ++i)
    if (again.GetData()[i] != saved.GetData()[i])
    {
      ADD_FAILURE() << "first difference at byte " << i;
      break;
    }

  const Zentaril& z = *b;
  EXPECT_EQ(b.Value(OscParam(1, kOscSine)), 37.0);
  EXPECT_EQ(z.live.ampMode[2][3], 2);
  EXPECT_EQ(z.dsp.shared.ampMode[2][3].Get(), 2);
  EXPECT_EQ(z.dsp.shared.osc[3].cosineMod.Get(), 1);
  EXPECT_EQ(z.dsp.shared.osc[3].cosine.Get(), -0.5); // the flip's sign
  EXPECT_EQ(z.ActiveSlot(), 2);
  EXPECT_EQ(z.mSlots.Slot(1).params[kAMMaster], 12.0);
  EXPECT_EQ(z.mUserScala.RowName(1), "minor7");
  EXPECT_EQ(z.UserTuningRow(1)[3], 3.25);
  // Root D minor with the user tuning: the active table is user row B.
  EXPECT_EQ(z.CurrentTuning().activeTuning[3], 3.25);
  EXPECT_EQ(z.dsp.shared.modRoutes[10].Get().sourceMask, 0x0102);
  EXPECT_EQ(z.dsp.shared.userCCs[1].Get(), 74);
  EXPECT_EQ(z.dsp.shared.stripModScale[6].Get(), -20.0);
  EXPECT_EQ(z.dsp.shared.oscStripMute[2].Get(), 1);
  EXPECT_TRUE(z.SlotsLive());
}

TEST(ZentarilState, ForeignOrEmptyChunksChangeNothing)
{
  ZentarilInstance source;
  MakeDistinct(source);
  const iplug::IByteChunk saved = Save(*source);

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
  EXPECT_EQ(plug->UnserializeState(Cut(saved, 6), 0), 0);
  EXPECT_EQ(plug->UnserializeState(saved, -4), -4);
  EXPECT_TRUE(Save(*plug).IsEqual(before));
}

TEST(ZentarilState, ShortChunksKeepWhatWasReadBeforeTheCut)
{
  ZentarilInstance source;
  MakeDistinct(source);
  const iplug::IByteChunk saved = Save(*source);

  struct Case
  {
    int size;
    bool params, ampMode, activeSlot, slots, userTableB, routes;
  };
  const Case cases[] = {
    {8 + 100, false, false, false, false, false, false},                  // inside the parameters
    {kAmpModePos + 10, true, false, false, false, false, false},          // inside the matrix modes
    {kSlotsPos + 7424 + 5, true, true, true, false, false, false},        // inside slot B
    {kUserTableBPos + 8, true, true, true, true, false, false},           // inside user table B
    {saved.Size() - 1, true, true, true, true, true, true},               // the last mute missing
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.size);
    ZentarilInstance plug;
    EXPECT_EQ(plug->UnserializeState(Cut(saved, c.size), 0), -1);
    const Zentaril& z = *plug;
    EXPECT_TRUE(z.StateRestored());
    EXPECT_TRUE(z.SlotsLive());
    EXPECT_EQ(plug.Value(kAMMaster) == 81.0, c.params);
    EXPECT_EQ(z.live.ampMode[2][3] == 2, c.ampMode);
    EXPECT_EQ(z.ActiveSlot() == 2, c.activeSlot);
    EXPECT_EQ(z.mSlots.Slot(1).params[kAMMaster] == 12.0, c.slots);
    EXPECT_EQ(z.UserTuningRow(1)[3] == 3.25, c.userTableB);
    EXPECT_EQ(z.live.modRouting[10].sourceMask == 0x0102, c.routes);
    EXPECT_EQ(z.live.oscStripMute[2], 0); // read last, never there
    // The curves read before a cut reach the engine's tables.
    EXPECT_EQ(z.live.oscDecayHandles[4][11] == 0.875f, c.ampMode);
  }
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
    padded.PutBytes(saved.GetData() + kNameALengthPos + 4, saved.Size() - kNameALengthPos - 4);
    ZentarilInstance plug;
    EXPECT_EQ(plug->UnserializeState(padded, 0), kEmptyNamesSize + 10);
    EXPECT_EQ(plug->mUserScala.RowName(0), "ab");
    EXPECT_EQ(plug->live.userCC[0], -1);
  }
  // An active slot of 7 and a page view of 5 come back as 0.
  {
    iplug::IByteChunk odd = saved;
    PutInt(odd, kActiveSlotPos, 7);
    odd.GetData()[kShowTablePos + 1] = 5;
    ZentarilInstance plug;
    plug->mSlots.SetActiveSlotIndex(1);
    EXPECT_EQ(plug->UnserializeState(odd, 0), kEmptyNamesSize);
    EXPECT_EQ(plug->ActiveSlot(), 0);
    EXPECT_EQ(plug->live.showTable[1], 0);
  }
}

TEST(ZentarilState, RandomDamageNeverReadsOutsideTheChunk)
{
  ZentarilInstance source;
  MakeDistinct(source);
  const iplug::IByteChunk saved = Save(*source);
  ZentarilInstance plug;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int round = 0; round < 40; ++round)
  {
    iplug::IByteChunk damaged = Cut(saved, 8 + static_cast<int>(next() % static_cast<uint32_t>(saved.Size() - 7)));
    for (int flips = 0; flips < 8; ++flips)
      damaged.GetData()[8 + next() % static_cast<uint32_t>(damaged.Size() - 8)] = static_cast<uint8_t>(next());
    const int end = plug->UnserializeState(damaged, 0);
    EXPECT_TRUE(end == -1 || end == damaged.Size());
  }
}
