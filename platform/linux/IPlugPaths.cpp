/*
 * Finds a plug-in's resources by asking the dynamic loader which file holds this very code. From
 * that path come both the folder beside the file, where LocateResource looks, and the handle
 * through which an exported table is found. LoadRcResource tries the table first and the folder
 * second, and returns either a view of bytes in the table or a block read from disk and owned by
 * the result.
 */
#include "platform/linux/IPlugPaths.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t kMaxPath = 4096;

// One row of the embedded table: name, size in the low half of the second word, bytes.
struct EmbedEntry
{
  const char* name;
  uint32_t size;
  uint32_t pad;
  const void* data;
};
// Holds with 8-byte pointers: 8 + 4 + 4 + 8 bytes, with pad filling the gap before data. Another
// layout would make the walk over the table read wrong fields.
static_assert(sizeof(EmbedEntry) == 24);

// The folder of the plug-in file, without a trailing slash.
bool PluginFolder(std::string& folder)
{
  char path[kMaxPath];
  // The function's own address is looked up, so the answer is the plug-in's shared object and not
  // the host program that loaded it.
  if (!GetFileNameFor(reinterpret_cast<void*>(&GetFileNameFor), path, static_cast<int>(sizeof path))) return false;
  const char* slash = std::strrchr(path, '/');
  // "/opt/p/x.so" gives "/opt/p"; a path without a slash gives an empty folder and still counts as
  // success.
  folder.assign(path, slash ? static_cast<size_t>(slash - path) : 0);
  return true;
}

const char* SubfolderFor(const char* type)
{
  // The comparison is exact, so "PNG" gets no subfolder.
  if (!type) return "";
  if (std::strcmp(type, "png") == 0 || std::strcmp(type, "svg") == 0) return "img";
  if (std::strcmp(type, "ttf") == 0) return "fonts";
  return "";
}

const EmbedEntry* FindEmbedList()
{
  // Runs once, on the first call; a null outcome is kept too, so later calls do not search again.
  static const EmbedEntry* sEmbedList = []() -> const EmbedEntry* {
    char path[kMaxPath];
    if (!GetFileNameFor(reinterpret_cast<void*>(&GetFileNameFor), path, static_cast<int>(sizeof path))) return nullptr;
    // RTLD_NOLOAD yields a handle only for a file that is already loaded, so no second copy can
    // come in.
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return nullptr;
    const void* table = dlsym(handle, "EMBED_LIST");
    // The file stays loaded for the life of the process; the handle only counted up.
    dlclose(handle);
    return static_cast<const EmbedEntry*>(table);
  }();
  return sEmbedList;
}
} // namespace

bool GetFileNameFor(void* address, char* destination, int length)
{
  if (!address || !destination || length <= 0) return false;
  Dl_info info{};
  // The + 1 counts the terminator: with a length of 4096, a path of 4095 characters fits and one
  // of 4096 does not.
  if (dladdr(address, &info) == 0 || !info.dli_fname || std::strlen(info.dli_fname) + 1 > static_cast<size_t>(length))
  {
    destination[0] = '\0';
    return false;
  }
  std::strcpy(destination, info.dli_fname);
  return true;
}

namespace iplug
{
DeallocResource::~DeallocResource() { std::free(mOwned); }

std::shared_ptr<Resource> Resource::fromBuffer(const void* data, size_t size)
{
  return std::make_shared<Resource>(data, size);
}

std::shared_ptr<Resource> Resource::fromFile(const char* path)
{
  if (!path) return {};
  FILE* file = std::fopen(path, "rb");
  if (!file) return {};
  std::shared_ptr<Resource> result;
  long size = -1;
  // The conditions run in this order: go to the end, read the offset as the size, go back. A file
  // that cannot seek fails here and gives an empty result.
  if (std::fseek(file, 0, SEEK_END) == 0 && (size = std::ftell(file)) >= 0 && std::fseek(file, 0, SEEK_SET) == 0)
  {
    // A zero-byte file still gets a block, so the resource is never a null view.
    void* block = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
    if (block)
    {
      // A short read frees the block; after a full one the resource owns it. For an empty file 0
      // == 0 holds, so it loads with size 0.
      if (std::fread(block, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size))
        result = std::make_shared<DeallocResource>(block, static_cast<uint64_t>(size));
      else
        std::free(block);
    }
  }
  std::fclose(file);
  return result;
}

EResourceLocation LocateResource(const char* name, const char* type, std::string& result, const char*, void*,
                                 const char*)
{
  if (!name || !*name) return kNotFound;
  std::string folder;
  if (!PluginFolder(folder)) return kNotFound;
  // With folder "/opt/p", "a.png" of type "png" becomes "/opt/p/resources/img/a.png". An empty
  // subfolder leaves a double slash, which POSIX reads as one.
  result = folder + "/resources/" + SubfolderFor(type) + "/" + name;
  if (result.size() >= kMaxPath) result.resize(kMaxPath - 1);
  struct stat st
  {
  };
  return stat(result.c_str(), &st) == 0 ? kAbsolutePath : kNotFound;
}

const void* GetEmbedListPtr() { return FindEmbedList(); }

std::shared_ptr<Resource> LoadRcResource(const char* name, const char* type)
{
  if (!name || !*name) return {};
  if (const EmbedEntry* entry = FindEmbedList())
  {
    const size_t length = strnlen(name, kMaxPath);
    // Compares only the length of `name`, so "knob" matches "knob.png" and the first such row
    // wins; `type` plays no part. A row with a null name ends the table.
    for (; entry->name; ++entry)
      if (std::strncmp(entry->name, name, length) == 0) return Resource::fromBuffer(entry->data, entry->size);
  }
  std::string path;
  if (LocateResource(name, type, path) != kAbsolutePath) return {};
  return Resource::fromFile(path.c_str());
}

void AppSupportPath(std::string& path, bool) { path.assign(1, '~'); }

void SandboxSafeAppSupportPath(std::string& path, const char*) { AppSupportPath(path, false); }

void DesktopPath(std::string& path) { path.clear(); }

void UserHomePath(std::string& path)
{
  const char* home = std::getenv("HOME");
  // A relative HOME counts as unset, since only a value that starts with a slash is taken.
  path = (home && *home == '/') ? home : "";
}

void VST3PresetsPath(std::string& path, const char*, const char*, bool) { path = "~/Presets"; }

bool AppIsSandboxed() { return false; }
} // namespace iplug
