// The hostile-mode control calls of a loaded simulated producer (KdSimSetLie).
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>

#include "KdSimControl.h"

namespace kdga_test {

class HostileProducer {
 public:
  explicit HostileProducer(void* library)
      : set_(reinterpret_cast<decltype(&::KdSimSetLie)>(dlsym(library, "KdSimSetLie"))),
        clear_(reinterpret_cast<decltype(&::KdSimClearLies)>(dlsym(library, "KdSimClearLies"))) {
    if (set_ == nullptr || clear_ == nullptr) throw std::runtime_error("no hostile mode");
  }

  // Makes `entryPoint` lie (KDSIM_LIE_...), for one info command or (-1) every call.
  std::int32_t Lie(const char* entryPoint, std::int32_t lie, std::uint64_t amount = 0,
                   std::int32_t infoCmd = -1) const {
    return set_(entryPoint, infoCmd, lie, amount);
  }
  void Clear() const { clear_(); }

 private:
  decltype(&::KdSimSetLie) set_;
  decltype(&::KdSimClearLies) clear_;
};

}  // namespace kdga_test
