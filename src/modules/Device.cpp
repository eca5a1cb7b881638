/*
 * Opens and closes one device and keeps its feature maps and its list of data streams. Open works
 * in a fixed order: device handle, session, stream list, local feature map, remote port and remote
 * feature map, each later step using a handle obtained earlier. Close runs the other way,
 * releasing the streams before the device itself. Handles and sessions live in the shared
 * DeviceState, through which the streams reach their device.
 */
#include "KdGenericDeviceAccess/Device.h"

#include <chrono>
#include <thread>

#include "KdGenericDeviceAccess/DataStream.h"
#include "KdGenericDeviceAccess/FeatureMap.h"
#include "features/ChunkData.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"
#include "modules/ChildRelease.h"
#include "modules/ModuleOperations.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess {

using detail::LibraryShare;
using detail::RequireEntryPoint;
using detail::RunOperation;

namespace {

// The producer needs a moment after opening a device and after handing out its port before
// their descriptions can be read.
constexpr std::chrono::milliseconds kSettleTime{10};

}  // namespace

CDevice::CDevice(detail::LibraryKey, std::shared_ptr<detail::DeviceState> state)
    : state_(std::move(state)) {}

CDevice::~CDevice() = default;

std::string CDevice::GetID() const {
  return state_->id;
}

// error receives the raw GenTL code of IFOpenDevice and then of DevGetPort. If the operation fails
// before the first of them is called, error keeps the value the caller put in.
bool CDevice::Open(std::int32_t accessMode, StringMapping xmlTransformation,
                   StringMapping xmlTransformationRemoteDevice, std::int32_t& error) {
  static constexpr std::string_view kContext = "CDevice Open";
  return RunOperation(kContext, [&] {
    const LibraryShare library = state_->Library();

    const auto openDevice = RequireEntryPoint<GenTL::PIFOpenDevice>(library, "IFOpenDevice");
    GenTL::DEV_HANDLE device = nullptr;
    // Called through the bare function pointer rather than Call, so the code is stored in error
    // before a failure is raised.
    error = openDevice.function(state_->InterfaceHandle(), state_->id.c_str(), accessMode, &device);
    if (error != GenTL::GC_ERR_SUCCESS) detail::FailGenTLError(error, openDevice.name, kContext);
    // Stored before the remaining steps, so if one of them fails, IsOpen is already true and Close
    // can still close the device.
    state_->handle = device;
    const detail::SessionShare session =
        state_->session.Begin("Device", state_->interface->session.Current());

    // Needs the handle stored above. It has its own RunOperation, so its failure is reported there
    // and opening goes on.
    EnumerateDataStreams();

    std::this_thread::sleep_for(kSettleTime);
    detail::PublishFeatureMap(featureMap_, device, library, std::move(xmlTransformation), session);

    const auto getPort = RequireEntryPoint<GenTL::PDevGetPort>(library, "DevGetPort");
    GenTL::PORT_HANDLE port = nullptr;
    error = getPort.function(device, &port);
    // Stored whatever the result: the producer may have written the slot before failing.
    state_->remotePortHandle = port;
    if (error != GenTL::GC_ERR_SUCCESS) detail::FailGenTLError(error, getPort.name, kContext);

    std::this_thread::sleep_for(kSettleTime);
    // The remote session is begun beneath the device session from above, so that one must exist
    // first.
    detail::PublishFeatureMap(remoteFeatureMap_, port, library,
                              std::move(xmlTransformationRemoteDevice),
                              state_->remoteSession.Begin("Remote Device", session));
    return true;
  });
}

void CDevice::EnumerateDataStreams() {
  // GenTL errors and caught failures carry differently spelled context texts.
  static constexpr std::string_view kCallContext = "CDevice GetDatastreams";
  RunOperation("CDevice GetDataStreams", [&] {
    // Cleared first, so opening again replaces the list: two streams go to none and back to two,
    // not to four.
    dataStreams_.clear();
    const LibraryShare library = state_->Library();
    GenTL::DEV_HANDLE device = state_->Handle();

    const auto getCount =
        RequireEntryPoint<GenTL::PDevGetNumDataStreams>(library, "DevGetNumDataStreams");
    std::uint32_t count = 0;
    getCount.Call(kCallContext, device, &count);

    const auto getID = RequireEntryPoint<GenTL::PDevGetDataStreamID>(library, "DevGetDataStreamID");
    for (std::uint32_t index = 0; index < count; ++index) {
      // A stream ID reported with size 0 is taken as the empty ID.
      const std::string id = detail::QueryChildID(getID, kCallContext, index, device).value_or("");
      // Streams are listed here, not opened. Sharing state_ gives each one access to the device's
      // current handle.
      dataStreams_.push_back(std::make_shared<CDataStream>(
          detail::InternalAccess::Key(), std::make_shared<detail::DataStreamState>(id, state_)));
    }
  });
}

bool CDevice::Close() {
  static constexpr std::string_view kContext = "CDevice Close";
  // Covers the chunks of all the device's streams, before any of their buffers is revoked.
  detail::DetachChunksBelow(*state_);
  return RunOperation(kContext, [&] {
    // The producer frees the streams with their device: they are released first.
    detail::CloseStreamsForDevice(dataStreams_, kContext);
    detail::CloseChildModule<GenTL::PDevClose>(*state_, "DevClose", kContext, state_->handle);
    state_->session.End();
    state_->remoteSession.End();
    // The port belongs to the device and is invalid once DevClose has run.
    state_->remotePortHandle = nullptr;
    return true;
  });
}

bool CDevice::IsOpen() const noexcept {
  // The handle alone is not enough: it can remain set after a failed close, while the flag already
  // marks the device as gone with its interface.
  return state_->handle.load() != nullptr && !state_->closedWithInterface;
}

// Refers to the live list, which Open rebuilds; copy it before reopening the device if the entries
// are still needed.
const DataStreamList& CDevice::Datastreams() const noexcept {
  return dataStreams_;
}

std::shared_ptr<CFeatureMap> CDevice::FeatureMap() const {
  return std::atomic_load(&featureMap_);
}

std::shared_ptr<CFeatureMap> CDevice::RemoteFeatureMap() const {
  return std::atomic_load(&remoteFeatureMap_);
}

}  // namespace KdGenericDeviceAccess
