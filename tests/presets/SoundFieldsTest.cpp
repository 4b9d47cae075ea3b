#include "presets/SoundFields.h"
#include "presets/ZentarilPreset.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

// The one list of the sound's non-parameter fields: it must cover the record whole, or a
// field added to the record would silently stay out of the chunk, the files and the copies.

namespace
{
void Mark(std::vector<int>& owners, const ZentarilPreset& record, const void* field, size_t size)
{
  const size_t from =
    static_cast<size_t>(static_cast<const unsigned char*>(field) - reinterpret_cast<const unsigned char*>(&record));
  for (size_t i = from; i < from + size; ++i) ++owners[i];
}
} // namespace

TEST(SoundFields, EveryRecordByteBelongsToExactlyOneField)
{
  const ZentarilPreset record;
  std::vector<int> owners(sizeof record, 0);
  Mark(owners, record, record.params, sizeof record.params);
  Mark(owners, record, record.pad0, sizeof record.pad0);
  Mark(owners, record, record.pad1, sizeof record.pad1);
  Mark(owners, record, record.pad2, sizeof record.pad2);
  Mark(owners, record, record.pad3, sizeof record.pad3);
  Mark(owners, record, record.spaceStackCount, sizeof record.spaceStackCount); // written with the stacks
  ForEachSoundField(
    [&](const SoundField& field, const auto& value) {
      if (field.Stored()) Mark(owners, record, &value, sizeof value);
    },
    record);
  for (size_t i = 0; i < owners.size(); ++i) ASSERT_EQ(owners[i], 1) << "byte " << i;
}

TEST(SoundFields, KeysAndChunkPlacesAreUnique)
{
  const ZentarilPreset record;
  std::set<std::string> keys;
  std::set<std::pair<int, int>> places;
  int inChunk = 0;
  ForEachSoundField(
    [&](const SoundField& field, const auto&) {
      EXPECT_TRUE(keys.insert(field.key).second) << field.key;
      if (field.run == ChunkRun::none) return;
      ++inChunk;
      EXPECT_TRUE(field.Stored()) << field.key;
      EXPECT_TRUE(places.insert({static_cast<int>(field.run), field.rank}).second) << field.key;
    },
    record);
  // Every run's ranks follow one another from 0, or a chunk walk would stop early.
  int walked = 0;
  for (ChunkRun run : {ChunkRun::first, ChunkRun::second, ChunkRun::third})
    ForEachChunkField(run, record, [&](const auto&) { ++walked; });
  EXPECT_EQ(walked, inChunk);
}
