// The device's entry points: its remote port, its data stream, closing it.
#include <cstring>
#include <string>

#include <GenTL/GenTL.h>
#include "core/DeviceAccess.h"
#include "core/Entry.h"
#include "core/Export.h"
#include "core/Info.h"
#include "core/StreamControl.h"

using namespace GenTL;
using namespace kdgige;

// Handle lookups and reads of the module tree run under Lock(), inside Initialized(), and the
// order of the checks is fixed: a bad handle is reported before a null output pointer. The handle
// given out belongs to the device's remote port, so GCReadPort and GCWritePort on it reach the
// camera's registers and not a table of the producer.
KDGEV_EXPORT GC_ERROR DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto d = Find<Device, Kind::kDevice>(hDevice);
    if (!d) return GC_ERR_INVALID_HANDLE;
    if (phRemoteDevice == nullptr) return GC_ERR_INVALID_PARAMETER;
    *phRemoteDevice = d->remote->Handle();
    return GC_ERR_SUCCESS;
  });
}

// At most one stream is offered however many channels the device reports: 4 channels give 1, and 0
// channels give 0.
KDGEV_EXPORT GC_ERROR DevGetNumDataStreams(DEV_HANDLE hDevice, std::uint32_t* piNumDataStreams) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto d = Find<Device, Kind::kDevice>(hDevice);
    if (!d) return GC_ERR_INVALID_HANDLE;
    if (piNumDataStreams == nullptr) return GC_ERR_INVALID_PARAMETER;
    *piNumDataStreams = d->streamChannels > 0 ? 1 : 0;
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR DevGetDataStreamID(DEV_HANDLE hDevice, std::uint32_t iIndex,
                                         char* sDataStreamID, std::size_t* piSize) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto d = Find<Device, Kind::kDevice>(hDevice);
    if (!d) return GC_ERR_INVALID_HANDLE;
    // Matches DevGetNumDataStreams: index 0 is valid only when that call would answer 1.
    if (iIndex > 0 || d->streamChannels == 0) return GC_ERR_INVALID_INDEX;
    return AnswerText(kStreamId, sDataStreamID, piSize);
  });
}

KDGEV_EXPORT GC_ERROR DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID,
                                        DS_HANDLE* phDataStream) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto d = Find<Device, Kind::kDevice>(hDevice);
    if (!d) return GC_ERR_INVALID_HANDLE;
    if (sDataStreamID == nullptr || phDataStream == nullptr) return GC_ERR_INVALID_PARAMETER;
    // kStreamId is the one ID DevGetDataStreamID gives out, so the comparison is exact and any
    // other text is refused before OpenStream runs.
    if (std::strcmp(sDataStreamID, kStreamId) != 0) return GC_ERR_INVALID_ID;
    std::shared_ptr<Stream> stream;
    const GC_ERROR error = OpenStream(*d, stream);
    // The host's handle is written only on success; after a failure its variable keeps the old
    // value.
    if (error == GC_ERR_SUCCESS) *phDataStream = stream->Handle();
    return error;
  });
}

KDGEV_EXPORT GC_ERROR DevClose(DEV_HANDLE hDevice) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto d = Find<Device, Kind::kDevice>(hDevice);
    if (!d) return GC_ERR_INVALID_HANDLE;
    CloseDevice(*d);
    return GC_ERR_SUCCESS;
  });
}

// Each assertion compares a definition with the function type the GenTL header declares for it, so
// a changed parameter stops the build.
static_assert(std::is_same_v<decltype(&DevGetPort), PDevGetPort>);
static_assert(std::is_same_v<decltype(&DevGetNumDataStreams), PDevGetNumDataStreams>);
static_assert(std::is_same_v<decltype(&DevGetDataStreamID), PDevGetDataStreamID>);
static_assert(std::is_same_v<decltype(&DevOpenDataStream), PDevOpenDataStream>);
static_assert(std::is_same_v<decltype(&DevClose), PDevClose>);
