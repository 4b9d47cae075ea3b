#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Editor resources live in a "resources" folder beside the plug-in's shared object:
// images under "img", fonts under "fonts". A table compiled into the plug-in file
// ("EMBED_LIST") is consulted first when a build exports one.
namespace iplug
{
// Read-only resource bytes. The base class only views them; an owning kind frees them.
class Resource
{
public:
  Resource(const void* data, uint64_t size) : mData(static_cast<const unsigned char*>(data)), mSize(size) {}
  virtual ~Resource() = default;
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;

  const unsigned char* Data() const { return mData; }
  uint64_t Size() const { return mSize; }

  // A view of bytes that outlive it.
  static std::shared_ptr<Resource> fromBuffer(const void* data, size_t size);
  // The whole file in memory; empty on any failure.
  static std::shared_ptr<Resource> fromFile(const char* path);

private:
  const unsigned char* mData;
  uint64_t mSize;
};

// Owns a malloc block and frees it with the resource.
class DeallocResource final : public Resource
{
public:
  DeallocResource(void* data, uint64_t size) : Resource(data, size), mOwned(data) {}
  ~DeallocResource() override;

private:
  void* mOwned;
};

enum EResourceLocation : int
{
  kNotFound = 0,
  kAbsolutePath = 1,
};

// The path of a named resource beside the plug-in file: "png" and "svg" go to "img",
// "ttf" to "fonts", other types to the resources folder itself. kAbsolutePath when the
// file exists; the composed path is left in `result` either way (untouched when the
// name is empty or the plug-in's own file cannot be found).
EResourceLocation LocateResource(const char* name, const char* type, std::string& result,
                                 const char* bundleID = nullptr, void* instance = nullptr,
                                 const char* sharedResourcesSubPath = nullptr);

// The embedded resource whose name begins with `name`, else the located file; empty
// when neither exists or the file cannot be read.
std::shared_ptr<Resource> LoadRcResource(const char* name, const char* type);

// The embedded table's address, null when the plug-in file exports none.
const void* GetEmbedListPtr();

// Fixed answers on Linux.
void AppSupportPath(std::string& path, bool isSystem = false);
void SandboxSafeAppSupportPath(std::string& path, const char* appGroupID = nullptr);
void DesktopPath(std::string& path);
// HOME when set and not empty, else empty.
void UserHomePath(std::string& path);
void VST3PresetsPath(std::string& path, const char* mfrName = nullptr, const char* pluginName = nullptr,
                     bool isSystem = true);
bool AppIsSandboxed();
} // namespace iplug

// The path of the loaded file that contains `address`. False (and an empty string when
// the destination is usable) when it cannot be found or does not fit in `length` bytes.
bool GetFileNameFor(void* address, char* destination, int length);
