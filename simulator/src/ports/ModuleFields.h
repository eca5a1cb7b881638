// Pieces shared by the module feature registers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "KdSimRegisters.h"
#include "core/Modules.h"

namespace kdsim {

// Byte offsets inside the module info block.
constexpr std::uint32_t TextSlot(std::uint32_t index) {
  return index * KDSIM_MODULE_TEXT_SIZE;
}
constexpr std::uint32_t kNumberBase = 0x400;
constexpr std::uint32_t NumberSlot(std::uint32_t index) {
  return kNumberBase + index * 4;
}
constexpr std::uint32_t kSelectedTextBase = 0x440;
constexpr std::uint32_t SelectedTextSlot(std::uint32_t index) {
  return kSelectedTextBase + index * KDSIM_MODULE_TEXT_SIZE;
}

// The index of one entry in a list that the module handle keeps (interfaces of a TL, devices
// of an interface, streams of a device). It accepts 0..count-1, and 0 for an empty list.
class Selector {
 public:
  explicit Selector(std::function<std::size_t()> count) : count_(std::move(count)) {}

  std::uint32_t Get() const { return *index_; }
  GenTL::GC_ERROR Set(std::uint32_t value) const {
    if (value != 0 && value >= count_()) return GenTL::GC_ERR_INVALID_VALUE;
    *index_ = value;
    return GenTL::GC_ERR_SUCCESS;
  }
  // The selected entry of `list`, or "" when the index is beyond it.
  const std::string& Pick(const std::vector<std::string>& list) const {
    static const std::string none;
    return *index_ < list.size() ? list[*index_] : none;
  }

 private:
  std::function<std::size_t()> count_;
  std::shared_ptr<std::uint32_t> index_ = std::make_shared<std::uint32_t>(0);
};

// IFGetDeviceInfo 5: the configured status, or how the device is open through this producer.
inline std::int32_t ReportedAccessStatus(const DeviceModel& model) {
  const auto& open = model.openHandles;
  if (open.empty()) return model.accessStatus;
  return std::any_of(open.begin(), open.end(),
                     [](const Device* d) { return d->access != GenTL::DEVICE_ACCESS_READONLY; })
             ? GenTL::DEVICE_ACCESS_STATUS_OPEN_READWRITE
             : GenTL::DEVICE_ACCESS_STATUS_OPEN_READONLY;
}

// A text of the device's IFGetDeviceInfo commands ("" when it has none).
inline std::string DeviceText(const DeviceModel& model, std::int32_t cmd) {
  if (cmd == GenTL::DEVICE_INFO_ID) return model.id;
  const auto it = model.texts.find(cmd);
  return it != model.texts.end() ? it->second : std::string();
}

}  // namespace kdsim
