// Feature registers of the module ports (computed live from what the entry points report) and
// the camera registers that the remote device's description adds.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Polling.h"
#include "ProducerApi.h"

using namespace GenTL;
using kdga_test::QueryText;

namespace {

// Start of the block of feature registers that each module port offers. The helpers below divide
// it into texts from offset 0, 32-bit numbers from 0x400 and texts of the selected child from
// 0x440. What a slot holds depends on the module whose port is read.
constexpr std::uint64_t kInfo = KDSIM_MODULE_INFO_BASE;
constexpr std::uint64_t Text(std::uint32_t slot) {
  return kInfo + slot * KDSIM_MODULE_TEXT_SIZE;
}
// Numbers lie 4 bytes apart, so Number(3) is at offset 0x40C. Sixteen of them fit before the
// selected texts begin at 0x440.
constexpr std::uint64_t Number(std::uint32_t slot) {
  return kInfo + 0x400 + slot * 4;
}
// The address stays the same while the content changes with the module's selector register, so a
// test must write the selector before it reads here.
constexpr std::uint64_t Selected(std::uint32_t slot) {
  return kInfo + 0x440 + slot * KDSIM_MODULE_TEXT_SIZE;
}

// Each test opens its own chain. Read treats a failed access as a test failure, while Write hands
// back the error code, because many tests expect a refusal.
class PortsRegisterTest : public kdga_test::ProducerTest {
 protected:
  void SetUp() override { c = OpenChain(); }

  std::string ReadText(void* port, std::uint64_t address, std::size_t size = 64) {
    // One zero byte more than is requested guarantees a terminator, even if the register is filled
    // to its last byte. The returned string ends at the first zero.
    std::vector<char> text(size + 1, '\0');
    std::size_t n = size;
    EXPECT_EQ(api.GCReadPort(port, address, text.data(), &n), GC_ERR_SUCCESS) << address;
    return text.data();
  }
  // The type decides how many bytes are requested, so it must match the register: 32-bit for
  // numbers and selectors, 64-bit for stream counters, double for gain or exposure time.
  template <typename T>
  T Read(void* port, std::uint64_t address) {
    T value{};
    std::size_t n = sizeof value;
    EXPECT_EQ(api.GCReadPort(port, address, &value, &n), GC_ERR_SUCCESS) << address;
    return value;
  }
  // Callers name the type explicitly where the argument is a plain literal; otherwise the
  // literal's own type would decide the length of the write.
  template <typename T>
  GC_ERROR Write(void* port, std::uint64_t address, T value) {
    std::size_t n = sizeof value;
    return api.GCWritePort(port, address, &value, &n);
  }

