// Module ports: scratch memory on every module, the remote device's camera registers, address
// checks and the description URL.
#include <cstdio>
#include <cstring>
#include <vector>

#include "ProducerApi.h"

using namespace GenTL;
using kdga_test::QueryText;

namespace {

// Exercises GCReadPort and GCWritePort on the ports of one open module chain, and the description
// URL that each of them reports. SetUp opens the chain before each test, so tests take their ports
// from c. Read and Write carry raw bytes, while ReadRegister and WriteRegister put typed values on
// top of them and talk to the remote device's port, c.port. The register tests then compare a
// write with what later reads, stream info or device info report. A test that closes the device
// must refresh c.dev and c.port before it uses the register helpers again.
class PortTest : public kdga_test::ProducerTest {
 protected:
  void SetUp() override { c = OpenChain(); }

  // The size goes in as the request and comes back as the result. On success it must still equal
  // n, so a short read fails the test even when the caller looks at the error code only.
  GC_ERROR Read(void* port, std::uint64_t address, void* out, std::size_t n) {
    std::size_t size = n;
    const GC_ERROR rc = api.GCReadPort(port, address, out, &size);
    if (rc == GC_ERR_SUCCESS) {
      EXPECT_EQ(size, n);
    }
    return rc;
  }
  GC_ERROR Write(void* port, std::uint64_t address, const void* in, std::size_t n) {
    std::size_t size = n;
    return api.GCWritePort(port, address, in, &size);
  }
  // The width of T decides how many bytes are read, so it must match the register: double for the
  // frame rate, std::uint32_t for the width. A failed read is recorded and the zero-initialised
  // value is returned.
  template <typename T>
  T ReadRegister(std::uint64_t address) {
    T value{};
    EXPECT_EQ(Read(c.port, address, &value, sizeof value), GC_ERR_SUCCESS) << address;
    return value;
  }
  // Callers spell out T for literals, because it sets the byte count: 25.0 goes out as 8 bytes.
  // The code is returned unchecked so that tests can expect a refusal.
  template <typename T>
  GC_ERROR WriteRegister(std::uint64_t address, T value) {
    return Write(c.port, address, &value, sizeof value);
  }

