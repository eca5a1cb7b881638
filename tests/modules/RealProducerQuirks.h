// Switches the simulated producer's real-producer quirks (KdSimSetQuirk) for one test.
#pragma once

#include <dlfcn.h>

#include <stdexcept>

#include <KdSimLoader.h>

namespace kdga_test {

inline void SetQuirk(const kdsim::Control& sim, std::int32_t quirk, bool on = true) {
  auto* set = reinterpret_cast<decltype(&::KdSimSetQuirk)>(dlsym(sim.Library(), "KdSimSetQuirk"));
  if (set == nullptr) throw std::runtime_error("producer lacks KdSimSetQuirk");
  if (set(quirk, on ? 1 : 0) != 0) throw std::runtime_error("unknown quirk");
}

}  // namespace kdga_test
