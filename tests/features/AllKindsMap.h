// The AllKinds fixture served by the fake port with its registers filled, and the map over it.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "Descriptions.h"
#include "FakePort.h"
#include "KdGenericDeviceAccess/Feature.h"
#include "KdGenericDeviceAccess/FeatureMap.h"
#include "RecordingLog.h"
#include "frame/InternalAccess.h"

namespace kdga_test {

// Register addresses of the fixture.
enum AllKindsRegister : std::uint64_t {
  kWidthReg = 0x1000,
  kExposureReg = 0x1008,
  kReverseXReg = 0x1010,
  kTriggerReg = 0x1014,
  kReadOnlyReg = 0x1018,
  kUserIdReg = 0x1020,
  kPixelFormatReg = 0x1030,
  kAuxReg = 0x2000,
};

inline std::string LittleEndian32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

inline std::string DoubleBytes(double value) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &value, 8);  // little-endian host
  return bytes;
}

inline std::uint32_t ReadLittleEndian32(const FakePort& port, std::uint64_t address) {
  const auto bytes = port.GetRegisters(address, 4);
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Width 640, ExposureTime 1000.0, ReverseX off, ReadOnlyValue 99, DeviceUserID "cam-1",
// PixelFormat Mono16, AuxValue 5.
inline void ServeAllKinds(const FakePort& port) {
  std::string block(0x48, '\0');
  auto put = [&](std::uint64_t address, const std::string& bytes) {
    block.replace(address - kWidthReg, bytes.size(), bytes);
  };
  put(kWidthReg, LittleEndian32(640));
  put(kExposureReg, DoubleBytes(1000.0));
  put(kReadOnlyReg, LittleEndian32(99));
  put(kUserIdReg, "cam-1");
  put(kPixelFormatReg, LittleEndian32(2));
  port.SetRegisters(kWidthReg, block);
  port.SetRegisters(kAuxReg, LittleEndian32(5));
  port.ServeLocal(Fixture("AllKinds.xml"));
}

class AllKindsTest : public LoggingTest {
 protected:
  void SetUp() override {
    LoggingTest::SetUp();
    ServeAllKinds(port_);
    map_ = std::make_unique<KdGenericDeviceAccess::CFeatureMap>(
        KdGenericDeviceAccess::detail::InternalAccess::Key(), FakePort::Handle(), port_.Library(),
        nullptr);
    ASSERT_FALSE(map_->Features().empty()) << "the fixture did not load";
    log_->Clear();
  }

  // The map's feature of that name; fails the test when there is none.
  KdGenericDeviceAccess::CFeature& Feature(const std::string& name) {
    auto feature = map_->Find(name);
    if (!feature) throw std::runtime_error("no feature " + name);
    return *feature;
  }

  FakePort port_{FAKE_PORT_FULL_PATH};
  std::unique_ptr<KdGenericDeviceAccess::CFeatureMap> map_;
};

}  // namespace kdga_test