  Chain c;
};

TEST_F(PortsRegisterTest, SystemRegistersShowTheTransportLayer) {
  // Pairs each text slot with the info command that must give the same text, so the test also
  // fixes the order of the slots.
  const struct {
    std::uint64_t address;
    std::int32_t cmd;
  } texts[] = {{Text(0), TL_INFO_ID},         {Text(1), TL_INFO_VENDOR}, {Text(2), TL_INFO_MODEL},
               {Text(3), TL_INFO_VERSION},    {Text(4), TL_INFO_TLTYPE}, {Text(5), TL_INFO_NAME},
               {Text(6), TL_INFO_DISPLAYNAME}};
  for (const auto& t : texts) {
    const std::string expected =
        QueryText([&](auto* type, void* b, auto* s) { return api.GCGetInfo(t.cmd, type, b, s); });
    EXPECT_EQ(ReadText(c.tl, t.address), expected) << t.cmd;
  }
  const std::string path = QueryText(
      [&](auto* type, void* b, auto* s) { return api.GCGetInfo(TL_INFO_PATHNAME, type, b, s); });
  // The path can be longer than the 64 bytes read by default, so this slot is read with 512.
  EXPECT_EQ(ReadText(c.tl, Text(7), 512), path);
  EXPECT_EQ(Read<std::uint32_t>(c.tl, Number(0)), 1u);
  EXPECT_EQ(Read<std::uint32_t>(c.tl, Number(1)), 5u);
  // The values are changed while the handle stays open, so a copy made at opening time would still
  // show 5 and the old vendor.
  sim.SetGenTLVersion(1, 6);
  ASSERT_EQ(sim.SetInfoText(TL_INFO_VENDOR, "Changed"), 0);
  EXPECT_EQ(Read<std::uint32_t>(c.tl, Number(1)), 6u) << "computed on every read";
  EXPECT_EQ(ReadText(c.tl, Text(1)), "Changed");
}

TEST_F(PortsRegisterTest, SystemSelectsInterfacesOfItsLastUpdate) {
  ASSERT_EQ(sim.AddInterface("SimIF1", "Second", "GigEVision"), 0);
  // The chain's TL has not updated since SimIF1 appeared: one interface.
  bool8_t changed = 0;
  // This update takes in SimIF1 but not SimIF2, which is added afterwards. The count below is
  // therefore 2 although three interfaces exist.
  ASSERT_EQ(api.TLUpdateInterfaceList(c.tl, &changed, 0), GC_ERR_SUCCESS);
  ASSERT_EQ(sim.AddInterface("SimIF2", "Third", "USB3Vision"), 0);
  EXPECT_EQ(Read<std::uint32_t>(c.tl, Number(4)), 2u);
  // With two interfaces listed the valid indexes are 0 and 1. The same write succeeds after the
  // update command has raised the count to 3.
  EXPECT_EQ(Write<std::uint32_t>(c.tl, Number(3), 2), GC_ERR_INVALID_VALUE) << "beyond the list";
  ASSERT_EQ(Write<std::uint32_t>(c.tl, Number(2), 1), GC_ERR_SUCCESS) << "InterfaceUpdateList";
  EXPECT_EQ(Read<std::uint32_t>(c.tl, Number(4)), 3u);
  ASSERT_EQ(Write<std::uint32_t>(c.tl, Number(3), 2), GC_ERR_SUCCESS);
  EXPECT_EQ(Read<std::uint32_t>(c.tl, Number(3)), 2u);
  EXPECT_EQ(ReadText(c.tl, Selected(0)), "SimIF2");
  EXPECT_EQ(ReadText(c.tl, Selected(1)), "Third");
  EXPECT_EQ(ReadText(c.tl, Selected(2)), "USB3Vision");
  std::uint32_t count = 0;
  // Asks the entry point without calling its update function again, so a 3 can only come from the
  // register command.
  ASSERT_EQ(api.TLGetNumInterfaces(c.tl, &count), GC_ERR_SUCCESS);
  EXPECT_EQ(count, 3u) << "the command updated the TL's own list";

  ASSERT_EQ(sim.RemoveInterface("SimIF2"), 0);
  // The ID comes from the list kept since the last update, while the other texts are looked up
  // when they are read. A removed interface thus keeps its ID and loses its name.
  EXPECT_EQ(ReadText(c.tl, Selected(0)), "SimIF2") << "listed until the next update";
  EXPECT_EQ(ReadText(c.tl, Selected(1)), "") << "but its texts are gone";
}

TEST_F(PortsRegisterTest, InterfaceSelectsDevicesOfItsLastUpdate) {
  EXPECT_EQ(ReadText(c.iface, Text(0)), "SimIF0");
  EXPECT_EQ(ReadText(c.iface, Text(1)), "Simulated Interface 0");
  EXPECT_EQ(ReadText(c.iface, Text(2)), "Custom");
  EXPECT_EQ(Read<std::uint32_t>(c.iface, Number(2)), 0u) << "not updated yet";
  EXPECT_EQ(ReadText(c.iface, Selected(0)), "");
  // Index 0 is accepted even with nothing listed, so a consumer can write the default back without
  // an error.
  EXPECT_EQ(Write<std::uint32_t>(c.iface, Number(1), 0), GC_ERR_SUCCESS) << "0 on an empty list";
  ASSERT_EQ(Write<std::uint32_t>(c.iface, Number(0), 1), GC_ERR_SUCCESS) << "DeviceUpdateList";
  EXPECT_EQ(Read<std::uint32_t>(c.iface, Number(2)), 2u);
  // The vendor is changed after the list update and still reads "Other" below, because only the
  // list of devices is fixed by the update, not their texts.
  ASSERT_EQ(sim.SetDeviceInfoText("SimDev1", DEVICE_INFO_VENDOR, "Other"), 0);
  ASSERT_EQ(Write<std::uint32_t>(c.iface, Number(1), 1), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadText(c.iface, Selected(0)), "SimDev1");
  EXPECT_EQ(ReadText(c.iface, Selected(1)), "Other");
  EXPECT_EQ(ReadText(c.iface, Selected(2)), "SimCam");
  EXPECT_EQ(ReadText(c.iface, Selected(3)), "SN-SimDev1");
  // The braces turn the enumerator into the register's unsigned type, so both sides of the
  // comparison have the same type.
  EXPECT_EQ(Read<std::uint32_t>(c.iface, Number(3)), std::uint32_t{DEVICE_ACCESS_STATUS_READWRITE});
  ASSERT_EQ(Write<std::uint32_t>(c.iface, Number(1), 0), GC_ERR_SUCCESS);
  EXPECT_EQ(Read<std::uint32_t>(c.iface, Number(3)),
            std::uint32_t{DEVICE_ACCESS_STATUS_OPEN_READWRITE})
      << "SimDev0 is open in the chain";
}

TEST_F(PortsRegisterTest, DeviceAndStreamRegistersFollowTheirModules) {
  const char* const texts[] = {"SimDev0", "KdSim", "SimCam",          "SN-SimDev0",
                               "1.0",     "",      "SimDev0 (KdSim)", "Custom"};
  // The array index is the slot number, so the order of the texts is part of the check. Slot 5 is
  // empty until the user name is written below.
  for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(ReadText(c.dev, Text(i)), texts[i]) << i;
  // The initialiser fills the rest of the 32 bytes with zeros and the whole array is written, so
  // nothing of a longer earlier name could remain.
  char name[32] = "left";
  std::size_t n = sizeof name;
  ASSERT_EQ(api.GCWritePort(c.port, KDSIM_REG_DEVICE_USER_NAME, name, &n), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadText(c.dev, Text(5)), "left") << "written through the remote device";
  EXPECT_EQ(Read<std::uint32_t>(c.dev, Number(0)),
            std::uint32_t{DEVICE_ACCESS_STATUS_OPEN_READWRITE});
  EXPECT_EQ(Read<std::uint32_t>(c.dev, Number(2)), 1u);
  EXPECT_EQ(ReadText(c.dev, Selected(0)), "SimStream0");
  // One stream is listed, so 0 is the only valid index.
  EXPECT_EQ(Write<std::uint32_t>(c.dev, Number(1), 1), GC_ERR_INVALID_VALUE);

  EXPECT_EQ(ReadText(c.ds, Text(0)), "SimStream0");
  EXPECT_EQ(ReadText(c.ds, Text(1)), "Custom");
  const auto buffers = Announce(c.ds, 3, 640 * 480);
  for (auto* b : buffers) ASSERT_EQ(api.DSQueueBuffer(c.ds, b), GC_ERR_SUCCESS);
  // Stream counters are 8 bytes wide, unlike the numbers of the other modules. Counter 6 lies at
  // offset 0x430, so the 32-bit grabbing flag at 0x438 comes directly after it.
  auto counter = [&](std::uint32_t i) { return Read<std::uint64_t>(c.ds, kInfo + 0x400 + 8 * i); };
  EXPECT_EQ(counter(0), 3u);                                // announced
  EXPECT_EQ(counter(1), 1u);                                // announce minimum
  EXPECT_EQ(counter(2), 3u);                                // input pool
  EXPECT_EQ(Read<std::uint32_t>(c.ds, kInfo + 0x438), 0u);  // not grabbing
  ASSERT_EQ(api.DSStartAcquisition(c.ds, ACQ_START_FLAGS_DEFAULT, 2), GC_ERR_SUCCESS);
  // The counters below are compared with exact values, so the test first waits until both
  // requested frames have been delivered.
  ASSERT_TRUE(kdga_test::Eventually(
      [&] { return StreamInfo<std::uint64_t>(c.ds, STREAM_INFO_NUM_DELIVERED) == 2; }));
  // Neither frame has been fetched, so both are still in the output queue. Of the three buffers
  // queued, one was not needed.
  EXPECT_EQ(counter(3), 2u);  // output queue
  EXPECT_EQ(counter(4), StreamInfo<std::uint64_t>(c.ds, STREAM_INFO_NUM_STARTED));
  EXPECT_EQ(counter(5), 2u);  // delivered
  EXPECT_EQ(counter(6), 0u);  // lost
  // The flag stays 1 after the last requested frame, because the acquisition has not been stopped.
  EXPECT_EQ(Read<std::uint32_t>(c.ds, kInfo + 0x438), 1u);
}

TEST_F(PortsRegisterTest, ModuleRegistersRefuseWritesToReadOnlyFields) {
  const struct {
    void* port;
    std::uint64_t address;
  } cases[] = {{c.tl, Text(0)},         {c.tl, Number(0)},  {c.tl, Number(4)},
               {c.tl, Selected(0) + 3}, {c.iface, Text(1)}, {c.iface, Number(3)},
               {c.dev, Text(5)},        {c.dev, Number(2)}, {c.ds, kInfo + 0x400}};
  for (const auto& k : cases) {
    // A single byte is enough to be refused, even in the middle of a text as with Selected(0) + 3.
    // The user name in the device's slot 5 is refused here too, although the remote device's port
    // accepts it.
    EXPECT_EQ(Write<std::uint8_t>(k.port, k.address, 1), GC_ERR_ACCESS_DENIED) << k.address;
  }
  // A write across a selector and a read-only count is refused whole.
  const std::uint32_t pair[2] = {0, 7};
  std::size_t n = sizeof pair;
  // The first half alone would be a valid selector value of 0, so the refusal is due to the count
  // that follows in the same 8 bytes.
  EXPECT_EQ(api.GCWritePort(c.tl, Number(3), pair, &n), GC_ERR_ACCESS_DENIED);
  std::uint8_t byte = 0;
  // The size was 8 for the write above and is passed by pointer, so it is set again for the
  // one-byte read just past the end of the block.
  n = 1;
  EXPECT_EQ(api.GCReadPort(c.tl, kInfo + KDSIM_MODULE_INFO_SIZE, &byte, &n),
            GC_ERR_INVALID_ADDRESS);
}

TEST_F(PortsRegisterTest, CameraSettingsTakeOnlyTheirValues) {
  // Both values are stored as double, which holds any 32-bit integer exactly. The flag then
  // decides whether the register is accessed as 8 or 4 bytes.
  struct Case {
    const char* name;
    std::uint32_t address;
    bool isFloat;
    double good;
    double bad;
  };
  const Case cases[] = {
      {"acquisition mode", KDSIM_REG_ACQUISITION_MODE, false, 2, 3},
      {"exposure time", KDSIM_REG_EXPOSURE_TIME, true, 20000, 5},
      {"gain", KDSIM_REG_GAIN, true, 12.5, 24.5},
      {"trigger selector", KDSIM_REG_TRIGGER_SELECTOR, false, 0, 1},
      {"trigger source", KDSIM_REG_TRIGGER_SOURCE, false, 0, 1},
      {"test pattern", KDSIM_REG_TEST_PATTERN, false, 1, 0},
      {"temperature selector", KDSIM_REG_TEMPERATURE_SELECTOR, false, 1, 2},
      {"event selector", KDSIM_REG_EVENT_SELECTOR, false, 3, 4},
      {"event notification", KDSIM_REG_EVENT_NOTIFICATION, false, 1, 2},
  };
  for (const Case& k : cases) {
    auto write = [&](double v) {
      return k.isFloat ? Write<double>(c.port, k.address, v)
                       : Write<std::uint32_t>(c.port, k.address, static_cast<std::uint32_t>(v));
    };
    // Both branches must have one type, so the integer is converted to double and compared
    // directly with the table value.
    auto read = [&] {
      return k.isFloat ? Read<double>(c.port, k.address)
                       : static_cast<double>(Read<std::uint32_t>(c.port, k.address));
    };
    // The bad value goes first, so the accepted write also shows that a refusal leaves the
    // register usable. For the gain, 24.5 is refused and 12.5 is then accepted.
    EXPECT_EQ(write(k.bad), GC_ERR_INVALID_VALUE) << k.name;
    EXPECT_EQ(write(k.good), GC_ERR_SUCCESS) << k.name;
    // Exact comparison works because the table values, such as 12.5 and 20000, have an exact
    // binary form.
    EXPECT_EQ(read(), k.good) << k.name;
  }
  // NaN compares false with both limits, so a range check that only asks "below minimum or above
  // maximum" would let it pass.
  EXPECT_EQ(Write<double>(c.port, KDSIM_REG_EXPOSURE_TIME, std::nan("")), GC_ERR_INVALID_VALUE);
  for (const std::uint32_t readOnly : {KDSIM_REG_DEVICE_TEMPERATURE, KDSIM_REG_ACQUIRING})
    EXPECT_EQ(Write<std::uint32_t>(c.port, readOnly, 0), GC_ERR_ACCESS_DENIED) << readOnly;

  // Settings live with the device, like its camera.
  ASSERT_EQ(api.DevClose(c.dev), GC_ERR_SUCCESS);
  ASSERT_EQ(api.IFOpenDevice(c.iface, "SimDev0", DEVICE_ACCESS_CONTROL, &c.dev), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DevGetPort(c.dev, &c.port), GC_ERR_SUCCESS);
  // The 12.5 is the accepted gain from the table above, so the two must be changed together.
  EXPECT_EQ(Read<double>(c.port, KDSIM_REG_GAIN), 12.5);
}

TEST_F(PortsRegisterTest, EventNotificationIsKeptPerSelectedEvent) {
  ASSERT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_EVENT_SELECTOR, 2), GC_ERR_SUCCESS);
  ASSERT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_EVENT_NOTIFICATION, 1), GC_ERR_SUCCESS);
  ASSERT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_EVENT_SELECTOR, 3), GC_ERR_SUCCESS);
  // Event 3 was never switched on and must read 0, although the same register held 1 a moment ago
  // for event 2.
  EXPECT_EQ(Read<std::uint32_t>(c.port, KDSIM_REG_EVENT_NOTIFICATION), 0u);
  ASSERT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_EVENT_SELECTOR, 2), GC_ERR_SUCCESS);
  EXPECT_EQ(Read<std::uint32_t>(c.port, KDSIM_REG_EVENT_NOTIFICATION), 1u);
}

