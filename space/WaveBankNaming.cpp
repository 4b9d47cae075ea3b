/*
 * Turns a key into the file paths under which its table may lie in the wave bank, and finds the
 * first of them that opens. WaveFindCacheFile probes the list from WaveBankCandidatePaths, which
 * runs one builder per naming scheme on top of WaveBankRoot. The average or tune file is chosen by
 * the tune argument, not by key.tune, and the curve takes no part in a path. Without a usable home
 * folder the root is empty, and so is the list.
 */
#include "space/WaveBankNaming.h"

#include "space/SpaceNames.h"
#include "space/SpaceRegularFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace
{

// Formats like snprintf into a buffer of limit + 1 bytes: every piece is cut to its own limit.
__attribute__((format(printf, 2, 3))) std::string Format(size_t limit, const char* format, ...)
{
  char buffer[1280];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return {};
  // vsnprintf returns the length before cutting, so the text is taken up to the terminator in the
  // buffer and then cut to the limit.
  std::string text(buffer);
  if (text.size() > limit) text.resize(limit);
  return text;
}

constexpr size_t kBodyNameLimit = 63;
constexpr size_t kNestedNameLimit = 95;
constexpr size_t kPlaceLimit = 95;
constexpr size_t kFileNameLimit = 255;
constexpr size_t kFlatRelativeLimit = 319;
constexpr size_t kFolderRelativeLimit = 767;
constexpr size_t kPathLimit = 1279;

// An index outside the list falls back to entry 0 instead of reading past the array.
const char* PlanetName(int index)
{
  return (index >= 0 && index < kSpacePlanetCount) ? kSpacePlanetNames[index] : kSpacePlanetNames[0];
}

const char* ModeFolder(const SpaceTableKey& key) { return key.mode == 1 ? "Earth" : "Cosmic"; }
const char* TableFileName(bool tune) { return tune ? "tune" : "avg"; }

// The coordinates carry a sign and two decimals: 2000-01-01 with lonE2 1234 and latE2 -550 gives
// 2000-01-01_lon+12.34_lat-5.50.
std::string PlaceText(const SpaceTableKey& key)
{
  return Format(kPlaceLimit, "%04d-%02d-%02d_lon%+.2f_lat%+.2f", int(key.year), int(key.month), int(key.day),
                key.lonE2 / 100.0, key.latE2 / 100.0);
}

// An extra body wins over the planet index; number 17 becomes se17, or SE17 in the nested scheme.
std::string CarrierName(const SpaceTableKey& key, bool nested)
{
  if (key.planetExtra <= 0) return PlanetName(key.planet);
  return nested ? Format(kNestedNameLimit, "SE%d", int(key.planetExtra))
                : Format(kBodyNameLimit, "se%d", int(key.planetExtra));
}

// With a file name the .spc ending is added here; with null, relative must already end in it.
std::string JoinRoot(const std::string& root, const std::string& relative, const char* fileName)
{
  if (fileName) return Format(kPathLimit, "%s/%s/%s.spc", root.c_str(), relative.c_str(), fileName);
  return Format(kPathLimit, "%s/%s", root.c_str(), relative.c_str());
}

// Cosmic/CA_Venus_0Ari.spc
bool FlatPath(const SpaceTableKey& key, bool tune, const std::string& root, std::string& out)
{
  // A flat name has no part for a law, so a key whose modulator is a law other than 0 gets no flat
  // path; otherwise it would share the 0Ari file of law 0.
  const bool lawModulator = key.modExtra <= 0 && key.modBody == kSpaceNoModBody;
  if (lawModulator && key.mod != 0) return false;
  const std::string carrier = CarrierName(key, false);
  std::string modulator;
  if (key.modExtra > 0)
    modulator = Format(kBodyNameLimit, "se%d", int(key.modExtra));
  else if (key.modBody == kSpaceNoModBody)
    modulator = "0Ari";
  else
    modulator = PlanetName(key.modBody);
  const char tuneLetter = tune ? 'T' : 'A';
  std::string fileName;
  if (key.mode == 1)
  {
    fileName = Format(kFileNameLimit, "%c%c_%s_%s_%s", 'E', tuneLetter, carrier.c_str(), modulator.c_str(),
                      PlaceText(key).c_str());
  }
  else
  {
    fileName = Format(kFileNameLimit, "%c%c_%s_%s", 'C', tuneLetter, carrier.c_str(), modulator.c_str());
  }
  const std::string relative = Format(kFlatRelativeLimit, "%s/%s.spc", ModeFolder(key), fileName.c_str());
  out = JoinRoot(root, relative, nullptr);
  return true;
}

// Cosmic/w.Venus__m.none/avg.spc
std::string PairFolderPath(const SpaceTableKey& key, bool tune, const std::string& root)
{
  const std::string carrier = CarrierName(key, false);
  // The modulator is taken in the order extra body, body, law; law 0 or one outside the list is
  // written as none.
  std::string modulator;
  if (key.modExtra > 0)
    modulator = Format(kBodyNameLimit, "se%d", int(key.modExtra));
  else if (key.modBody == kSpaceNoModBody)
    modulator = (key.mod >= 1 && key.mod < kSpaceModulatorCount) ? kSpaceModulatorNames[key.mod] : "none";
  else
    modulator = PlanetName(key.modBody);
  const std::string folder = Format(kFileNameLimit, "w.%s__m.%s", carrier.c_str(), modulator.c_str());
  const std::string relative =
    key.mode == 1 ? Format(kFolderRelativeLimit, "%s/%s/%s", ModeFolder(key), folder.c_str(), PlaceText(key).c_str())
                  : Format(kFolderRelativeLimit, "%s/%s", ModeFolder(key), folder.c_str());
  return JoinRoot(root, relative, TableFileName(tune));
}

// Cosmic/Mod-None/Venus/avg.spc
std::string NestedFolderPath(const SpaceTableKey& key, bool tune, const std::string& root)
{
  // Same order as in the pair scheme, but extra bodies are in capitals and a law takes its folder
  // from kDirs, entry 0 when outside the list.
  std::string modulator;
  if (key.modExtra > 0)
    modulator = Format(kNestedNameLimit, "SE%d", int(key.modExtra));
  else if (key.modBody == kSpaceNoModBody)
    modulator = key.mod < kSpaceModulatorCount ? spacetables::kDirs[key.mod] : spacetables::kDirs[0];
  else
    modulator = PlanetName(key.modBody);
  const std::string carrier = CarrierName(key, true);
  const std::string bodies = Format(kFolderRelativeLimit, "%s/%s", modulator.c_str(), carrier.c_str());
  const std::string relative =
    key.mode == 1 ? Format(kFolderRelativeLimit, "%s/%s/%s", ModeFolder(key), bodies.c_str(), PlaceText(key).c_str())
                  : Format(kFolderRelativeLimit, "%s/%s", ModeFolder(key), bodies.c_str());
  return JoinRoot(root, relative, TableFileName(tune));
}

// wave_M0_p2_m0_000000000_+00000_+00000_avg.spc
bool RootFilePath(const SpaceTableKey& key, bool tune, const std::string& root, std::string& out)
{
  // The name has fields for planet and law numbers only, so an extra or modulator body would be
  // lost and the key would land on another key's file.
  if (key.planetExtra > 0 || key.modExtra > 0 || key.modBody != kSpaceNoModBody) return false;
  // Signs and zeros pad to a fixed width: longitude 1234 gives +01234, latitude -550 gives -00550,
  // and 2000-01-01 gives 020000101.
  out = Format(kPathLimit, "%s/wave_M%d_p%d_m%d_%05d%02d%02d_%+06d_%+06d_%s.spc", root.c_str(), int(key.mode),
               int(key.planet), int(key.mod), int(key.year), int(key.month), int(key.day), int(key.lonE2),
               int(key.latE2), TableFileName(tune));
  return true;
}

} // namespace

