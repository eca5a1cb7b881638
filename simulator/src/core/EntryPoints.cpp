#include "core/EntryPoints.h"

namespace kdsim {
namespace {
constexpr const char* kNames[] = {
#define KDSIM_NAME_ENTRY(name) #name,
    KDSIM_ENTRY_POINTS(KDSIM_NAME_ENTRY)
#undef KDSIM_NAME_ENTRY
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kEntryPointCount);
}  // namespace

const char* EntryPointName(Ep ep) {
  return kNames[static_cast<std::size_t>(ep)];
}

std::optional<Ep> FindEntryPoint(std::string_view name) {
  for (std::size_t i = 0; i < kEntryPointCount; ++i)
    if (name == kNames[i]) return static_cast<Ep>(i);
  return std::nullopt;
}

}  // namespace kdsim