TEST_F(PortsRegisterTest, RegionStaysInsideTheSensor) {
  // The largest offset that fits: with the width of 640 the region ends exactly at the sensor's
  // edge.
  ASSERT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_OFFSET_X, KDSIM_MAX_WIDTH - 640),
            GC_ERR_SUCCESS);
  // One pixel further, and the region would end at KDSIM_MAX_WIDTH + 1.
  EXPECT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_OFFSET_X, KDSIM_MAX_WIDTH - 639),
            GC_ERR_INVALID_VALUE);
  // The same limit reached from the other side: the offset stays and the width grows by one.
  EXPECT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_WIDTH, 641), GC_ERR_INVALID_VALUE);
  EXPECT_EQ(sim.SetCameraGeometry(641, 480, KDSIM_PIXEL_MONO8, "SimDev0"), GC_ERR_INVALID_VALUE)
      << "the control call keeps the offset too";
  // In 32-bit arithmetic 0xFFFFFFFF + 480 wraps to 479, which would look like a region inside the
  // sensor.
  EXPECT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_OFFSET_Y, 0xFFFFFFFFu), GC_ERR_INVALID_VALUE)
      << "no wrap-around";
  // Width and offset in one write: checked together.
  const std::uint32_t widthHeightFormat[3] = {1000, 480, KDSIM_PIXEL_MONO8};
  std::size_t n = sizeof widthHeightFormat;
  // Width, height and format are adjacent, so one 12-byte write sets all three. With the offset
  // still at KDSIM_MAX_WIDTH - 640, a width of 1000 would end 360 pixels past the edge.
  EXPECT_EQ(api.GCWritePort(c.port, KDSIM_REG_WIDTH, widthHeightFormat, &n), GC_ERR_INVALID_VALUE);
  // Leaves different values in X and Y, so the frame check below would notice if the two were
  // swapped.
  ASSERT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_OFFSET_X, 100), GC_ERR_SUCCESS);
  ASSERT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_OFFSET_Y, 20), GC_ERR_SUCCESS);
  EXPECT_EQ(Read<std::uint32_t>(c.port, KDSIM_REG_OFFSET_X), 100u);

  // Frames carry the region they were taken with; it is locked while grabbing.
  const auto buffers = Announce(c.ds, 1, 640 * 480);
  ASSERT_EQ(api.DSQueueBuffer(c.ds, buffers[0]), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DSStartAcquisition(c.ds, ACQ_START_FLAGS_DEFAULT, 1), GC_ERR_SUCCESS);
  EXPECT_EQ(Read<std::uint32_t>(c.port, KDSIM_REG_ACQUIRING), 1u);
  // An offset of 0 is valid in itself, so the error must be about access and not about the value.
  // The same write succeeds after the stop.
  EXPECT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_OFFSET_X, 0), GC_ERR_ACCESS_DENIED);
  // The buffer's offsets may be read only after the frame has been completed into it.
  ASSERT_TRUE(kdga_test::Eventually([&] { return Queue(KDSIM_QUEUE_OUTPUT).size() == 1; }));
  EXPECT_EQ(BufferInfo<std::size_t>(c.ds, buffers[0], BUFFER_INFO_XOFFSET), 100u);
  EXPECT_EQ(BufferInfo<std::size_t>(c.ds, buffers[0], BUFFER_INFO_YOFFSET), 20u);
  ASSERT_EQ(api.DSStopAcquisition(c.ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
  EXPECT_EQ(Read<std::uint32_t>(c.port, KDSIM_REG_ACQUIRING), 0u);
  EXPECT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_OFFSET_X, 0), GC_ERR_SUCCESS);
}

