/*
 * Takes a plug-in module from a path to a usable factory in a fixed order: open the library, find
 * and check its entry, initialise it, ask for the factory. A step that fails leaves a reason in
 * the error text and undoes the earlier ones, so the loader ends up empty and can be used again.
 */
#include "tools/clap_host/ClapLoader.h"

#include <dlfcn.h>

#include <cstring>

ClapLoader::~ClapLoader() { Unload(); }

bool ClapLoader::Load(const std::string& path, std::string& error)
{
  // Drops any module loaded before; descriptors and factory pointers taken from it must no longer
  // be used.
  Unload();
  // RTLD_NODELETE: the module stays mapped after dlclose, as in most hosts, so the
  // per-thread blocks of its libraries' TLS stay valid for the threads that used it.
  mLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!mLibrary)
  {
    // Read once into a variable, because dlerror clears its message when called.
    const char* why = dlerror();
    error = std::string("cannot open ") + path + ": " + (why ? why : "unknown error");
    return false;
  }
  mEntry = static_cast<const clap_plugin_entry_t*>(dlsym(mLibrary, "clap_entry"));
  if (!mEntry)
  {
    error = "no clap_entry symbol in " + path;
    Unload();
    return false;
  }
  if (!clap_version_is_compatible(mEntry->clap_version) || !mEntry->init || !mEntry->deinit || !mEntry->get_factory)
  {
    error = "clap_entry is incomplete or of an incompatible version";
    Unload();
    return false;
  }
  if (!mEntry->init(path.c_str()))
  {
    error = "clap_entry.init failed";
    // mInitialised is still false here, so Unload closes the library without calling deinit.
    Unload();
    return false;
  }
  mInitialised = true;
  mFactory = static_cast<const clap_plugin_factory_t*>(mEntry->get_factory(CLAP_PLUGIN_FACTORY_ID));
  if (!mFactory || !mFactory->get_plugin_count || !mFactory->get_plugin_descriptor || !mFactory->create_plugin)
  {
    error = "no usable plug-in factory";
    Unload();
    return false;
  }
  return true;
}

void ClapLoader::Unload()
{
  // deinit must run while the library is still open. Clearing each field afterwards makes a second
  // call, such as the destructor's, do nothing.
  if (mInitialised && mEntry) mEntry->deinit();
  mInitialised = false;
  mFactory = nullptr;
  mEntry = nullptr;
  if (mLibrary) dlclose(mLibrary);
  mLibrary = nullptr;
}

const clap_plugin_descriptor_t* ClapLoader::Descriptor(const std::string& id) const
{
  if (!mFactory) return nullptr;
  const uint32_t count = mFactory->get_plugin_count(mFactory);
  for (uint32_t i = 0; i < count; ++i)
  {
    const clap_plugin_descriptor_t* desc = mFactory->get_plugin_descriptor(mFactory, i);
    if (!desc || !desc->id) continue;
    if (id.empty() || id == desc->id) return desc;
  }
  return nullptr;
}
