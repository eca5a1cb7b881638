// The interface's entry points: device discovery, device info, opening a device.
#include <algorithm>
#include <string>

#include <GenTL/GenTL.h>
#include "core/DeviceAccess.h"
#include "core/Entry.h"
#include "core/Export.h"
#include "core/Info.h"
#include "protocol/Discovery.h"

using namespace GenTL;
using namespace kdgige;

namespace {

// Upper limit for a timeout the host chooses, in milliseconds: a request for 60000 searches for
// 10000.
constexpr std::uint64_t kLongestDiscoveryMs = 10000;

// The IDs of the devices in list order; two devices with one ID get their address added.
std::vector<std::string> ListIds(const std::vector<FoundDevice>& devices) {
  std::vector<std::string> ids;
  for (const auto& d : devices) ids.push_back(DeviceId(d));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // With raw IDs A, A, B, the first pass turns both A entries into A@address, each with its own
    // address. On the second pass that entry is already unique and is skipped, and B stays as it
    // is.
    if (std::count(ids.begin(), ids.end(), ids[i]) > 1) {
      for (std::size_t j = 0; j < devices.size(); ++j) {
        // Compares the raw IDs, not `ids`, whose entries change during the loop.
        if (DeviceId(devices[j]) == DeviceId(devices[i])) {
          ids[j] = DeviceId(devices[j]) + "@" + protocol::Ipv4Text(devices[j].address);
        }
      }
    }
  }
  return ids;
}

// Builds the same list the host was shown, so twins are found only under their ID with the address
// added; the bare ID fails. The returned pointer goes into `i.devices` and holds only until that
// list is replaced, so callers keep Lock() while using it.
const FoundDevice* FindFound(const Interface& i, const char* id, std::string& listed) {
  const auto ids = ListIds(i.devices);
  for (std::size_t n = 0; n < ids.size(); ++n) {
    if (ids[n] == id) {
      listed = ids[n];
      return &i.devices[n];
    }
  }
  return nullptr;
}

// Most answers come from the identity stored at the last search, without asking the device. An
// empty result means the command is unknown.
std::optional<Info> DeviceInfo(Interface& i, const FoundDevice& d, const std::string& id,
                               std::int32_t command) {
  const auto& identity = d.identity;
  switch (command) {
    case DEVICE_INFO_ID:
      return Info::Text(id);
    case DEVICE_INFO_VENDOR:
      return Info::Text(identity.manufacturer);
    case DEVICE_INFO_MODEL:
      return Info::Text(identity.model);
    case DEVICE_INFO_TLTYPE:
      return Info::Text("GEV");
    case DEVICE_INFO_DISPLAYNAME:
      return Info::Text(identity.manufacturer + " " + identity.model + " (" +
                        protocol::Ipv4Text(d.address) + ")");
    case DEVICE_INFO_ACCESS_STATUS:
      // Worked out on each query from the interface and the listed ID, rather than stored with the
      // found device.
      return Info::I32(AccessStatus(i, d, id));
    case DEVICE_INFO_USER_DEFINED_NAME:
      return Info::Text(identity.userName);
    case DEVICE_INFO_SERIAL_NUMBER:
      return Info::Text(identity.serial);
    case DEVICE_INFO_VERSION:
      return Info::Text(identity.version);
    default:
      return std::nullopt;
  }
}

}  // namespace

