// The interface entry points: device list, device info and IFOpenDevice with access modes.
#include <algorithm>

#include <GenTL/GenTL.h>
#include "core/Call.h"
#include "core/Export.h"
#include "core/InfoValue.h"
#include "core/Lists.h"

using namespace GenTL;
using namespace kdsim;

namespace {

// Searches the model's current devices, not the interface's snapshot, and returns null for an
// unknown ID. The shared pointer lets an opened device hold on to its model.
std::shared_ptr<DeviceModel> FindDeviceModel(const InterfaceModel& iface, const char* id) {
  for (const auto& d : iface.devices)
    if (d->id == id) return d;
  return nullptr;
}

// Accepts exactly one of the three modes; combined or other values are refused.
bool IsOpenFlag(std::int32_t flags) {
  return flags == DEVICE_ACCESS_READONLY || flags == DEVICE_ACCESS_CONTROL ||
         flags == DEVICE_ACCESS_EXCLUSIVE;
}

// Control and exclusive opens both count as writing.
bool Writes(const Device* d) {
  return d->access != DEVICE_ACCESS_READONLY;
}

// What a real device does with a new open beside the configured status and the opens it has.
GC_ERROR CheckAccess(const DeviceModel& model, std::int32_t flags) {
  // The configured status is judged first. No-access and busy refuse every mode; read-only lets a
  // read-only request go on to the checks against existing opens.
  switch (model.accessStatus) {
    case DEVICE_ACCESS_STATUS_NOACCESS:
      return GC_ERR_ACCESS_DENIED;
    case DEVICE_ACCESS_STATUS_BUSY:
      return GC_ERR_RESOURCE_IN_USE;
    case DEVICE_ACCESS_STATUS_READONLY:
      if (flags != DEVICE_ACCESS_READONLY) return GC_ERR_ACCESS_DENIED;
      break;
    default:
      break;
  }
  const auto& open = model.openHandles;
  // An exclusive open shuts out all further ones, read-only included.
  const bool exclusive = std::any_of(open.begin(), open.end(), [](const Device* d) {
    return d->access == DEVICE_ACCESS_EXCLUSIVE;
  });
  if (exclusive) return GC_ERR_RESOURCE_IN_USE;
  // In turn, exclusive access is granted only when nobody has the device open.
  if (flags == DEVICE_ACCESS_EXCLUSIVE && !open.empty()) return GC_ERR_RESOURCE_IN_USE;
  // One writer at most, beside any number of readers. With a read-only and a control open present,
  // another read-only open succeeds, while another control open gets GC_ERR_RESOURCE_IN_USE.
  if (flags == DEVICE_ACCESS_CONTROL && std::any_of(open.begin(), open.end(), Writes))
    return GC_ERR_RESOURCE_IN_USE;
  return GC_ERR_SUCCESS;
}

// The configured status shows only while the device is not open. After that the opens decide, and
// a single writer among them is enough for read-write.
std::int32_t ReportedAccessStatus(const DeviceModel& model) {
  const auto& open = model.openHandles;
  if (open.empty()) return model.accessStatus;
  return std::any_of(open.begin(), open.end(), Writes) ? DEVICE_ACCESS_STATUS_OPEN_READWRITE
                                                       : DEVICE_ACCESS_STATUS_OPEN_READONLY;
}

// The ID and the access status are worked out here; other commands are looked up among the model's
// texts, and none is returned when there is no entry.
std::optional<InfoValue> DeviceInfo(const DeviceModel& model, std::int32_t cmd) {
  if (cmd == DEVICE_INFO_ID) return InfoValue::String(model.id);
  if (cmd == DEVICE_INFO_ACCESS_STATUS) return InfoValue::Int32(ReportedAccessStatus(model));
  const auto it = model.texts.find(cmd);
  if (it == model.texts.end()) return std::nullopt;
  return InfoValue::String(it->second);
}

}  // namespace

