// The interface port: the interface's texts and the device list of this interface handle.
#include <GenTL/GenTL.h>
#include "core/Lists.h"
#include "core/State.h"
#include "ports/Descriptions.h"
#include "ports/FieldBlock.h"
#include "ports/ModuleFields.h"
#include "ports/ModuleRegisters.h"

namespace kdsim {
namespace {

const DeviceModel* Selected(const Interface& iface, const Selector& selector) {
  const std::string& id = selector.Pick(iface.snapshot);
  for (const auto& d : iface.model->devices)
    if (d->id == id) return d.get();
  return nullptr;
}

}  // namespace

void InstallInterfaceRegisters(Interface& iface) {
  using namespace GenTL;
  Interface* i = &iface;
  const Selector selector([i] { return i->snapshot.size(); });
  auto selectedText = [i, selector](std::int32_t cmd) {
    return [i, selector, cmd] {
      const DeviceModel* d = Selected(*i, selector);
      return d != nullptr ? DeviceText(*d, cmd) : std::string();
    };
  };
  FieldBlock block;
  block.Text(TextSlot(0), KDSIM_MODULE_TEXT_SIZE, [i] { return i->model->id; })
      .Text(TextSlot(1), KDSIM_MODULE_TEXT_SIZE, [i] { return i->model->displayName; })
      .Text(TextSlot(2), KDSIM_MODULE_TEXT_SIZE, [i] { return i->model->tlType; })
      .Command(NumberSlot(0),
               [i] { return UpdateSnapshot(i->snapshot, DeviceIds(*i->model), nullptr); })
      .UInt32(
          NumberSlot(1), [selector] { return selector.Get(); },
          [selector](std::uint32_t v) { return selector.Set(v); })
      .UInt32(NumberSlot(2), [i] { return static_cast<std::uint32_t>(i->snapshot.size()); })
      .UInt32(NumberSlot(3),
              [i, selector] {
                const DeviceModel* d = Selected(*i, selector);
                return static_cast<std::uint32_t>(d != nullptr ? ReportedAccessStatus(*d)
                                                               : DEVICE_ACCESS_STATUS_UNKNOWN);
              })
      .Text(SelectedTextSlot(0), KDSIM_MODULE_TEXT_SIZE, selectedText(DEVICE_INFO_ID))
      .Text(SelectedTextSlot(1), KDSIM_MODULE_TEXT_SIZE, selectedText(DEVICE_INFO_VENDOR))
      .Text(SelectedTextSlot(2), KDSIM_MODULE_TEXT_SIZE, selectedText(DEVICE_INFO_MODEL))
      .Text(SelectedTextSlot(3), KDSIM_MODULE_TEXT_SIZE, selectedText(DEVICE_INFO_SERIAL_NUMBER));
  block.Install(iface.registers, KDSIM_MODULE_INFO_BASE, KDSIM_MODULE_INFO_SIZE);
  InstallDescription(iface.registers, Kind::Interface);
}

}  // namespace kdsim
