/*
 * Wraps dlopen and dlsym; a null result fills `error` with dlerror's reason, or with a fallback
 * naming the path or symbol.
 */
#include "platform/shared_module.h"

#include <dlfcn.h>

namespace strovia::platform {

void* openModule(const std::string& path, std::string& error) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    error = reason ? reason : "cannot open " + path;
  }
  return module;
}

void* moduleSymbol(void* module, const char* symbol, std::string& error) {
  // Clears any earlier error, so the dlerror below reports only this lookup.
  dlerror();
  void* address = dlsym(module, symbol);
  if (address == nullptr) {
    const char* reason = dlerror();
    error = reason ? reason : std::string("no symbol ") + symbol;
  }
  return address;
}

}  // namespace strovia::platform