// Replaces the device list that the other interface calls index and search. Indices and IDs from
// before an update may therefore no longer fit afterwards.
KDGEV_EXPORT GC_ERROR IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged,
                                         std::uint64_t iTimeout) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto i = Find<Interface, Kind::kInterface>(hIface);
    if (!i) return GC_ERR_INVALID_HANDLE;
    // The host interface and the targets are copied while the lock is held, because the search
    // runs without it and other calls may change the originals.
    const HostInterface host = i->host;
    const auto targets = i->system.unicastTargets;
    // Both 0 and GENTL_INFINITE select the configured time, so 0 does not mean an immediate
    // return; 500 is used as it is.
    const std::uint64_t ms = iTimeout == 0 || iTimeout == GENTL_INFINITE
                                 ? static_cast<std::uint64_t>(i->system.discoveryTimeoutMs)
                                 : std::min(iTimeout, kLongestDiscoveryMs);
    lock.unlock();  // other calls go on while this one waits for answers
    auto found = Discover(host, targets, std::chrono::milliseconds(ms));
    // Needed again before `open` and `devices` are touched. `open` is read only now, so devices
    // opened or closed during the search are taken into account.
    lock.lock();
    // An open device stays listed even when it is too busy to answer.
    for (const auto& open : i->open) {
      const FoundDevice& known = open.second->found;
      // Matched by address, so an open device that did answer is not listed twice.
      const bool listed = std::any_of(found.begin(), found.end(), [&](const FoundDevice& f) {
        return f.address == known.address;
      });
      if (!listed) found.push_back(known);
    }
    // Has to precede the move, which empties `found`. The lists are compared in order, so the same
    // devices in another order also count as a change.
    const bool changed = ListIds(found) != ListIds(i->devices);
    i->devices = std::move(found);
    if (pbChanged != nullptr) *pbChanged = changed ? 1 : 0;
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR IFGetNumDevices(IF_HANDLE hIface, std::uint32_t* piNumDevices) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto i = Find<Interface, Kind::kInterface>(hIface);
    if (!i) return GC_ERR_INVALID_HANDLE;
    if (piNumDevices == nullptr) return GC_ERR_INVALID_PARAMETER;
    *piNumDevices = static_cast<std::uint32_t>(i->devices.size());
    return GC_ERR_SUCCESS;
  });
}

// The index refers to the list from the last IFUpdateDeviceList; before the first one the list is
// whatever the interface started with.
KDGEV_EXPORT GC_ERROR IFGetDeviceID(IF_HANDLE hIface, std::uint32_t iIndex, char* sIDeviceID,
                                    std::size_t* piSize) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto i = Find<Interface, Kind::kInterface>(hIface);
    if (!i) return GC_ERR_INVALID_HANDLE;
    if (iIndex >= i->devices.size()) return GC_ERR_INVALID_INDEX;
    return AnswerText(ListIds(i->devices)[iIndex], sIDeviceID, piSize);
  });
}

KDGEV_EXPORT GC_ERROR IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID,
                                      std::int32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                      std::size_t* piSize) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto i = Find<Interface, Kind::kInterface>(hIface);
    if (!i) return GC_ERR_INVALID_HANDLE;
    if (sDeviceID == nullptr) return GC_ERR_INVALID_PARAMETER;
    std::string id;
    const FoundDevice* found = FindFound(*i, sDeviceID, id);
    if (found == nullptr) return GC_ERR_INVALID_ID;
    const auto info = DeviceInfo(*i, *found, id, iInfoCmd);
    if (!info) return GC_ERR_INVALID_PARAMETER;
    return Answer(info, piType, pBuffer, piSize);
  });
}

// Can open only a device that is in the current list, under the exact ID listed there. Lock() is
// held throughout, so the found entry stays valid while OpenDevice uses it.
KDGEV_EXPORT GC_ERROR IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, std::int32_t iOpenFlags,
                                   DEV_HANDLE* phDevice) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto i = Find<Interface, Kind::kInterface>(hIface);
    if (!i) return GC_ERR_INVALID_HANDLE;
    if (sDeviceID == nullptr || phDevice == nullptr) return GC_ERR_INVALID_PARAMETER;
    std::string id;
    const FoundDevice* found = FindFound(*i, sDeviceID, id);
    if (found == nullptr) return GC_ERR_INVALID_ID;
    std::shared_ptr<Device> device;
    // The listed ID is passed on, with its address suffix if it has one, so the device is known by
    // the name the host used.
    const GC_ERROR error = OpenDevice(*i, *found, id, iOpenFlags, device);
    if (error == GC_ERR_SUCCESS) *phDevice = device->Handle();
    return error;
  });
}

static_assert(std::is_same_v<decltype(&IFUpdateDeviceList), PIFUpdateDeviceList>);
static_assert(std::is_same_v<decltype(&IFGetNumDevices), PIFGetNumDevices>);
static_assert(std::is_same_v<decltype(&IFGetDeviceID), PIFGetDeviceID>);
static_assert(std::is_same_v<decltype(&IFGetDeviceInfo), PIFGetDeviceInfo>);
static_assert(std::is_same_v<decltype(&IFOpenDevice), PIFOpenDevice>);
