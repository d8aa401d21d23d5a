#include "platform/shared_module.h"

#include <dlfcn.h>

namespace strovia::platform {

void* moduleSymbol(const std::string& path, const char* symbol, std::string& error) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    error = reason ? reason : "cannot open " + path;
    return nullptr;
  }
  dlerror();
  void* address = dlsym(module, symbol);
  if (address == nullptr) {
    const char* reason = dlerror();
    error = reason ? reason : path + " has no " + symbol;
  }
  return address;
}

}  // namespace strovia::platform
