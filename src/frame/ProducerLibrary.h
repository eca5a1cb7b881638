// The loaded producer library. Whoever keeps an entry point keeps a share of it, so the
// library is unloaded only when nothing can call into it any more.
#pragma once

#include <memory>
#include <string>

#include "KdGenericDeviceAccess/Types.h"
#include "frame/SymbolTable.h"

namespace KdGenericDeviceAccess::detail {

class ProducerLibrary {
 public:
  // dlopen(path, RTLD_NOW | RTLD_LOCAL); nullptr when the file cannot be loaded (also for an
  // empty path, which dlopen would take as the host program itself).
  static std::shared_ptr<ProducerLibrary> Load(const std::string& path);

  ~ProducerLibrary();
  ProducerLibrary(const ProducerLibrary&) = delete;
  ProducerLibrary& operator=(const ProducerLibrary&) = delete;

  // The exported symbol of exactly this name, or nullptr. Each name is asked of the loader
  // once; the answer holds while the library is loaded.
  void* Symbol(const char* name) const noexcept;

 private:
  explicit ProducerLibrary(void* handle) noexcept : handle_(handle) {}

  void* handle_;
  SymbolTable symbols_;
};

using LibraryShare = std::shared_ptr<ProducerLibrary>;

}  // namespace KdGenericDeviceAccess::detail
