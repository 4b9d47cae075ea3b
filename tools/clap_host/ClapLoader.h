// Opens a .clap file, initialises its entry and finds its plug-in factory.
#pragma once

#include <string>

#include "framework/clap/clap_abi.h"

class ClapLoader
{
public:
  ClapLoader() = default;
  ~ClapLoader();
  ClapLoader(const ClapLoader&) = delete;
  ClapLoader& operator=(const ClapLoader&) = delete;

  // dlopen (RTLD_NOW | RTLD_LOCAL), clap_entry.init(path) and the plug-in factory.
  bool Load(const std::string& path, std::string& error);
  // deinit and dlclose; every instance must be destroyed first.
  void Unload();

  const clap_plugin_entry_t* Entry() const { return mEntry; }
  const clap_plugin_factory_t* Factory() const { return mFactory; }
  // The descriptor with this id, or the first one when `id` is empty; null if none.
  const clap_plugin_descriptor_t* Descriptor(const std::string& id) const;

private:
  void* mLibrary = nullptr;
  const clap_plugin_entry_t* mEntry = nullptr;
  const clap_plugin_factory_t* mFactory = nullptr;
  bool mInitialised = false;
};
