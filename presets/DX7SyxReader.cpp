/*
 * Collects DX7 voices from SysEx data by cutting the bytes into messages, each from a start byte
 * to the next end byte, and unpacking the voices of the kinds it recognises. Reading a file only
 * loads its bytes and hands them to the same scanner. A reason string is updated along the way and
 * reaches the caller only when no voice was found.
 */
#include "presets/DX7SyxReader.h"

#include "presets/PresetFileIO.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace dx7
{
namespace
{
// A bank is 4 kB; even a large collection stays far below this.
constexpr size_t kMaxSyxFileBytes = 64u << 20;
constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr uint8_t kYamahaId = 0x43;
constexpr int kPackedOperatorSize = 17;

// Accepts any of the 16 channels in the low four bits. Reads up to message[2], so callers check
// the length first.
bool HasDX7Header(const uint8_t* message) { return message[1] == kYamahaId && (message[2] & 0xF0) == 0; }

bool IsBulkHeader(const uint8_t* message, size_t length)
{
  // The last two bytes are a size in 7-bit halves: 0x20 and 0x00 make 4096, which is 32 voices of
  // 128 bytes.
  return length >= 6 && HasDX7Header(message) && message[3] == 9 && message[4] == 0x20 && message[5] == 0x00;
}

// The voice a bulk dump breaks off in, from the bytes of voice data it holds.
std::string TruncatedBankReason(size_t voiceBytes)
{
  // 2048 bytes hold 16 whole voices, so the break is at voice 17; the cap keeps the number within
  // the bank.
  const size_t whole = voiceBytes / kPackedVoiceSize;
  return "bank truncated at voice " + std::to_string(std::min<size_t>(whole + 1, kBulkVoiceCount));
}

void AppendMessageVoices(const uint8_t* message, size_t length, std::vector<DX7Voice>& voices, std::string& why)
{
  // A bank of the wrong length is refused whole: its complete voices are not delivered, only the
  // reason is set.
  if (IsBulkHeader(message, length) && length != static_cast<size_t>(kBulkMessageSize))
  {
    why = TruncatedBankReason(length >= 8 ? length - 8 : 0); // less the checksum and end byte
    return;
  }
  // The length test must come before the reads at fixed offsets below.
  if (length < static_cast<size_t>(kSingleMessageMinSize) || !HasDX7Header(message)) return;
  const uint8_t format = message[3];
  if (length == static_cast<size_t>(kBulkMessageSize) && format == 9)
  {
    if (message[4] != 0x20 || message[5] != 0x00) return;
    for (int v = 0; v < kBulkVoiceCount; ++v) voices.push_back(UnpackDX7Voice(message + 6 + kPackedVoiceSize * v));
    return;
  }
  // Format 3 is a single voice; its data starts after the same six header bytes as a bank's.
  if (format == 3 && message[4] == 0) voices.push_back(UnpackDX7Voice(message + 6));
}
} // namespace

DX7Voice UnpackDX7Voice(const uint8_t* packed)
{
  DX7Voice voice;
  for (int block = 0; block < 6; ++block)
  {
    // Six blocks of 17 bytes fill offsets 0 to 101, so the voice-wide data starts at 102. The
    // caller must supply all 128 bytes.
    const uint8_t* p = packed + kPackedOperatorSize * block;
    DX7Operator& op = voice.ops[5 - block]; // operator 6 is stored first
    std::memcpy(op.egRate, p, 4);
    std::memcpy(op.egLevel, p + 4, 4);
    op.breakPoint = p[8];
    op.leftDepth = p[9];
    op.rightDepth = p[10];
    op.leftCurve = p[11] & 0x03;
    op.rightCurve = (p[11] >> 2) & 0x03;
    op.rateScaling = p[12] & 0x07;
    // Shares its byte with rate scaling: 0x3A holds detune 7 and rate scaling 2.
    op.detune = (p[12] >> 3) & 0x0F;
    op.ampModSens = p[13] & 0x03;
    op.keyVelSens = (p[13] >> 2) & 0x07;
    op.outputLevel = p[14];
    op.oscMode = p[15] & 0x01;
    op.freqCoarse = (p[15] >> 1) & 0x1F;
    op.freqFine = p[16];
  }
  std::memcpy(voice.pitchEgRate, packed + 102, 4);
  std::memcpy(voice.pitchEgLevel, packed + 106, 4);
  voice.algorithm = packed[110] & 0x1F;
  voice.feedback = packed[111] & 0x07;
  voice.oscSync = (packed[111] >> 3) & 0x01;
  voice.lfoSpeed = packed[112];
  voice.lfoDelay = packed[113];
  voice.lfoPitchModDepth = packed[114];
  voice.lfoAmpModDepth = packed[115];
  voice.lfoSync = packed[116] & 0x01;
  voice.lfoWave = (packed[116] >> 1) & 0x07;
  voice.pitchModSens = (packed[116] >> 4) & 0x07;
  voice.transpose = packed[117];
  for (int i = 0; i < 10; ++i)
  {
    const uint8_t c = packed[118 + i];
    // Bytes outside printable ASCII become spaces, so the name is always ten characters before the
    // terminator.
    voice.name[i] = (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : ' ';
  }
  voice.name[10] = '\0';
  return voice;
}

bool ReadDX7SyxBytes(const uint8_t* data, size_t size, std::vector<DX7Voice>& voices, std::string* why)
{
  voices.clear();
  if (data == nullptr) return false;
  // Stands when the data is empty or has no start byte.
  std::string reason = "not a SysEx file: it holds no message";
  bool anyMessage = false;
  size_t position = 0;
  while (position < size)
  {
    const void* start = std::memchr(data + position, kSysExStart, size - position);
    if (start == nullptr) break;
    const size_t first = static_cast<size_t>(static_cast<const uint8_t*>(start) - data);
    // A start byte at the very end has nothing after it to search.
    if (first + 1 >= size) break;
    const void* end = std::memchr(data + first + 1, kSysExEnd, size - first - 1);
    // With no end byte left, scanning stops; voices from earlier messages are kept.
    if (end == nullptr)
    {
      // A message cut short by the end of the file.
      if (IsBulkHeader(data + first, size - first))
        reason = TruncatedBankReason(size - first - 6);
      else if (!anyMessage)
        reason = "not a SysEx file: its only message has no end";
      break;
    }
    const size_t last = static_cast<size_t>(static_cast<const uint8_t*>(end) - data);
    // Set only at the first complete message, and before parsing it, so that a truncated bank's
    // reason can replace it and later messages do not reset it.
    if (!anyMessage) reason = "no DX7 voice in it: its messages are for another instrument";
    anyMessage = true;
    AppendMessageVoices(data + first, last - first + 1, voices, reason);
    position = last + 1;
  }
  if (voices.empty()) ZentarilSayWhy(why, reason);
  return !voices.empty();
}

bool ReadDX7SyxFile(const char* path, std::vector<DX7Voice>& voices, std::string* why)
{
  // Emptied before reading, so a failed read leaves no voices from an earlier call.
  voices.clear();
  std::string bytes;
  bool truncated = false;
  if (!ZentarilReadRegularFile(path, kMaxSyxFileBytes, bytes, &truncated, why)) return false;
  // Data cut off at the size limit is refused, not searched in part.
  if (truncated)
  {
    ZentarilSayWhy(why, "not a SysEx file: it is far larger than any bank");
    return false;
  }
  return ReadDX7SyxBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), voices, why);
}
} // namespace dx7
