// Interfaces and devices: device list, device info, open modes, remote port and streams.
#include <vector>

#include "ProducerApi.h"

using namespace GenTL;
using kdga_test::QueryText;

namespace {

// Each test starts with the system and the interface SimIF0 open but no device. The `api` calls
// are the ones a host would make, while `sim` changes the simulated hardware behind them: devices,
// info texts, access status and streams. The device list is not updated in `SetUp()`, and the
// tests still query and open devices by ID, so neither depends on an earlier update.
class DeviceTest : public kdga_test::ProducerTest {
 protected:
  void SetUp() override {
    tl = OpenTL();
    ASSERT_EQ(api.TLOpenInterface(tl, "SimIF0", &iface), GC_ERR_SUCCESS);
  }

  // A failed query comes back as a text such as "<error -1014>", so one string comparison covers
  // both answers and errors.
  std::string DeviceText(const char* id, std::int32_t cmd) {
    return QueryText(
        [&](auto* t, void* b, auto* s) { return api.IFGetDeviceInfo(iface, id, cmd, t, b, s); });
  }
  std::int32_t AccessStatus(const char* id) {
    // Starts at a value that no test expects, so a call that leaves it untouched is noticed.
    std::int32_t status = -1;
    std::size_t size = sizeof status;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(api.IFGetDeviceInfo(iface, id, DEVICE_INFO_ACCESS_STATUS, &type, &status, &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_INT32);
    EXPECT_EQ(size, 4u);
    return status;
  }
  // Returns the bare result, because many tests expect the open to be refused.
  GC_ERROR Open(const char* id, std::int32_t flags, DEV_HANDLE* dev) {
    return api.IFOpenDevice(iface, id, flags, dev);
  }

  TL_HANDLE tl = nullptr;
  IF_HANDLE iface = nullptr;
};

TEST_F(DeviceTest, DeviceListReportsChangesSinceTheLastUpdate) {
  auto update = [&] {
    // Neither 0 nor 1, so the comparisons below fail if the producer does not write the flag.
    bool8_t changed = 7;
    EXPECT_EQ(api.IFUpdateDeviceList(iface, &changed, 500), GC_ERR_SUCCESS);
    return changed;
  };
  auto ids = [&] {
    std::uint32_t n = 99;
    EXPECT_EQ(api.IFGetNumDevices(iface, &n), GC_ERR_SUCCESS);
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < n; ++i)
      out.push_back(QueryText([&](auto*, void* b, auto* s) {
        return api.IFGetDeviceID(iface, i, static_cast<char*>(b), s);
      }));
    return out;
  };
  // The list is a snapshot: it stays empty until the first update, even though the devices exist.
  EXPECT_TRUE(ids().empty());
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(ids(), (std::vector<std::string>{"SimDev0", "SimDev1"}));
  EXPECT_EQ(update(), 0);
  ASSERT_EQ(sim.AddDevice("SimIF0", "SimDev2"), 0);
  EXPECT_EQ(update(), 1);
  ASSERT_EQ(sim.RemoveDevice("SimIF0/SimDev0"), 0);
  // Added and removed devices both count as a change, while the repeated update above reports
  // none.
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(ids(), (std::vector<std::string>{"SimDev1", "SimDev2"}));
  std::size_t size = 0;
  // Two devices are left, so index 2 is the first one out of range; after the removal the others
  // have moved down to 0 and 1.
  EXPECT_EQ(api.IFGetDeviceID(iface, 2, nullptr, &size), GC_ERR_INVALID_INDEX);
}

TEST_F(DeviceTest, DeviceInfoAnswersIdentityTexts) {
  const std::vector<std::pair<std::int32_t, std::string>> texts = {
      {DEVICE_INFO_ID, "SimDev1"},
      {DEVICE_INFO_VENDOR, "KdSim"},
      {DEVICE_INFO_MODEL, "SimCam"},
      {DEVICE_INFO_TLTYPE, "Custom"},
      {DEVICE_INFO_DISPLAYNAME, "SimDev1 (KdSim)"},
      {DEVICE_INFO_USER_DEFINED_NAME, ""},
      {DEVICE_INFO_SERIAL_NUMBER, "SN-SimDev1"},
      {DEVICE_INFO_VERSION, "1.0"},
  };
  for (const auto& [cmd, text] : texts) EXPECT_EQ(DeviceText("SimDev1", cmd), text) << cmd;
  EXPECT_EQ(AccessStatus("SimDev1"), DEVICE_ACCESS_STATUS_READWRITE);

  ASSERT_EQ(sim.SetDeviceInfoText("SimDev1", DEVICE_INFO_SERIAL_NUMBER, "4711"), 0);
  // A null text makes the entry unavailable: the query below answers with an error instead of the
  // default "1.0".
  ASSERT_EQ(sim.SetDeviceInfoText("SimDev1", DEVICE_INFO_VERSION, nullptr), 0);
  ASSERT_EQ(sim.SetDeviceAccessStatus("SimDev1", DEVICE_ACCESS_STATUS_BUSY), 0);
  EXPECT_EQ(DeviceText("SimDev1", DEVICE_INFO_SERIAL_NUMBER), "4711");
  EXPECT_EQ(DeviceText("SimDev1", DEVICE_INFO_VERSION), "<error -1014>");
  EXPECT_EQ(AccessStatus("SimDev1"), DEVICE_ACCESS_STATUS_BUSY);
  // The access status is a number and has its own setter, so it is refused as a text.
  EXPECT_EQ(sim.SetDeviceInfoText("SimDev1", DEVICE_INFO_ACCESS_STATUS, "x"),
            GC_ERR_INVALID_PARAMETER);

  // An unknown device and an unknown command must give different errors, so that a host can tell
  // them apart.
  EXPECT_EQ(DeviceText("NoDev", DEVICE_INFO_VENDOR), "<error -1007>");
  EXPECT_EQ(DeviceText("SimDev1", 9), "<error -1009>");
  std::size_t size = 0;
  EXPECT_EQ(api.IFGetDeviceInfo(iface, nullptr, 1, nullptr, nullptr, &size),
            GC_ERR_INVALID_PARAMETER);
}

// Each case opens SimDev0 twice, in the modes `first` and `second`. Exclusive tolerates no other
// open in either order, and there can be only one controller, but a read-only monitor may stand
// beside it whichever came first.
TEST_F(DeviceTest, OpenHonoursAccessModes) {
  struct Case {
    const char* name;
    std::int32_t first;
    std::int32_t second;
    GC_ERROR expected;
  };
  const Case cases[] = {
      {"exclusive blocks control", DEVICE_ACCESS_EXCLUSIVE, DEVICE_ACCESS_CONTROL,
       GC_ERR_RESOURCE_IN_USE},
      {"exclusive blocks read-only", DEVICE_ACCESS_EXCLUSIVE, DEVICE_ACCESS_READONLY,
       GC_ERR_RESOURCE_IN_USE},
      {"control blocks exclusive", DEVICE_ACCESS_CONTROL, DEVICE_ACCESS_EXCLUSIVE,
       GC_ERR_RESOURCE_IN_USE},
      {"one controller", DEVICE_ACCESS_CONTROL, DEVICE_ACCESS_CONTROL, GC_ERR_RESOURCE_IN_USE},
      {"monitor beside controller", DEVICE_ACCESS_CONTROL, DEVICE_ACCESS_READONLY, GC_ERR_SUCCESS},
      {"controller beside monitor", DEVICE_ACCESS_READONLY, DEVICE_ACCESS_CONTROL, GC_ERR_SUCCESS},
      {"read-only blocks exclusive", DEVICE_ACCESS_READONLY, DEVICE_ACCESS_EXCLUSIVE,
       GC_ERR_RESOURCE_IN_USE},
  };
  for (const Case& c : cases) {
    DEV_HANDLE first = nullptr;
    DEV_HANDLE second = nullptr;
    ASSERT_EQ(Open("SimDev0", c.first, &first), GC_ERR_SUCCESS) << c.name;
    EXPECT_EQ(Open("SimDev0", c.second, &second), c.expected) << c.name;
    DEV_HANDLE other = nullptr;
    // The same mode must work on the other device, which shows that opens are counted per device.
    EXPECT_EQ(Open("SimDev1", c.second, &other), GC_ERR_SUCCESS) << c.name << ": other device";
    for (DEV_HANDLE h : {first, second, other}) {
      // A refused open leaves its handle null, so there is nothing to close.
      if (h == nullptr) continue;
      EXPECT_EQ(api.DevClose(h), GC_ERR_SUCCESS) << c.name;
    }
    DEV_HANDLE again = nullptr;
    // The mode that may have been refused must succeed now, which shows that closing released the
    // device completely.
    ASSERT_EQ(Open("SimDev0", c.second, &again), GC_ERR_SUCCESS) << c.name << " after close";
    ASSERT_EQ(api.DevClose(again), GC_ERR_SUCCESS);
  }
}

TEST_F(DeviceTest, OpenRejectsBadArgumentsAndConfiguredStatus) {
  DEV_HANDLE dev = nullptr;
  // Two named values that are no open mode, and one number on either side of the valid range.
  for (std::int32_t flags :
       {std::int32_t{DEVICE_ACCESS_UNKNOWN}, std::int32_t{DEVICE_ACCESS_NONE}, 5, -1})
    EXPECT_EQ(Open("SimDev0", flags, &dev), GC_ERR_INVALID_PARAMETER) << flags;
  EXPECT_EQ(Open("NoDev", DEVICE_ACCESS_CONTROL, &dev), GC_ERR_INVALID_ID);
  EXPECT_EQ(Open(nullptr, DEVICE_ACCESS_CONTROL, &dev), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(Open("SimDev0", DEVICE_ACCESS_CONTROL, nullptr), GC_ERR_INVALID_PARAMETER);

  // The configured status limits opens even when nobody holds the device. READONLY, for example,
  // refuses control but still admits a monitor.
  const std::vector<std::tuple<std::int32_t, std::int32_t, GC_ERROR>> cases = {
      {DEVICE_ACCESS_STATUS_NOACCESS, DEVICE_ACCESS_READONLY, GC_ERR_ACCESS_DENIED},
      {DEVICE_ACCESS_STATUS_BUSY, DEVICE_ACCESS_CONTROL, GC_ERR_RESOURCE_IN_USE},
      {DEVICE_ACCESS_STATUS_READONLY, DEVICE_ACCESS_CONTROL, GC_ERR_ACCESS_DENIED},
      {DEVICE_ACCESS_STATUS_READONLY, DEVICE_ACCESS_READONLY, GC_ERR_SUCCESS},
  };
  for (const auto& [status, flags, expected] : cases) {
    ASSERT_EQ(sim.SetDeviceAccessStatus("SimDev1", status), 0);
    // Cleared each round, so that only a handle from this round is closed below. An open left over
    // would block the next case.
    dev = nullptr;
    EXPECT_EQ(Open("SimDev1", flags, &dev), expected) << status << "/" << flags;
    if (dev != nullptr) api.DevClose(dev);
  }
}

TEST_F(DeviceTest, AccessStatusFollowsOpens) {
  DEV_HANDLE monitor = nullptr;
  DEV_HANDLE control = nullptr;
  ASSERT_EQ(Open("SimDev0", DEVICE_ACCESS_READONLY, &monitor), GC_ERR_SUCCESS);
  EXPECT_EQ(AccessStatus("SimDev0"), DEVICE_ACCESS_STATUS_OPEN_READONLY);
  ASSERT_EQ(Open("SimDev0", DEVICE_ACCESS_CONTROL, &control), GC_ERR_SUCCESS);
  // The strongest open decides: the controller raises the status although the monitor is still
  // there.
  EXPECT_EQ(AccessStatus("SimDev0"), DEVICE_ACCESS_STATUS_OPEN_READWRITE);
  EXPECT_EQ(AccessStatus("SimDev1"), DEVICE_ACCESS_STATUS_READWRITE);
  ASSERT_EQ(api.DevClose(control), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DevClose(monitor), GC_ERR_SUCCESS);
  EXPECT_EQ(AccessStatus("SimDev0"), DEVICE_ACCESS_STATUS_READWRITE);
  // A closed handle stays invalid; closing it twice is an error and not a silent success.
  EXPECT_EQ(api.DevClose(monitor), GC_ERR_INVALID_HANDLE);
}

TEST_F(DeviceTest, ReadOnlyDeviceRefusesRemoteWrites) {
  DEV_HANDLE dev = nullptr;
  PORT_HANDLE port = nullptr;
  ASSERT_EQ(Open("SimDev0", DEVICE_ACCESS_READONLY, &dev), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DevGetPort(dev, &port), GC_ERR_SUCCESS);
  std::uint32_t width = 0;
  std::size_t size = 4;
  EXPECT_EQ(api.GCReadPort(port, KDSIM_REG_WIDTH, &width, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(width, 640u);
  width = 320;
  EXPECT_EQ(api.GCWritePort(port, KDSIM_REG_WIDTH, &width, &size), GC_ERR_ACCESS_DENIED);
  size = 4;
  // The read-only mode protects the camera's registers behind `port`. The device handle is itself
  // a port, and writing there is still allowed.
  EXPECT_EQ(api.GCWritePort(dev, 0, &width, &size), GC_ERR_SUCCESS) << "device module port";
}

TEST_F(DeviceTest, StreamsAreListedAndOpenedOnce) {
  // These names replace the default stream, which is why opening "SimStream0" fails further down.
  const char* ids[] = {"Main", "Chunk"};
  ASSERT_EQ(sim.SetDeviceStreams("SimDev0", ids, 2), 0);
  DEV_HANDLE dev = nullptr;
  ASSERT_EQ(Open("SimDev0", DEVICE_ACCESS_CONTROL, &dev), GC_ERR_SUCCESS);
  PORT_HANDLE port1 = nullptr;
  PORT_HANDLE port2 = nullptr;
  ASSERT_EQ(api.DevGetPort(dev, &port1), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DevGetPort(dev, &port2), GC_ERR_SUCCESS);
  // Asking again returns the same remote port, and that port is a different handle from the
  // device.
  EXPECT_EQ(port1, port2);
  EXPECT_NE(port1, dev);

  std::uint32_t n = 0;
  ASSERT_EQ(api.DevGetNumDataStreams(dev, &n), GC_ERR_SUCCESS);
  ASSERT_EQ(n, 2u);
  for (std::uint32_t i = 0; i < n; ++i)
    EXPECT_EQ(QueryText([&](auto*, void* b, auto* s) {
                return api.DevGetDataStreamID(dev, i, static_cast<char*>(b), s);
              }),
              ids[i]);
  std::size_t size = 0;
  EXPECT_EQ(api.DevGetDataStreamID(dev, 2, nullptr, &size), GC_ERR_INVALID_INDEX);

  DS_HANDLE ds = nullptr;
  DS_HANDLE again = nullptr;
  EXPECT_EQ(api.DevOpenDataStream(dev, "SimStream0", &ds), GC_ERR_INVALID_ID);
  ASSERT_EQ(api.DevOpenDataStream(dev, "Chunk", &ds), GC_ERR_SUCCESS);
  // A stream can be open only once at a time; after `DSClose` it can be opened again.
  EXPECT_EQ(api.DevOpenDataStream(dev, "Chunk", &again), GC_ERR_RESOURCE_IN_USE);
  ASSERT_EQ(api.DSClose(ds), GC_ERR_SUCCESS);
  EXPECT_EQ(api.DevOpenDataStream(dev, "Chunk", &again), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DevClose(dev), GC_ERR_SUCCESS);
  EXPECT_EQ(api.DSClose(again), GC_ERR_INVALID_HANDLE) << "closing the device closed it";

  // A device without streams is valid: it opens as usual and reports a count of zero.
  ASSERT_EQ(sim.SetDeviceStreams("SimDev1", nullptr, 0), 0);
  ASSERT_EQ(Open("SimDev1", DEVICE_ACCESS_CONTROL, &dev), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DevGetNumDataStreams(dev, &n), GC_ERR_SUCCESS);
  EXPECT_EQ(n, 0u);
}

TEST_F(DeviceTest, ClosedInterfaceClosesItsDevices) {
  DEV_HANDLE dev = nullptr;
  ASSERT_EQ(Open("SimDev0", DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
  ASSERT_EQ(api.IFClose(iface), GC_ERR_SUCCESS);
  EXPECT_EQ(api.DevClose(dev), GC_ERR_INVALID_HANDLE);
  // The old interface handle is closed, so the member is replaced before `Open()` uses it again.
  ASSERT_EQ(api.TLOpenInterface(tl, "SimIF0", &iface), GC_ERR_SUCCESS);
  // Exclusive is the strictest test here, because a device left open in any mode would make it
  // fail.
  EXPECT_EQ(Open("SimDev0", DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS)
      << "the exclusive open ended with the interface";
}

}  // namespace
