#include "presets/ScalaFile.h"

#include "presets/PresetFileIO.h"
#include "presets/PresetNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{
// A scale's first eleven pitch lines sit near its start; a larger file is read in part.
constexpr size_t kMaxSclBytes = 1u << 20;
constexpr int kDegreesRead = 11;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view line)
{
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  return line;
}

// The note count: the integer at the start of the line, saturating; 0 when there is none.
long long LeadingCount(std::string_view line)
{
  size_t i = 0;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  long long value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
    value = value > std::numeric_limits<int>::max() ? value : value * 10 + (line[i] - '0');
  return negative ? -value : value;
}

// Semitones of one pitch line, or false to leave the degree alone. Only the first word
// is the pitch: whatever follows it is a comment, even one that holds a ".".
bool PitchOfLine(std::string_view line, double& semitones)
{
  size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  const std::string_view pitch = line.substr(0, end);
  double value = 0.0;
  if (pitch.find('.') != std::string_view::npos)
  {
    if (!ZentarilParseDouble(pitch, value)) return false;
    semitones = value / 100.0;
  }
  else if (const size_t slash = pitch.find('/'); slash != std::string_view::npos)
  {
    double numerator = 0.0;
    double denominator = 0.0;
    if (!ZentarilParseDouble(pitch.substr(0, slash), numerator) ||
        !ZentarilParseDouble(pitch.substr(slash + 1), denominator))
      return false;
    // A negative denominator would make the ratio negative and its logarithm NaN.
    if (!(numerator > 0.0) || !(denominator > 0.0)) return false;
    semitones = 12.0 * std::log2(numerator / denominator);
  }
  else
  {
    if (!ZentarilParseDouble(pitch, value) || !(value > 0.0)) return false;
    semitones = 12.0 * std::log2(value);
  }
  return std::isfinite(semitones);
}
} // namespace

std::string ZentarilSclFileName(std::string_view path)
{
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ZentarilSclWithExtension(std::string_view name)
{
  std::string result(name);
  bool hasExtension = false;
  if (name.size() >= 4)
  {
    const std::string_view tail = name.substr(name.size() - 4);
    hasExtension = tail[0] == '.' && (tail[1] | 0x20) == 's' && (tail[2] | 0x20) == 'c' && (tail[3] | 0x20) == 'l';
  }
  if (!hasExtension) result += ".scl";
  return result;
}

namespace
{
// A name as one line of the file: line breaks and other control characters become '_'
// (they would split the line or hide in it), and so does a leading '!' of the
// description, which would turn it into a comment.
std::string OneLine(std::string_view name, bool description)
{
  std::string line(name);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
  if (description && !line.empty() && line.front() == '!') line.front() = '_';
  return line;
}
} // namespace

std::string ZentarilSclText(std::string_view fileName, const ZentarilTuningRow& semitones)
{
  const size_t dot = fileName.rfind('.');
  const std::string description = OneLine(dot == std::string_view::npos ? fileName : fileName.substr(0, dot), true);
  std::string text;
  text += "! ";
  text += OneLine(fileName, false);
  text += "\n!\n";
  text += description;
  text += "\n 12\n!\n";
  for (int degree = 1; degree < 12; ++degree)
  {
    // Fixed notation through to_chars always uses ".", as the format needs.
    char cents[400];
    const auto written =
      std::to_chars(cents, cents + sizeof(cents), semitones[degree] * 100.0, std::chars_format::fixed, 5);
    text += ' ';
    text.append(cents, written.ec == std::errc() ? written.ptr : cents);
    text += '\n';
  }
  text += " 2/1\n";
  return text;
}

bool ZentarilSaveSclFile(const char* path, const ZentarilTuningRow& semitones)
{
  if (path == nullptr || *path == '\0') return false;
  return ZentarilWriteFileReplacing(path, ZentarilSclText(ZentarilSclFileName(path), semitones));
}

int ZentarilParseSclText(std::string_view text, ZentarilTuningRow& semitones)
{
  int pitchesRead = 0;
  ZentarilTuningRow work;
  for (int degree = 0; degree < 12; ++degree) work[degree] = degree;

  enum class Expect
  {
    description,
    count,
    pitch
  } expect = Expect::description;
  long long noteCount = 0;
  int pitchLine = 0;
  size_t position = 0;
  while (position < text.size() && pitchLine < kDegreesRead)
  {
    const size_t newline = text.find('\n', position);
    const size_t end = newline == std::string_view::npos ? text.size() : newline;
    const std::string_view line = Trimmed(text.substr(position, end - position));
    position = end + 1;
    if (!line.empty() && line.front() == '!') continue;
    // The first line after the comments is the description, and it may be empty.
    if (expect == Expect::description)
    {
      expect = Expect::count;
      continue;
    }
    if (line.empty()) continue;
    if (expect == Expect::count)
    {
      noteCount = LeadingCount(line);
      expect = Expect::pitch;
      continue;
    }
    ++pitchLine;
    double value = 0.0;
    if (PitchOfLine(line, value))
    {
      work[pitchLine] = value;
      ++pitchesRead;
    }
    if (noteCount > 0 && pitchLine >= noteCount) break;
  }
  work[0] = 0.0;
  for (int degree = 0; degree < 12; ++degree) semitones[degree] = work[degree];
  return pitchesRead;
}

bool ZentarilLoadSclFile(const char* path, ZentarilTuningRow& semitones, std::string* why)
{
  std::string text;
  bool truncated = false;
  if (!ZentarilReadRegularFile(path, kMaxSclBytes, text, &truncated, why)) return false;
  if (truncated)
  {
    ZentarilSayWhy(why, "not a Scala file: it is far larger than any tuning");
    return false;
  }
  // A file that gives no pitch at all is no tuning: loading it would put the equal
  // table in place of the user's row.
  ZentarilTuningRow read;
  if (ZentarilParseSclText(text, read) == 0)
  {
    ZentarilSayWhy(why, "not a Scala tuning: no line in it gives a pitch");
    return false;
  }
  std::copy(read, read + 12, semitones);
  return true;
}
