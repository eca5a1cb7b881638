// Control calls for result injection and the call log.
#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "control/RunControl.h"
#include "core/Export.h"
#include "core/InfoValue.h"

using namespace GenTL;
using namespace kdsim;

// The name is resolved first, so a null or unknown entry point answers GC_ERR_INVALID_PARAMETER
// before anything is injected.
KDSIM_EXPORT int32_t KdSimInjectResult(const char* entryPoint, int32_t result, uint64_t skipCalls,
                                       uint64_t times) {
  return RunControl([&](State& s) -> std::int32_t {
    // The null test comes first so that FindEntryPoint is not handed a null name; null and unknown
    // names then share one error path.
    const auto ep = entryPoint != nullptr ? FindEntryPoint(entryPoint) : std::nullopt;
    if (!ep) return GC_ERR_INVALID_PARAMETER;
    s.calls.Inject(*ep, result, skipCalls, times);
    return GC_ERR_SUCCESS;
  });
}

// A null or unknown name yields 0, so a misspelt name looks the same as an entry point with no
// counted calls.
KDSIM_EXPORT uint64_t KdSimGetCallCount(const char* entryPoint) {
  return RunControl([&](State& s) -> std::uint64_t {
    const auto ep = entryPoint != nullptr ? FindEntryPoint(entryPoint) : std::nullopt;
    return ep ? s.calls.Count(*ep) : 0;
  });
}

KDSIM_EXPORT uint32_t KdSimGetLastCallArgs(const char* entryPoint, uint64_t* args,
                                           uint32_t maxArgs) {
  return RunControl([&](State& s) -> std::uint32_t {
    const auto ep = entryPoint != nullptr ? FindEntryPoint(entryPoint) : std::nullopt;
    // Returning here leaves args unwritten, so a caller must check for 0 before reading it.
    if (!ep || s.calls.Count(*ep) == 0) return 0;
    return s.calls.LastArgs(*ep, args, maxArgs);
  });
}

KDSIM_EXPORT int32_t KdSimGetLastCallText(const char* entryPoint, char* text, size_t* size) {
  return RunControl([&](State& s) -> std::int32_t {
    const auto ep = entryPoint != nullptr ? FindEntryPoint(entryPoint) : std::nullopt;
    if (!ep) return GC_ERR_INVALID_PARAMETER;
    const auto last = s.calls.LastText(*ep);
    // Unlike the count and argument queries, this call tells a bad name from a known entry point
    // that has no text.
    if (!last) return GC_ERR_NO_DATA;
    return Answer(InfoValue::String(*last), InfoOut{nullptr, text, size});
  });
}

// Takes no entry point name, so a single entry point's log cannot be cleared through it.
KDSIM_EXPORT void KdSimClearCallLog(void) {
  RunControl([](State& s) { s.calls.ClearCalls(); });
}
