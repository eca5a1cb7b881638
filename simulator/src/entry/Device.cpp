// The device entry points: remote port, data stream list and opening streams.
#include <algorithm>

#include <GenTL/GenTL.h>
#include "core/Call.h"
#include "core/Export.h"
#include "core/Lists.h"

using namespace GenTL;
using namespace kdsim;

// Hands out the handle of the port the device already has; nothing is opened, so there is nothing
// for the caller to close.
KDSIM_EXPORT GC_ERROR DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice) {
  return RunInitialized(Ep::DevGetPort, {}, [&](State& s, Lock&) -> GC_ERROR {
    Device* dev = FindModule<Device>(s, hDevice);
    if (dev == nullptr) return GC_ERR_INVALID_HANDLE;
    if (phRemoteDevice == nullptr) return GC_ERR_INVALID_PARAMETER;
    *phRemoteDevice = dev->port->handle;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR DevGetNumDataStreams(DEV_HANDLE hDevice, std::uint32_t* piNumDataStreams) {
  return RunInitialized(Ep::DevGetNumDataStreams, {}, [&](State& s, Lock&) -> GC_ERROR {
    Device* dev = FindModule<Device>(s, hDevice);
    if (dev == nullptr) return GC_ERR_INVALID_HANDLE;
    // Counts the streams the device model offers, whether open or not. DevGetDataStreamID indexes
    // the same list.
    return AnswerCount(dev->model->streamIds.size(), piNumDataStreams);
  });
}

KDSIM_EXPORT GC_ERROR DevGetDataStreamID(DEV_HANDLE hDevice, std::uint32_t iIndex,
                                         char* sDataStreamID, std::size_t* piSize) {
  return RunInitialized(Ep::DevGetDataStreamID, {{iIndex}}, [&](State& s, Lock&) -> GC_ERROR {
    Device* dev = FindModule<Device>(s, hDevice);
    if (dev == nullptr) return GC_ERR_INVALID_HANDLE;
    return AnswerId(dev->model->streamIds, iIndex, sDataStreamID, piSize);
  });
}

KDSIM_EXPORT GC_ERROR DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID,
                                        DS_HANDLE* phDataStream) {
  const CallArgs args{{}, true, sDataStreamID};
  return RunInitialized(Ep::DevOpenDataStream, args, [&](State& s, Lock&) -> GC_ERROR {
    Device* dev = FindModule<Device>(s, hDevice);
    if (dev == nullptr) return GC_ERR_INVALID_HANDLE;
    // The null check must precede the search below, which compares the ID with strings and would
    // read through a null pointer.
    if (sDataStreamID == nullptr || phDataStream == nullptr) return GC_ERR_INVALID_PARAMETER;
    const auto& ids = dev->model->streamIds;
    if (std::find(ids.begin(), ids.end(), sDataStreamID) == ids.end()) return GC_ERR_INVALID_ID;
    // The open streams are looked up on the model, which all opens of the same device share, and
    // not in dev->streams. A stream opened through one device handle is therefore refused through
    // another.
    const auto& open = dev->model->openStreams;
    if (std::any_of(open.begin(), open.end(),
                    [&](const Stream* st) { return st->id == sDataStreamID; }))
      return GC_ERR_RESOURCE_IN_USE;
    // The device owns the stream, which lives until DSClose or until the device itself is
    // destroyed.
    dev->streams.push_back(std::make_unique<Stream>(dev, sDataStreamID));
    *phDataStream = dev->streams.back()->handle;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR DevClose(DEV_HANDLE hDevice) {
  return RunInitialized(Ep::DevClose, {}, [&](State& s, Lock&) -> GC_ERROR {
    Device* dev = FindModule<Device>(s, hDevice);
    if (dev == nullptr) return GC_ERR_INVALID_HANDLE;
    // The parent interface owns the device. Erasing the entry destroys it and the streams it still
    // owns, so dev must not be used afterwards.
    auto& list = dev->parent->devices;
    list.erase(
        std::find_if(list.begin(), list.end(), [&](const auto& d) { return d.get() == dev; }));
    return GC_ERR_SUCCESS;
  });
}

// A signature that differs from the GenTL header's pointer type fails to compile.
static_assert(std::is_same_v<decltype(&DevGetPort), PDevGetPort>);
static_assert(std::is_same_v<decltype(&DevGetNumDataStreams), PDevGetNumDataStreams>);
static_assert(std::is_same_v<decltype(&DevGetDataStreamID), PDevGetDataStreamID>);
static_assert(std::is_same_v<decltype(&DevOpenDataStream), PDevOpenDataStream>);
static_assert(std::is_same_v<decltype(&DevClose), PDevClose>);
