/*
 * Thin wrappers around dlopen, dlsym and dlclose for loadLibraryFunctions; RTLD_NOW resolves the
 * library's undefined symbols at opening, so one that cannot be resolved fails here with dlerror's
 * reason.
 */
#include "Platform/Base/LoadedLibrary.h"

#include <dlfcn.h>

namespace vorbel::detail {

Expected<void*, std::string> openLibrary(const std::string& name) {
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle) return handle;
  const char* reason = dlerror();
  return unexpected(name + " could not be loaded" + (reason ? std::string(": ") + reason : std::string()));
}

void* librarySymbol(void* handle, const char* symbol) { return dlsym(handle, symbol); }

void closeLibrary(void* handle) { dlclose(handle); }

}  // namespace vorbel::detail
