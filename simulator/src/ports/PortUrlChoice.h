// Which description URL each kind of module's ports report; part of the configured world, so
// KdSimReset restores the default form.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "KdSimControl.h"
#include "KdSimRegisters.h"

namespace kdsim {

struct PortUrlChoice {
  std::int32_t form = KDSIM_URL_LOCAL_XML;
  std::string text;  // for KDSIM_URL_TEXT
};

// Indexed by module kind, system to stream.
using PortUrlChoices = std::array<PortUrlChoice, KDSIM_MODULE_STREAM + 1>;

}  // namespace kdsim
