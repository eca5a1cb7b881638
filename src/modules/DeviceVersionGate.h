// Producers before version x.4 do not answer the device's user-defined name and version; the
// device asks only those that do.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess::detail {

// The minor component of a dotted version text of two to four non-negative decimal
// components ("1.4", "1.5.0.12"), or std::nullopt when the text is not such a version.
std::optional<std::uint32_t> ParseVersionMinor(std::string_view text) noexcept;

// True when the producer of this system reports a version whose minor component is at least 4.
// The version text is read as CSystem::GetVersion reads it (its failure writes that
// operation's line); an absent or unparsable text throws, for the caller's caught-failure
// report.
bool ProducerAnswersDeviceVersionTexts(const SystemState& system);

}  // namespace KdGenericDeviceAccess::detail
