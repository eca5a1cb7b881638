// The device port: the device's texts, its access status and its data stream IDs.
#include <GenTL/GenTL.h>
#include "ports/Descriptions.h"
#include "ports/FieldBlock.h"
#include "ports/ModuleFields.h"
#include "ports/ModuleRegisters.h"

namespace kdsim {

void InstallDeviceRegisters(Device& device) {
  using namespace GenTL;
  const DeviceModel* m = device.model.get();  // the device keeps its model
  const Selector selector([m] { return m->streamIds.size(); });
  FieldBlock block;
  const std::int32_t texts[] = {DEVICE_INFO_ID,          DEVICE_INFO_VENDOR,
                                DEVICE_INFO_MODEL,       DEVICE_INFO_SERIAL_NUMBER,
                                DEVICE_INFO_VERSION,     DEVICE_INFO_USER_DEFINED_NAME,
                                DEVICE_INFO_DISPLAYNAME, DEVICE_INFO_TLTYPE};
  std::uint32_t slot = 0;
  for (const std::int32_t cmd : texts)
    block.Text(TextSlot(slot++), KDSIM_MODULE_TEXT_SIZE, [m, cmd] { return DeviceText(*m, cmd); });
  block.UInt32(NumberSlot(0), [m] { return static_cast<std::uint32_t>(ReportedAccessStatus(*m)); })
      .UInt32(
          NumberSlot(1), [selector] { return selector.Get(); },
          [selector](std::uint32_t v) { return selector.Set(v); })
      .UInt32(NumberSlot(2), [m] { return static_cast<std::uint32_t>(m->streamIds.size()); })
      .Text(SelectedTextSlot(0), KDSIM_MODULE_TEXT_SIZE,
            [m, selector] { return selector.Pick(m->streamIds); });
  block.Install(device.registers, KDSIM_MODULE_INFO_BASE, KDSIM_MODULE_INFO_SIZE);
  InstallDescription(device.registers, Kind::Device);
}

}  // namespace kdsim
