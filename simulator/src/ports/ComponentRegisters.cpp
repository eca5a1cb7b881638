#include "ports/ComponentRegisters.h"

#include <array>
#include <cstring>

#include "KdSimRegisters.h"

namespace kdsim {
namespace {

using Block = std::array<std::uint8_t, KDSIM_REG_COMPONENT_BLOCK_SIZE>;
constexpr std::uint32_t kSelector = KDSIM_REG_COMPONENT_SELECTOR - KDSIM_REG_COMPONENT_BASE;
constexpr std::uint32_t kEnable = KDSIM_REG_COMPONENT_ENABLE - KDSIM_REG_COMPONENT_BASE;
constexpr std::uint32_t kMask = KDSIM_REG_COMPONENT_MASK - KDSIM_REG_COMPONENT_BASE;

void Put(Block& b, std::uint32_t offset, std::uint32_t value) {
  std::memcpy(b.data() + offset, &value, sizeof value);
}

std::uint32_t Get(const Block& b, std::uint32_t offset) {
  std::uint32_t value;
  std::memcpy(&value, b.data() + offset, sizeof value);
  return value;
}

Block Serialize(const Camera& cam) {
  Block b{};
  Put(b, kSelector, cam.componentSelector);
  Put(b, kEnable, (cam.componentsEnabled >> cam.componentSelector) & 1u);
  Put(b, kMask, cam.componentsEnabled);
  return b;
}

GenTL::GC_ERROR WriteBlock(DeviceModel& d, std::uint64_t offset, const std::uint8_t* in,
                           std::size_t size) {
  Camera& cam = d.camera;
  Block after = Serialize(cam);
  std::memcpy(after.data() + offset, in, size);
  if (offset < kMask + 4 && kMask < offset + size) return GenTL::GC_ERR_ACCESS_DENIED;
  const std::uint32_t selector = Get(after, kSelector);
  const std::uint32_t enable = Get(after, kEnable);
  if (selector >= KDSIM_COMPONENT_COUNT || enable > 1) return GenTL::GC_ERR_INVALID_VALUE;
  std::uint32_t mask = cam.componentsEnabled;
  // One address serves every component: only a write to it changes the (newly) selected one.
  if (offset < kEnable + 4 && kEnable < offset + size)
    mask = enable ? (mask | (1u << selector)) : (mask & ~(1u << selector));
  // A frame without any part would have no payload at all.
  if (mask == 0) return GenTL::GC_ERR_INVALID_VALUE;
  if (mask != cam.componentsEnabled && d.AnyStreamGrabbing()) return GenTL::GC_ERR_ACCESS_DENIED;
  cam.componentSelector = selector;
  cam.componentsEnabled = mask;
  return GenTL::GC_ERR_SUCCESS;
}

}  // namespace

void InstallComponentRegisters(RegisterMap& map, DeviceModel& device) {
  DeviceModel* d = &device;  // the remote port's device keeps the model alive
  map.AddBlock(
      KDSIM_REG_COMPONENT_BASE, KDSIM_REG_COMPONENT_BLOCK_SIZE,
      [d](std::uint64_t offset, std::uint8_t* out, std::size_t size) {
        const Block b = Serialize(d->camera);
        std::memcpy(out, b.data() + offset, size);
        return GenTL::GC_ERR_SUCCESS;
      },
      [d](std::uint64_t offset, const std::uint8_t* in, std::size_t size) {
        return WriteBlock(*d, offset, in, size);
      });
}

}  // namespace kdsim
