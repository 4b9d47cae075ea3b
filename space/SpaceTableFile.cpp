/*
 * Turns a .spc file into a finished table or a reason for refusing it. ReadSpaceTableFile tests
 * the cheap things first: header, frame count, file size and scales, and only then allocates and
 * reads samples. The arrays are read one after another from the current file position, so the
 * order of the reads must match the order in the file. Guards and view are filled last, after
 * which the table is handed out as const.
 */
#include "space/SpaceTableFile.h"

#include "space/SpaceNames.h"
#include "space/SpaceRegularFile.h"

#include <bit>
#include <cmath>
#include <cstring>

// Header fields are put together byte by byte and do not depend on the host's byte order. The
// array reads do, so a big-endian build must stop here.
static_assert(std::endian::native == std::endian::little, "samples are read straight into memory");

namespace
{

uint32_t U32At(const uint8_t* b, size_t offset)
{
  const uint8_t* p = b + offset;
  // Each byte is widened before its shift; shifting a plain int by 24 would run into the sign bit
  // for bytes from 0x80 up.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int32_t I32At(const uint8_t* b, size_t offset) { return int32_t(U32At(b, offset)); }

int16_t I16At(const uint8_t* b, size_t offset) { return int16_t(uint16_t(b[offset] | (b[offset + 1] << 8))); }

double F64At(const uint8_t* b, size_t offset)
{
  const uint64_t bits = uint64_t(U32At(b, offset)) | (uint64_t(U32At(b, offset + 4)) << 32);
  return std::bit_cast<double>(bits);
}

// The limit itself passes with either sign, so 1.0e6 and -1.0e6 are accepted.
bool IsSane(double v) { return std::isfinite(v) && std::fabs(v) <= kSpaceMaxMagnitude; }

// Sizes the array to samples plus guards and reads the samples behind the front guard.
bool ReadArray(SpaceRegularFile& file, std::vector<double>& array, size_t samples)
{
  // One frame gives 259 elements, with the samples at 1 to 256. The guards stay 0 until
  // FillSpaceGuards runs.
  array.assign(samples + SpaceTable::kGuardFront + SpaceTable::kGuardBack, 0.0);
  if (!file.ReadExact(array.data() + SpaceTable::kGuardFront, samples * sizeof(double))) return false;
  for (size_t i = 1; i <= samples; ++i)
    if (!IsSane(array[i])) return false;
  return true;
}

} // namespace

bool ParseSpaceFileHeader(const uint8_t (&b)[kSpaceFileHeaderSize], SpaceFileHeader& out)
{
  if (U32At(b, 0) != kSpaceFileMagic || U32At(b, 4) != kSpaceFileVersion) return false;
  // Filled as a local and copied out at the end, so a rejected header leaves the caller's struct
  // untouched.
  SpaceFileHeader h;
  h.frames = I32At(b, 16);
  h.opaqueWord = U32At(b, 8);
  h.key.mode = b[12];
  h.key.planet = b[13];
  h.key.tune = b[14];
  h.scale0 = F64At(b, 24);
  h.period = F64At(b, 32);
  h.maxDev = F64At(b, 40);
  h.avgDev = F64At(b, 48);
  std::memcpy(h.opaqueBytes.data(), b + 56, h.opaqueBytes.size());
  h.opaqueValue = F64At(b, 72);
  h.key.mod = b[80];
  h.key.month = b[81];
  h.key.day = b[82];
  // Any non-zero byte marks an array as present, here and in the flags below.
  h.hasArr5 = b[83] != 0;
  // The year is signed: the bytes FF FF read as -1.
  h.key.year = I16At(b, 84);
  h.key.lonE2 = I32At(b, 88);
  h.key.latE2 = I32At(b, 92);
  h.scale5 = F64At(b, 96);
  h.hasArr1 = b[104] != 0;
  h.hasArr2 = b[105] != 0;
  h.scale1 = F64At(b, 112);
  h.scale2 = F64At(b, 120);
  h.hasArr3And4 = b[128] != 0;
  h.scale3 = F64At(b, 136);
  h.scale4 = F64At(b, 160);
  h.key.planetExtra = I32At(b, 184);
  h.key.modExtra = I32At(b, 188);
  h.key.modBody = b[192];
  h.key.curve = 0;
  h.vel = F64At(b, 200);
  h.elli = F64At(b, 208);
  out = h;
  return true;
}

bool ReadSpaceFileHeader(const char* path, SpaceFileHeader& out)
{
  SpaceRegularFile file(path);
  uint8_t bytes[kSpaceFileHeaderSize];
  if (!file.IsOpen() || !file.ReadExact(bytes, sizeof bytes)) return false;
  return ParseSpaceFileHeader(bytes, out);
}

std::shared_ptr<SpaceTable const> ReadSpaceTableFile(const char* path, const SpaceTableKey& request, std::string* why)
{
  // Every failure leaves through this helper. Success does not touch the text, so a caller that
  // reuses a string must clear it first.
  const auto refuse = [why](std::string text) -> std::shared_ptr<SpaceTable const> {
    if (why) *why = std::move(text);
    return nullptr;
  };
  SpaceRegularFile file(path);
  if (!file.IsOpen()) return refuse("it cannot be opened or is not a regular file");
  uint8_t bytes[kSpaceFileHeaderSize];
  SpaceFileHeader h;
  if (!file.ReadExact(bytes, sizeof bytes)) return refuse("not a space table: shorter than its header");
  // Tested apart from the parser so that a failure of ParseSpaceFileHeader below can only mean a
  // wrong version.
  if (U32At(bytes, 0) != kSpaceFileMagic) return refuse("not a space table: it does not begin like one");
  if (!ParseSpaceFileHeader(bytes, h))
    return refuse("space table version " + std::to_string(U32At(bytes, 4)) + " is not " +
                  std::to_string(kSpaceFileVersion));
  // Also bounds the sizes computed below: a negative count would turn huge as size_t, and 4096
  // frames make 1,048,576 samples or 8 MiB per array.
  if (h.frames < 1 || h.frames > SpaceTable::kMaxFrames)
    return refuse("its frame count " + std::to_string(h.frames) + " is outside 1 to " +
                  std::to_string(SpaceTable::kMaxFrames));

  // Arrays 3 and 4 come last in the file, so leaving them out does not shift the position of any
  // other array.
  const bool readPair = h.hasArr3And4 && request.curve == kSpaceCurveLatitude;
  const size_t samples = size_t(h.frames) * SpaceTable::kFrameSamples;
  // The flags add as 0 or 1. A file with arrays 0 and 5 plus the pair counts 4; with 2 frames it
  // needs 216 + 4 x 512 x 8 = 16600 bytes. A longer file is accepted, and so is one that lacks
  // only arrays that are not read.
  const size_t arrayCount = 1 + h.hasArr5 + h.hasArr1 + h.hasArr2 + (readPair ? 2 : 0);
  // Refuse a short body before allocating for it.
  if (file.Size() < kSpaceFileHeaderSize + arrayCount * samples * sizeof(double))
    return refuse("the file ends before its " + std::to_string(h.frames) + " frames");

  // Only the scales of arrays that are read are checked; an absent array's header
  // fields are copied as they are.
  const bool scalesSane = IsSane(h.scale0) && !(h.hasArr1 && !IsSane(h.scale1)) && !(h.hasArr2 && !IsSane(h.scale2)) &&
                          !(h.hasArr5 && !IsSane(h.scale5)) && !(readPair && (!IsSane(h.scale3) || !IsSane(h.scale4)));
  if (!scalesSane) return refuse("a scale in its header is not finite or far too large");

  auto table = std::make_shared<SpaceTable>();
  table->frames = h.frames;
  table->scale0 = h.scale0;
  table->scale1 = h.scale1;
  table->scale2 = h.scale2;
  table->scale5 = h.scale5;
  table->period = h.period;
  table->maxDev = h.maxDev;
  table->avgDev = h.avgDev;
  table->vel = h.vel;
  table->elli = h.elli;
  table->opaqueWord = h.opaqueWord;
  table->opaqueBytes = h.opaqueBytes;
  table->opaqueValue = h.opaqueValue;
  table->key = h.key;
  // The file does not name a curve, so the requested one completes the key. The same file asked
  // for with two curves therefore yields two cache entries.
  table->key.curve = request.curve;

  // The chain stops at the first array that fails, and the partly filled table is freed on return.
  const bool arraysRead =
    ReadArray(file, table->arr0, samples) && (!h.hasArr5 || ReadArray(file, table->arr5, samples)) &&
    (!h.hasArr1 || ReadArray(file, table->arr1, samples)) && (!h.hasArr2 || ReadArray(file, table->arr2, samples)) &&
    (!readPair || (ReadArray(file, table->arr3, samples) && ReadArray(file, table->arr4, samples)));
  if (!arraysRead) return refuse("a sample is not finite or far too large, or the file cannot be read");
  // When the pair is skipped its scales were never checked, so they keep their default of 1.
  if (readPair)
  {
    table->scale3 = h.scale3;
    table->scale4 = h.scale4;
  }
  FillSpaceGuards(*table);
  return table;
}
