// Control call that switches the real-producer quirks on and off.
#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "control/RunControl.h"
#include "core/Export.h"

using namespace GenTL;
using namespace kdsim;

KDSIM_EXPORT int32_t KdSimSetQuirk(int32_t quirk, uint8_t on) {
  return RunControl([&](State& s) -> std::int32_t {
    if (quirk < 0 || quirk >= KDSIM_QUIRK_COUNT) return GC_ERR_INVALID_PARAMETER;
    const std::uint32_t bit = 1u << quirk;
    s.world.quirks = on != 0 ? s.world.quirks | bit : s.world.quirks & ~bit;
    return GC_ERR_SUCCESS;
  });
}
