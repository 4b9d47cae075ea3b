// Writes a small seed corpus for each fuzz target into FOLDER/<target>/, every file made
// here from the formats: a saved state chunk, a saved preset, a bank and a single voice,
// a Scala file and space tables with and without their extra arrays.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzPlayer.h"
#include "presets/PresetJson.h"
#include "presets/ScalaFile.h"
#include "tests/presets/DX7SyxFixtures.h"
#include "tests/space/SpcFixture.h"

namespace fs = std::filesystem;

namespace
{
void Write(const fs::path& path, const void* data, size_t size)
{
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Write(const fs::path& path, const std::string& text) { Write(path, text.data(), text.size()); }
} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  FuzzPlayer& player = FuzzPlayer::Get();

  // State: the chunk as it is (first byte even), and as an edit list (odd) with one edit.
  const iplug::IByteChunk chunk = player.Save();
  std::string raw(1, '\0');
  raw.append(reinterpret_cast<const char*>(chunk.GetData()), static_cast<size_t>(chunk.Size()));
  Write(out / "StateChunk" / "saved", raw);
  Write(out / "StateChunk" / "edit", std::string("\x01\x20\x10\x40\x03\xff\xff\xff\x7f", 9));

  ZentarilPreset record;
  player.Plug().Slots().CaptureLiveState(record);
  Write(out / "PresetFile" / "live.zenp", ZentarilPresetJsonText(record, "Seed"));

  const dx7fixture::Bytes bank = dx7fixture::BulkDump(0);
  const dx7fixture::Bytes voice = dx7fixture::SingleVoice(3);
  Write(out / "Syx" / "bank.syx", bank.data(), bank.size());
  Write(out / "Syx" / "voice.syx", voice.data(), voice.size());

  ZentarilTuningRow row;
  for (int degree = 0; degree < 12; ++degree) row[degree] = degree * 1.01;
  Write(out / "Scl" / "row.scl", ZentarilSclText("row.scl", row));
  Write(out / "Scl" / "ratios.scl", std::string("! r.scl\n!\nratios\n 5\n!\n 9/8\n 5/4\n 3/2\n 700.0\n 2\n"));

  spctest::SpcLayout plain;
  spctest::SpcLayout full;
  full.frames = 2;
  full.arr5 = full.arr1 = full.arr2 = full.arr34 = true;
  for (const auto& [name, table] : {std::pair{"plain.spc", plain}, std::pair{"full.spc", full}})
  {
    const std::vector<uint8_t> bytes = spctest::BuildSpc(table);
    Write(out / "Spc" / name, bytes.data(), bytes.size());
  }
  return 0;
}