KDSIM_EXPORT GC_ERROR IFClose(IF_HANDLE hIface) {
  return RunInitialized(Ep::IFClose, {}, [&](State& s, Lock&) -> GC_ERROR {
    Interface* iface = FindModule<Interface>(s, hIface);
    if (iface == nullptr) return GC_ERR_INVALID_HANDLE;
    // The parent owns the interface, so erasing the entry destroys it along with the devices it
    // owns.
    auto& list = iface->parent->interfaces;
    list.erase(
        std::find_if(list.begin(), list.end(), [&](const auto& i) { return i.get() == iface; }));
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged,
                                         std::uint64_t iTimeout) {
  return RunInitialized(Ep::IFUpdateDeviceList, {{iTimeout}}, [&](State& s, Lock&) -> GC_ERROR {
    Interface* iface = FindModule<Interface>(s, hIface);
    if (iface == nullptr) return GC_ERR_INVALID_HANDLE;
    // The only place here that refreshes the snapshot. IFGetNumDevices and IFGetDeviceID answer
    // from it, so a change in the model stays invisible to them until this call. The timeout is
    // recorded as an argument and does not cause a wait here.
    return UpdateSnapshot(iface->snapshot, DeviceIds(*iface->model), UnlessUnwritten(s, pbChanged));
  });
}

KDSIM_EXPORT GC_ERROR IFGetNumDevices(IF_HANDLE hIface, std::uint32_t* piNumDevices) {
  return RunInitialized(Ep::IFGetNumDevices, {}, [&](State& s, Lock&) -> GC_ERROR {
    Interface* iface = FindModule<Interface>(s, hIface);
    if (iface == nullptr) return GC_ERR_INVALID_HANDLE;
    // Count and index lookups use the same snapshot, so a loop from 0 to count - 1 stays
    // consistent as long as no update comes between.
    return AnswerCount(iface->snapshot.size(), piNumDevices);
  });
}

KDSIM_EXPORT GC_ERROR IFGetDeviceID(IF_HANDLE hIface, std::uint32_t iIndex, char* sIDeviceID,
                                    std::size_t* piSize) {
  return RunInitialized(Ep::IFGetDeviceID, {{iIndex}}, [&](State& s, Lock&) -> GC_ERROR {
    Interface* iface = FindModule<Interface>(s, hIface);
    if (iface == nullptr) return GC_ERR_INVALID_HANDLE;
    return AnswerId(iface->snapshot, iIndex, sIDeviceID, piSize);
  });
}

KDSIM_EXPORT GC_ERROR IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID,
                                      std::int32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                      std::size_t* piSize) {
  const CallArgs args{{std::uint64_t(iInfoCmd)}, true, sDeviceID};
  return RunInitialized(Ep::IFGetDeviceInfo, args, [&](State& s, Lock&) -> GC_ERROR {
    Interface* iface = FindModule<Interface>(s, hIface);
    if (iface == nullptr) return GC_ERR_INVALID_HANDLE;
    if (sDeviceID == nullptr) return GC_ERR_INVALID_PARAMETER;
    // Looked up in the model, so a device can be queried by ID even if the snapshot does not list
    // it yet.
    const auto model = FindDeviceModel(*iface->model, sDeviceID);
    if (!model) return GC_ERR_INVALID_ID;
    // Separates the two failures: a command outside the range is a bad parameter, while one inside
    // it that has no value for this device is reported as not available.
    if (iInfoCmd < DEVICE_INFO_ID || iInfoCmd > DEVICE_INFO_VERSION)
      return GC_ERR_INVALID_PARAMETER;
    const auto value = DeviceInfo(*model, iInfoCmd);
    if (!value) return GC_ERR_NOT_AVAILABLE;
    return Answer(*value, {piType, pBuffer, piSize});
  });
}

KDSIM_EXPORT GC_ERROR IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, std::int32_t iOpenFlags,
                                   DEV_HANDLE* phDevice) {
  const CallArgs args{{std::uint64_t(iOpenFlags)}, true, sDeviceID};
  return RunInitialized(Ep::IFOpenDevice, args, [&](State& s, Lock&) -> GC_ERROR {
    Interface* iface = FindModule<Interface>(s, hIface);
    if (iface == nullptr) return GC_ERR_INVALID_HANDLE;
    // The null tests come before the lookup, which compares the ID with strings.
    if (sDeviceID == nullptr || phDevice == nullptr || !IsOpenFlag(iOpenFlags))
      return GC_ERR_INVALID_PARAMETER;
    auto model = FindDeviceModel(*iface->model, sDeviceID);
    if (!model) return GC_ERR_INVALID_ID;
    // Access is settled before the device is created, so a refused open leaves the interface's
    // device list unchanged.
    if (const GC_ERROR rc = CheckAccess(*model, iOpenFlags); rc != GC_ERR_SUCCESS) return rc;
    // The interface owns the device, and the device receives the shared model. The local pointer
    // is moved from and must not be used below.
    iface->devices.push_back(std::make_unique<Device>(iface, std::move(model), iOpenFlags));
    *phDevice = iface->devices.back()->handle;
    return GC_ERR_SUCCESS;
  });
}

// Keeps the exported signatures equal to the GenTL pointer types; a mismatch stops the build.
static_assert(std::is_same_v<decltype(&IFClose), PIFClose>);
static_assert(std::is_same_v<decltype(&IFUpdateDeviceList), PIFUpdateDeviceList>);
static_assert(std::is_same_v<decltype(&IFGetNumDevices), PIFGetNumDevices>);
static_assert(std::is_same_v<decltype(&IFGetDeviceID), PIFGetDeviceID>);
static_assert(std::is_same_v<decltype(&IFGetDeviceInfo), PIFGetDeviceInfo>);
static_assert(std::is_same_v<decltype(&IFOpenDevice), PIFOpenDevice>);
