#include "modules/DeviceVersionGate.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "modules/ProducerInfo.h"

namespace KdGenericDeviceAccess::detail {

namespace {

constexpr std::uint32_t kFirstMinorWithDeviceTexts = 4;

}  // namespace

std::optional<std::uint32_t> ParseVersionMinor(std::string_view text) noexcept {
  constexpr std::uint32_t kComponentMax = std::numeric_limits<std::int32_t>::max();
  std::uint32_t components[4] = {};
  std::size_t count = 0;
  std::size_t position = 0;
  while (true) {
    if (count == 4) return std::nullopt;
    std::uint64_t value = 0;
    const std::size_t start = position;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
      value = value * 10 + static_cast<std::uint32_t>(text[position] - '0');
      if (value > kComponentMax) return std::nullopt;
      ++position;
    }
    if (position == start) return std::nullopt;
    components[count++] = static_cast<std::uint32_t>(value);
    if (position == text.size()) break;
    if (text[position] != '.') return std::nullopt;
    ++position;
  }
  if (count < 2) return std::nullopt;
  return components[1];
}

bool ProducerAnswersDeviceVersionTexts(const SystemState& system) {
  const std::optional<std::string> version = QueryProducerVersion(system);
  if (!version) throw std::runtime_error("the producer reports no version text");
  const std::optional<std::uint32_t> minor = ParseVersionMinor(*version);
  if (!minor) {
    throw std::invalid_argument("the producer version '" + *version + "' is not a version number");
  }
  return *minor >= kFirstMinorWithDeviceTexts;
}

}  // namespace KdGenericDeviceAccess::detail