  Chain c;
};

TEST_F(PortTest, EveryModulePortHasScratchMemory) {
  for (void* port : {c.tl, c.iface, c.dev, c.ds}) {
    const char text[] = "hello";
    ASSERT_EQ(Write(port, 0x10, text, sizeof text), GC_ERR_SUCCESS);
    char back[sizeof text] = {};
    ASSERT_EQ(Read(port, 0x10, back, sizeof back), GC_ERR_SUCCESS);
    EXPECT_STREQ(back, text);
    std::uint32_t last = 0;
    // This is the last four-byte read that fits. Two bytes further on, half of it would lie past
    // the end, and the call must be refused, not shortened.
    EXPECT_EQ(Read(port, KDSIM_MODULE_SCRATCH_SIZE - 4, &last, 4), GC_ERR_SUCCESS);
    EXPECT_EQ(Read(port, KDSIM_MODULE_SCRATCH_SIZE - 2, &last, 4), GC_ERR_INVALID_ADDRESS);
    // Adding 4 to this address wraps around to 3 in 64 bits, so a bounds check that adds before it
    // compares would let it through.
    EXPECT_EQ(Read(port, 0xFFFFFFFFFFFFFFFFULL, &last, 4), GC_ERR_INVALID_ADDRESS);
    EXPECT_EQ(Write(port, KDSIM_MODULE_SCRATCH_SIZE, &last, 1), GC_ERR_INVALID_ADDRESS);
    std::size_t size = 4;
    EXPECT_EQ(api.GCReadPort(port, 0, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(api.GCReadPort(port, 0, &last, nullptr), GC_ERR_INVALID_PARAMETER);
  }
  std::uint32_t value = 0;
  // A live handle of the wrong kind, which is a stricter test than a made-up pointer.
  const auto b = Announce(c.ds, 1, 16)[0];
  EXPECT_EQ(Read(b, 0, &value, 4), GC_ERR_INVALID_HANDLE) << "buffers have no port";
}

TEST_F(PortTest, RemoteRegistersShowTheCamera) {
  char vendor[32] = {};
  ASSERT_EQ(Read(c.port, KDSIM_REG_DEVICE_VENDOR, vendor, sizeof vendor), GC_ERR_SUCCESS);
  EXPECT_STREQ(vendor, "KdSim");
  EXPECT_EQ(ReadRegister<std::uint32_t>(KDSIM_REG_WIDTH), 640u);
  EXPECT_EQ(ReadRegister<std::uint32_t>(KDSIM_REG_HEIGHT), 480u);
  EXPECT_EQ(ReadRegister<std::uint32_t>(KDSIM_REG_PIXEL_FORMAT), KDSIM_PIXEL_MONO8);
  EXPECT_EQ(ReadRegister<std::uint32_t>(KDSIM_REG_PAYLOAD_SIZE), 640u * 480u);
  EXPECT_EQ(ReadRegister<std::uint32_t>(KDSIM_REG_WIDTH_MAX), KDSIM_MAX_WIDTH);
  EXPECT_EQ(ReadRegister<std::uint32_t>(KDSIM_REG_ACQUISITION_ARMED), 1u);
  EXPECT_EQ(ReadRegister<std::uint32_t>(KDSIM_REG_TRIGGER_SOFTWARE), 0u);
  EXPECT_EQ(ReadRegister<double>(KDSIM_REG_FRAME_RATE), 0.0);

  // The payload follows the geometry without a write to its register: RGB8 takes three bytes a
  // pixel, so 100 * 50 * 3 = 15000.
  ASSERT_EQ(sim.SetCameraGeometry(100, 50, KDSIM_PIXEL_RGB8, "SimDev0"), 0);
  EXPECT_EQ(ReadRegister<std::uint32_t>(KDSIM_REG_PAYLOAD_SIZE), 100u * 50u * 3u);
  // A read across several registers sees them side by side.
  std::uint32_t block[4] = {};
  // Sixteen bytes cover four 32-bit registers in address order: width, height, pixel format and
  // payload size.
  ASSERT_EQ(Read(c.port, KDSIM_REG_WIDTH, block, sizeof block), GC_ERR_SUCCESS);
  EXPECT_EQ(block[0], 100u);
  EXPECT_EQ(block[1], 50u);
  EXPECT_EQ(block[2], KDSIM_PIXEL_RGB8);
  EXPECT_EQ(block[3], 15000u);
}

TEST_F(PortTest, RemoteRegisterWritesDriveTheCamera) {
  ASSERT_EQ(WriteRegister<std::uint32_t>(KDSIM_REG_WIDTH, 320), GC_ERR_SUCCESS);
  ASSERT_EQ(WriteRegister<std::uint32_t>(KDSIM_REG_PIXEL_FORMAT, KDSIM_PIXEL_MONO16),
            GC_ERR_SUCCESS);
  ASSERT_EQ(WriteRegister<double>(KDSIM_REG_FRAME_RATE, 25.0), GC_ERR_SUCCESS);
  ASSERT_EQ(WriteRegister<std::uint32_t>(KDSIM_REG_TRIGGER_MODE, 1), GC_ERR_SUCCESS);
  const std::uint8_t high = 2;  // one byte of a register: height 0x1E0 becomes 0x2E0
  // Registers are little-endian, so offset 1 holds the 0x01 of 0x01E0 (480). Replacing it with
  // 0x02 gives 0x02E0, which is 736, and leaves the other bytes alone.
  ASSERT_EQ(Write(c.port, KDSIM_REG_HEIGHT + 1, &high, 1), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadRegister<std::uint32_t>(KDSIM_REG_HEIGHT), 0x2E0u);
  // Mono16 takes two bytes a pixel, so the stream must now report 320 * 736 * 2 = 471040.
  EXPECT_EQ(StreamInfo<std::size_t>(c.ds, STREAM_INFO_PAYLOAD_SIZE), 320u * 0x2E0u * 2u);
  EXPECT_EQ(ReadRegister<double>(KDSIM_REG_FRAME_RATE), 25.0);
  EXPECT_EQ(ReadRegister<std::uint32_t>(KDSIM_REG_TRIGGER_MODE), 1u);

  char name[32] = "front camera";
  ASSERT_EQ(Write(c.port, KDSIM_REG_DEVICE_USER_NAME, name, sizeof name), GC_ERR_SUCCESS);
  EXPECT_EQ(QueryText([&](auto* t, void* b, auto* s) {
              return api.IFGetDeviceInfo(c.iface, "SimDev0", DEVICE_INFO_USER_DEFINED_NAME, t, b,
                                         s);
            }),
            "front camera");
}

TEST_F(PortTest, RemoteRegisterWritesAreChecked) {
  struct Case {
    const char* name;
    std::uint64_t address;
    std::uint32_t value;
    GC_ERROR expected;
  };
  // A writable register refuses a bad value with GC_ERR_INVALID_VALUE, a read-only one refuses the
  // write itself with GC_ERR_ACCESS_DENIED.
  const Case cases[] = {
      {"width 0", KDSIM_REG_WIDTH, 0, GC_ERR_INVALID_VALUE},
      {"width too big", KDSIM_REG_WIDTH, KDSIM_MAX_WIDTH + 1, GC_ERR_INVALID_VALUE},
      {"height 0", KDSIM_REG_HEIGHT, 0, GC_ERR_INVALID_VALUE},
      {"unknown pixel format", KDSIM_REG_PIXEL_FORMAT, 0x01080002, GC_ERR_INVALID_VALUE},
      {"trigger mode 2", KDSIM_REG_TRIGGER_MODE, 2, GC_ERR_INVALID_VALUE},
      {"payload size", KDSIM_REG_PAYLOAD_SIZE, 1, GC_ERR_ACCESS_DENIED},
      {"width max", KDSIM_REG_WIDTH_MAX, 1, GC_ERR_ACCESS_DENIED},
      {"vendor", KDSIM_REG_DEVICE_VENDOR, 1, GC_ERR_ACCESS_DENIED},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(WriteRegister(k.address, k.value), k.expected) << k.name;
    EXPECT_EQ(ReadRegister<std::uint32_t>(KDSIM_REG_WIDTH), 640u) << k.name << ": unchanged";
  }
  EXPECT_EQ(WriteRegister<double>(KDSIM_REG_FRAME_RATE, -1.0), GC_ERR_INVALID_VALUE);
  std::uint32_t value = 0;
  EXPECT_EQ(Read(c.port, KDSIM_REG_BLOCK_SIZE - 2, &value, 4), GC_ERR_INVALID_ADDRESS);
}

TEST_F(PortTest, RemoteScratchSurvivesReopeningTheDevice) {
  const std::uint64_t pattern = 0x1122334455667788ULL;
  ASSERT_EQ(WriteRegister(KDSIM_REMOTE_SCRATCH_BASE + 8, pattern), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DevClose(c.dev), GC_ERR_SUCCESS);
  // Both handles are replaced here, since the old port came from the device that was just closed.
  ASSERT_EQ(api.IFOpenDevice(c.iface, "SimDev0", DEVICE_ACCESS_CONTROL, &c.dev), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DevGetPort(c.dev, &c.port), GC_ERR_SUCCESS);
  EXPECT_EQ(ReadRegister<std::uint64_t>(KDSIM_REMOTE_SCRATCH_BASE + 8), pattern);
  std::uint8_t byte = 0;
  EXPECT_EQ(Read(c.port, KDSIM_REMOTE_SCRATCH_BASE + KDSIM_REMOTE_SCRATCH_SIZE, &byte, 1),
            GC_ERR_INVALID_ADDRESS);
}

TEST_F(PortTest, EveryPortNamesItsDescriptionInItsRegisters) {
  const kdsim::Control& ports = sim;
  const struct {
    void* port;
    std::int32_t kind;
    const char* file;
  } cases[] = {{c.tl, KDSIM_MODULE_SYSTEM, "KdSimSystem.xml"},
               {c.iface, KDSIM_MODULE_INTERFACE, "KdSimInterface.xml"},
               {c.dev, KDSIM_MODULE_DEVICE, "KdSimDevice.xml"},
               {c.port, KDSIM_MODULE_REMOTE_DEVICE, "KdSimCamera.xml"},
               {c.ds, KDSIM_MODULE_STREAM, "KdSimStream.xml"}};
  for (const auto& k : cases) {
    char length[16];
    // The URL ends in the description's size as upper-case hex without a prefix: a text of 255
    // bytes would give "FF".
    std::snprintf(length, sizeof length, "%zX", ports.DescriptionText(k.kind).size());
    const std::string url = std::string("local:") + k.file + ";100000;" + length;
    // GCGetPortURL has no type parameter, so the lambda ignores the first argument that QueryText
    // passes.
    EXPECT_EQ(QueryText([&](auto*, void* b, auto* s) {
                return api.GCGetPortURL(k.port, static_cast<char*>(b), s);
              }),
              url);
    EXPECT_EQ(QueryText([&](auto* t, void* b, auto* s) {
                return api.GCGetPortURLInfo(k.port, 0, URL_INFO_URL, t, b, s);
              }),
              url);
  }
  std::size_t size = 0;
  EXPECT_EQ(api.GCGetPortURLInfo(c.port, 1, URL_INFO_URL, nullptr, nullptr, &size),
            GC_ERR_INVALID_INDEX);
  EXPECT_EQ(api.GCGetPortURLInfo(c.port, 0, 99, nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(api.GCGetPortURL(c.port, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
}

}  // namespace
