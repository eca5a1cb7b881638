// What the parent interface reports about a device: identity texts and access status. These
// work whether or not the device is open.
#include "KdGenericDeviceAccess/Device.h"

#include "frame/ProducerCalls.h"
#include "modules/DeviceVersionGate.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess {

using detail::LibraryShare;
using detail::RequireEntryPoint;
using detail::RunOperation;

namespace {

// Marks the texts that are requested only from producers passing the version check; kNone asks
// without a check.
enum class VersionGate { kNone, kMinor4 };

// Identifies the device by interface handle and ID instead of a device handle, so the interface
// has to be open but the device does not.
std::optional<std::string> QueryDeviceText(const detail::DeviceState& state,
                                           std::string_view context, std::int32_t command,
                                           VersionGate gate = VersionGate::kNone) {
  return RunOperation(context, [&]() -> std::optional<std::string> {
    // Decided before the library is used. A producer that fails the check is never asked, and the
    // caller gets an empty text, which is a present value and not an empty optional.
    if (gate == VersionGate::kMinor4 &&
        !detail::ProducerAnswersDeviceVersionTexts(*state.interface->system)) {
      return std::string();
    }
    const LibraryShare library = state.Library();
    const auto getInfo = RequireEntryPoint<GenTL::PIFGetDeviceInfo>(library, "IFGetDeviceInfo");
    return detail::QueryInfoString(getInfo, context, command, state.InterfaceHandle(),
                                   state.id.c_str());
  });
}

}  // namespace

std::optional<std::string> CDevice::GetVendor() {
  return QueryDeviceText(*state_, "CDevice GetVendor", GenTL::DEVICE_INFO_VENDOR);
}

std::optional<std::string> CDevice::GetModel() {
  return QueryDeviceText(*state_, "CDevice GetModel", GenTL::DEVICE_INFO_MODEL);
}

std::optional<std::string> CDevice::GetTLType() {
  return QueryDeviceText(*state_, "CDevice GetTLType", GenTL::DEVICE_INFO_TLTYPE);
}

std::optional<std::string> CDevice::GetDisplayName() {
  return QueryDeviceText(*state_, "CDevice GetDisplayName", GenTL::DEVICE_INFO_DISPLAYNAME);
}

// Gated like GetVersion: an empty result can mean that the producer was not asked, not just that
// no name was set.
std::optional<std::string> CDevice::GetUserDefinedName() {
  return QueryDeviceText(*state_, "CDevice GetUserDefinedName",
                         GenTL::DEVICE_INFO_USER_DEFINED_NAME, VersionGate::kMinor4);
}

std::optional<std::string> CDevice::GetSerialNumber() {
  return QueryDeviceText(*state_, "CDevice GetSerialNumber", GenTL::DEVICE_INFO_SERIAL_NUMBER);
}

std::optional<std::string> CDevice::GetVersion() {
  return QueryDeviceText(*state_, "CDevice GetVersion", GenTL::DEVICE_INFO_VERSION,
                         VersionGate::kMinor4);
}

// Makes the info call itself instead of using QueryInfoValue, with a fixed 32-bit result. The
// answer is a snapshot: another host may open or release the device right after it, so only Open
// settles whether access is granted.
std::int32_t CDevice::GetAccessStatus() {
  static constexpr std::string_view kContext = "CDevice GetAccessStatus";
  return RunOperation(kContext, [&] {
    const LibraryShare library = state_->Library();
    const auto getInfo = RequireEntryPoint<GenTL::PIFGetDeviceInfo>(library, "IFGetDeviceInfo");
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_INT32;
    // Starts as unknown, so a producer that reports success without writing a status yields a
    // defined value.
    std::int32_t status = GenTL::DEVICE_ACCESS_STATUS_UNKNOWN;
    // Goes in as the room available, 4 bytes for a std::int32_t, which keeps the producer from
    // writing past status.
    std::size_t size = sizeof(status);
    getInfo.Call(kContext, state_->InterfaceHandle(), state_->id.c_str(),
                 GenTL::DEVICE_INFO_ACCESS_STATUS, &type, &status, &size);
    return status;
  });
}

}  // namespace KdGenericDeviceAccess