TEST_F(PortsRegisterTest, TemperatureRisesWhileAcquiring) {
  EXPECT_EQ(Read<double>(c.port, KDSIM_REG_DEVICE_TEMPERATURE), KDSIM_TEMPERATURE_SENSOR_IDLE);
  ASSERT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_TEMPERATURE_SELECTOR, 1), GC_ERR_SUCCESS);
  EXPECT_EQ(Read<double>(c.port, KDSIM_REG_DEVICE_TEMPERATURE), KDSIM_TEMPERATURE_MAINBOARD_IDLE);
  // The buffer is announced but not queued, so the temperature has to follow the acquisition state
  // and not the arrival of frames.
  Announce(c.ds, 1, 640 * 480);
  ASSERT_EQ(api.DSStartAcquisition(c.ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
  // Read directly after the start without waiting, so the value must switch at once and not climb
  // over time.
  EXPECT_EQ(Read<double>(c.port, KDSIM_REG_DEVICE_TEMPERATURE),
            KDSIM_TEMPERATURE_MAINBOARD_ACQUIRING);
}

TEST_F(PortsRegisterTest, ReadOnlyDeviceOpenRefusesEveryRemoteWrite) {
  EXPECT_EQ(api.DevClose(c.dev), GC_ERR_SUCCESS);
  ASSERT_EQ(api.IFOpenDevice(c.iface, "SimDev0", DEVICE_ACCESS_READONLY, &c.dev), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DevGetPort(c.dev, &c.port), GC_ERR_SUCCESS);
  // The list mixes image settings, a selector and scratch memory. The value 0 is not chosen to
  // suit each register, so the access check has to decide before the value is looked at.
  for (const std::uint32_t address : {KDSIM_REG_WIDTH, KDSIM_REG_OFFSET_X, KDSIM_REG_GAIN,
                                      KDSIM_REG_EVENT_SELECTOR, KDSIM_REMOTE_SCRATCH_BASE})
    EXPECT_EQ(Write<std::uint32_t>(c.port, address, 0), GC_ERR_ACCESS_DENIED) << address;
  EXPECT_EQ(Read<std::uint32_t>(c.port, KDSIM_REG_WIDTH), 640u) << "reads still work";
}

}  // namespace

