// The producer library's own information (GCGetInfo, no handle needed), for CSystem and for
// the modules that decide by the producer's version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess::detail {

// One text or 32-bit number, each in its own operation handler under `context`.
std::optional<std::string> QueryProducerText(const SystemState& system, std::string_view context,
                                             std::int32_t command);
std::uint32_t QueryProducerNumber(const SystemState& system, std::string_view context,
                                  std::int32_t command);

// The producer's version text, exactly as CSystem::GetVersion reads and reports it.
std::optional<std::string> QueryProducerVersion(const SystemState& system);

}  // namespace KdGenericDeviceAccess::detail
