/*
 * Makes platform fonts from a resource file or embedded resource, from a block of memory, or from
 * an installed font picked by fontconfig. The loaders hand back a font that holds either a path or
 * its own copy of the bytes; a file is read only when GetFontData is called. System lookups go
 * through a mutex-guarded map of earlier answers, so asking again for the same family and style
 * costs no new scan, and an atomic counter tells how many lookups really ran.
 */
#include "platform/linux/FontsLinux.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/linux/IPlugPaths.h"

// A file font is read again on each call, since nothing is cached here. An open, fstat or mmap
// that fails gives the same empty vector as an empty file, so callers test for empty.
std::vector<uint8_t> PlatformFontLinux::GetFontData() const
{
  if (IsInMemory()) return mBytes;
  std::vector<uint8_t> bytes;
  const int fd = open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat st
  {
  };
  // mmap refuses a length of zero, so an empty file skips the mapping.
  if (fstat(fd, &st) == 0 && st.st_size > 0)
  {
    const size_t size = static_cast<size_t>(st.st_size);
    // The whole range is copied at once, so MAP_POPULATE brings the pages in up front instead of
    // faulting them one by one. Failure is MAP_FAILED, which is not a null pointer.
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (mapped != MAP_FAILED)
    {
      const auto* begin = static_cast<const uint8_t*>(mapped);
      bytes.assign(begin, begin + size);
      munmap(mapped, size);
    }
  }
  close(fd);
  return bytes;
}

// A file on disk wins over the embedded table. Only its path is stored, so an unreadable file
// shows up later as empty font data and not as a null result here. The id is used for embedded
// fonts alone.
std::unique_ptr<PlatformFontLinux> LoadPlatformFontFromResource(const char* fontId, const char* fileName)
{
  std::string path;
  if (iplug::LocateResource(fileName, "ttf", path, "", nullptr, nullptr) == iplug::kAbsolutePath)
    return std::make_unique<PlatformFontLinux>(path, std::vector<uint8_t>());
  if (std::shared_ptr<iplug::Resource> resource = iplug::LoadRcResource(fileName, "ttf"))
    return LoadPlatformFontFromMemory(fontId, resource->Data(), static_cast<int>(resource->Size()));
  return nullptr;
}

std::unique_ptr<PlatformFontLinux> LoadPlatformFontFromMemory(const char* fontId, const void* data, int size)
{
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0, 0);
  // memcpy must not be given a null source, even though the vector is already sized and zeroed.
  if (data && size > 0) std::memcpy(bytes.data(), data, bytes.size());
  return std::make_unique<PlatformFontLinux>(fontId ? fontId : "", std::move(bytes));
}

const char* FontconfigStyleName(ETextStyle style)
{
  switch (style)
  {
    case kTextStyleBold: return "bold";
    case kTextStyleItalic: return "italic";
    default: return "regular";
  }
}

namespace
{
// Relaxed order is enough: the number stands alone and publishes no other data.
std::atomic<uint64_t> sFontconfigLookups{0};

// One fontconfig lookup; the file's path, empty when nothing matched.
std::string FindInstalledFont(const char* family, ETextStyle style)
{
  sFontconfigLookups.fetch_add(1, std::memory_order_relaxed);
  // A configuration of its own per lookup: nothing of fontconfig is shared between threads.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::string file;
  FcPattern* pattern =
    FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, reinterpret_cast<const FcChar8*>(family), FC_STYLE, FcTypeString,
                   reinterpret_cast<const FcChar8*>(FontconfigStyleName(style)), nullptr);
  if (pattern)
  {
    // FcFontMatch expects both substitutions to have been applied to the pattern first: the
    // configuration's rules, then the defaults for whatever is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is the closest font fontconfig has, so its file can belong to another family than
    // the one asked for.
    if (FcPattern* match = FcFontMatch(config, pattern, &result))
    {
      FcChar8* path = nullptr;
      // The path belongs to the match pattern, so it is copied into the string before the pattern
      // is destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return file;
}
} // namespace

uint64_t FontconfigLookupCount() { return sFontconfigLookups.load(std::memory_order_relaxed); }

std::unique_ptr<PlatformFontLinux> LoadPlatformFontFromSystem(const char*, const char* family, ETextStyle style)
{
  if (!family) return nullptr;
  // Loading the configuration scans every font folder: each family and style is looked
  // up once per process, and the answer, found or not, serves every later editor.
  static std::mutex mutex;
  // An empty string records a failed lookup, so a font installed after a miss is not seen until
  // the process restarts.
  static std::map<std::pair<std::string, int>, std::string> found;
  std::string file;
  {
    // Held during the lookup itself, so a second thread asking for the same font waits and then
    // finds the answer instead of starting its own scan.
    std::lock_guard<std::mutex> lock(mutex);
    const auto key = std::make_pair(std::string(family), static_cast<int>(style));
    auto it = found.find(key);
    if (it == found.end()) it = found.emplace(key, FindInstalledFont(family, style)).first;
    file = it->second;
  }
  if (file.empty()) return nullptr;
  return std::make_unique<PlatformFontLinux>(file, std::vector<uint8_t>());
}
