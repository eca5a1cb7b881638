// Control calls of the hostile mode.
#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "control/RunControl.h"
#include "core/Export.h"
#include "hostile/Lies.h"

using namespace GenTL;
using namespace kdsim;

KDSIM_EXPORT int32_t KdSimSetLie(const char* entryPoint, int32_t infoCmd, int32_t lie,
                                 uint64_t amount) {
  return RunControl([&](State&) -> std::int32_t {
    const auto ep = entryPoint != nullptr ? FindEntryPoint(entryPoint) : std::nullopt;
    if (!ep || lie < KDSIM_LIE_NONE || lie > KDSIM_LIE_VALUE) return GC_ERR_INVALID_PARAMETER;
    return hostile::SetLie(*ep, infoCmd, lie, amount) ? GC_ERR_SUCCESS : GC_ERR_INVALID_PARAMETER;
  });
}

KDSIM_EXPORT void KdSimClearLies(void) {
  RunControl([](State&) { hostile::ClearLies(); });
}
