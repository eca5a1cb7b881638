#include "frame/ProducerLibrary.h"

#include <dlfcn.h>

#include <new>

namespace KdGenericDeviceAccess::detail {

std::shared_ptr<ProducerLibrary> ProducerLibrary::Load(const std::string& path) {
  if (path.empty()) return nullptr;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  std::unique_ptr<ProducerLibrary> owner(new (std::nothrow) ProducerLibrary(handle));
  if (!owner) {
    dlclose(handle);
    throw std::bad_alloc();
  }
  return std::shared_ptr<ProducerLibrary>(std::move(owner));
}

ProducerLibrary::~ProducerLibrary() {
  dlclose(handle_);
}

void* ProducerLibrary::Symbol(const char* name) const noexcept {
  return symbols_.Find(
      name, [](void* handle, const char* symbol) { return dlsym(handle, symbol); }, handle_);
}

}  // namespace KdGenericDeviceAccess::detail