namespace {

TEST_F(PortsRegisterTest, ComponentRegistersShapeThePayloadAndRefuseWhatWouldBreakIt) {
  // One 8-bit intensity image of 640 x 480 is 307200 bytes, the unit for the payloads below.
  const std::uint64_t image = 640 * 480;
  auto payload = [&] { return Read<std::uint32_t>(c.port, KDSIM_REG_PAYLOAD_SIZE); };
  auto mask = [&] { return Read<std::uint32_t>(c.port, KDSIM_REG_COMPONENT_MASK); };
  // Each component has one bit in the mask. Intensity is bit 0 and is the only one enabled at the
  // start.
  EXPECT_EQ(mask(), 1u);
  EXPECT_EQ(payload(), image);

  // Range on: its Coord3D_C16 plane follows the intensity image.
  EXPECT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_COMPONENT_SELECTOR, KDSIM_COMPONENT_RANGE),
            GC_ERR_SUCCESS);
  // The enable register shows the bit of the selected component, so it reads 0 for range although
  // intensity is on.
  EXPECT_EQ(Read<std::uint32_t>(c.port, KDSIM_REG_COMPONENT_ENABLE), 0u);
  EXPECT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_COMPONENT_ENABLE, 1), GC_ERR_SUCCESS);
  EXPECT_EQ(mask(), 3u);
  // The range plane takes 2 bytes per pixel, so 307200 + 614400 = 921600 bytes.
  EXPECT_EQ(payload(), image * 3);

  const struct {
    const char* what;
    std::uint64_t address;
    std::uint32_t value;
    GC_ERROR result;
  } refused[] = {
      {"unknown component", KDSIM_REG_COMPONENT_SELECTOR, KDSIM_COMPONENT_COUNT,
       GC_ERR_INVALID_VALUE},
      {"enable beyond 1", KDSIM_REG_COMPONENT_ENABLE, 2, GC_ERR_INVALID_VALUE},
      {"the mask", KDSIM_REG_COMPONENT_MASK, 7, GC_ERR_ACCESS_DENIED},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(Write<std::uint32_t>(c.port, r.address, r.value), r.result) << r.what;
    // Checked after each refusal, so a write that returns an error but still changes the mask is
    // noticed.
    EXPECT_EQ(mask(), 3u) << r.what;
  }

  // Intensity off leaves the range alone; switching the range off then would leave nothing.
  ASSERT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_COMPONENT_SELECTOR, KDSIM_COMPONENT_INTENSITY),
            GC_ERR_SUCCESS);
  // Allowed because range is still enabled: the mask goes from 3 to 2.
  ASSERT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_COMPONENT_ENABLE, 0), GC_ERR_SUCCESS);
  ASSERT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_COMPONENT_SELECTOR, KDSIM_COMPONENT_RANGE),
            GC_ERR_SUCCESS);
  // This would bring the mask to 0 and the payload to nothing, so it is refused as an invalid
  // value and the mask stays at 2.
  EXPECT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_COMPONENT_ENABLE, 0), GC_ERR_INVALID_VALUE);
  EXPECT_EQ(mask(), 2u);
  EXPECT_EQ(payload(), image * 2);

  // While grabbing the components are locked; the selector is not.
  auto buffers = Announce(c.ds, 1, image * 2);
  ASSERT_EQ(api.DSStartAcquisition(c.ds, 0, GENTL_INFINITE), GC_ERR_SUCCESS);
  ASSERT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_COMPONENT_SELECTOR, KDSIM_COMPONENT_CONFIDENCE),
            GC_ERR_SUCCESS);
  // Enabling this component would be an ordinary change when idle, so the error code must name the
  // lock and not the value.
  EXPECT_EQ(Write<std::uint32_t>(c.port, KDSIM_REG_COMPONENT_ENABLE, 1), GC_ERR_ACCESS_DENIED);
  EXPECT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
  // Read again after the stop, to show that the refused change was dropped and not applied later.
  EXPECT_EQ(mask(), 2u);
}

}  // namespace
