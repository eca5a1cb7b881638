#include "RegisterMap.h"

#include <cstring>

#include "DeviceRegisters.h"

namespace kdgige::device {
namespace {

constexpr std::uint32_t kBootstrapSize = 0x10000;
constexpr std::uint32_t kActionBlockBase = 0x9800;  // inside the bootstrap block

}  // namespace

RegisterMap::RegisterMap() {
  static_assert(kActionBlockBase < kBootstrapSize);
  regions_.push_back({0, std::vector<std::uint8_t>(kBootstrapSize)});
  regions_.push_back({registers::kFeatureBase,
                      std::vector<std::uint8_t>(registers::kFeatureEnd - registers::kFeatureBase)});
  regions_.push_back({registers::kDescriptionBase, {}});
}

const RegisterMap::Region* RegisterMap::Find(std::uint32_t address, std::size_t count) const {
  for (const auto& region : regions_) {
    if (address >= region.base && address - region.base <= region.bytes.size() &&
        count <= region.bytes.size() - (address - region.base)) {
      return &region;
    }
  }
  return nullptr;
}

RegisterMap::Region* RegisterMap::Find(std::uint32_t address, std::size_t count) {
  return const_cast<Region*>(static_cast<const RegisterMap*>(this)->Find(address, count));
}

bool RegisterMap::Read(std::uint32_t address, std::size_t count, std::uint8_t* out) const {
  const Region* region = Find(address, count);
  if (!region) return false;
  if (count > 0) std::memcpy(out, region->bytes.data() + (address - region->base), count);
  return true;
}

std::uint32_t RegisterMap::Get(std::uint32_t address) const {
  std::uint8_t b[4] = {};
  if (!Read(address, 4, b)) return 0;
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         b[3];
}

void RegisterMap::Set(std::uint32_t address, std::uint32_t value) {
  const std::uint8_t b[4] = {
      static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
      static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  SetBytes(address, b, 4);
}

void RegisterMap::SetText(std::uint32_t address, const std::string& text, std::size_t width) {
  std::vector<std::uint8_t> field(width);
  std::memcpy(field.data(), text.data(), text.size() < width ? text.size() : width);
  SetBytes(address, field.data(), width);
}

void RegisterMap::SetBytes(std::uint32_t address, const std::uint8_t* data, std::size_t size) {
  Region* region = Find(address, size);
  if (region && size > 0) std::memcpy(region->bytes.data() + (address - region->base), data, size);
}

void RegisterMap::ResizeDescription(std::size_t size) {
  regions_.back().bytes.assign((size + 3) / 4 * 4, 0);
}

}  // namespace kdgige::device