std::string HomeFolderFromPasswd(uid_t uid)
{
  long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  size_t size = hint > 0 ? static_cast<size_t>(hint) : 4096;
  // Entries with long fields need a larger buffer than the hint.
  for (; size <= (1u << 20); size *= 2)
  {
    std::vector<char> buffer(size);
    passwd entry{};
    passwd* found = nullptr;
    const int error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    // Only a buffer that is too small is retried, doubled, up to 1 MiB; other errors end in an
    // empty string.
    if (error == ERANGE) continue;
    if (error != 0 || found == nullptr || found->pw_dir == nullptr) return {};
    // pw_dir points into buffer, so the text is copied into the result before the buffer goes.
    return found->pw_dir;
  }
  return {};
}

std::string ZentarilHomeFolder()
{
  // A relative HOME counts as none: it would point into the host's working folder.
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  const std::string fromPasswd = HomeFolderFromPasswd(getuid());
  return !fromPasswd.empty() && fromPasswd[0] == '/' ? fromPasswd : std::string();
}

std::string WaveBankRoot()
{
  const std::string home = ZentarilHomeFolder();
  if (home.empty()) return {};
  return Format(kPathLimit, "%s/Library/Application Support/Zentaril/WaveBank", home.c_str());
}

std::vector<std::string> WaveBankCandidatePaths(const SpaceTableKey& key, bool tune)
{
  std::vector<std::string> paths;
  const std::string root = WaveBankRoot();
  if (root.empty()) return paths;
  std::string path;
  // The pair and nested schemes fit every key, so the list holds two to four paths. The default
  // key gets four; extra carrier 17 with law 1 gets two.
  if (FlatPath(key, tune, root, path)) paths.push_back(path);
  paths.push_back(PairFolderPath(key, tune, root));
  paths.push_back(NestedFolderPath(key, tune, root));
  if (RootFilePath(key, tune, root, path)) paths.push_back(path);
  return paths;
}

bool IsReadableRegularFile(const char* path)
{
  SpaceRegularFile file(path);
  return file.IsOpen();
}

bool WaveFindCacheFile(const SpaceTableKey& key, bool tune, char* path, size_t pathSize)
{
  if (path == nullptr || pathSize <= 1) return false;
  for (const std::string& candidate : WaveBankCandidatePaths(key, tune))
  {
    if (!IsReadableRegularFile(candidate.c_str())) continue;
    std::snprintf(path, pathSize, "%s", candidate.c_str());
    return true;
  }
  return false;
}
