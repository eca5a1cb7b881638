// A register read the producer refuses is never a value: whichever path the read takes, the
// feature operation gives its After-failure result with the port's line and its own, nothing
// of the failed read is cached, and the next operation asks the port again.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>

#include "AllKindsMap.h"
#include "ExpectedLines.h"
#include "frame/InternalAccess.h"

namespace {

using kdga_test::CaughtFailureLine;
using kdga_test::FakePort;
using kdga_test::GenTLErrorLine;
using kdga_test::LittleEndian32;
using KdGenericDeviceAccess::CFeature;
using KdGenericDeviceAccess::CFeatureMap;

constexpr std::int32_t kRefused = -1001;

std::string Show(std::int64_t value) {
  return std::to_string(value);
}
std::string Show(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}
std::string Show(bool value) {
  return value ? "true" : "false";
}
std::string Show(const std::optional<std::string>& value) {
  return value ? "text:" + *value : "no text";
}

struct ReadPath {
  const char* path;
  const char* feature;
  const char* operation;
  std::function<std::string(CFeature&)> call;
  std::string afterFailure;
  std::string value;
  std::uint64_t address;  // of the register the failed read asks for
  std::int64_t length;
};

const ReadPath kReadPaths[] = {
    {"direct register", "DirectValue", "GetIntegerValue",
     [](CFeature& f) { return Show(f.GetIntegerValue()); }, "0", "7", 0x100, 4},
    {"pValue", "Width", "GetIntegerValue", [](CFeature& f) { return Show(f.GetIntegerValue()); },
     "0", "640", 0x104, 4},
    {"formula variable", "Doubled", "GetIntegerValue",
     [](CFeature& f) { return Show(f.GetIntegerValue()); }, "0", "42", 0x108, 4},
    {"pIndex", "Indexed", "GetIntegerValue", [](CFeature& f) { return Show(f.GetIntegerValue()); },
     "0", "55", 0x10C, 4},
    {"float register", "Exposure", "GetFloatValue",
     [](CFeature& f) { return Show(f.GetFloatValue()); }, "0", "1000", 0x118, 8},
    {"boolean", "Flag", "GetBooleanValue", [](CFeature& f) { return Show(f.GetBooleanValue()); },
     "false", "true", 0x120, 4},
    {"enumeration", "Format", "GetEnumerationValue",
     [](CFeature& f) { return Show(f.GetEnumerationValue()); }, "no text", "text:Mono16", 0x124, 4},
    {"string", "Name", "GetStringValue", [](CFeature& f) { return Show(f.GetStringValue()); },
     "no text", "text:cam-7", 0x130, 16},
    {"access mode", "Gated", "IsReadable", [](CFeature& f) { return Show(f.IsReadable()); },
     "false", "true", 0x128, 4},
    {"range", "Ranged", "GetIntegerMax", [](CFeature& f) { return Show(f.GetIntegerMax()); },
     Show(std::numeric_limits<std::int64_t>::max()), "100", 0x12C, 4},
};

class ReadFailureTest : public kdga_test::LoggingTest,
                        public ::testing::WithParamInterface<ReadPath> {
 protected:
  void SetUp() override {
    LoggingTest::SetUp();
    std::string block(0x40, '\0');
    auto put = [&](std::uint64_t address, const std::string& bytes) {
      block.replace(address - 0x100, bytes.size(), bytes);
    };
    put(0x100, LittleEndian32(7));
    put(0x104, LittleEndian32(640));
    put(0x108, LittleEndian32(21));
    put(0x10C, LittleEndian32(1));
    put(0x110, LittleEndian32(44));
    put(0x114, LittleEndian32(55));
    put(0x118, kdga_test::DoubleBytes(1000.0));
    put(0x120, LittleEndian32(1));
    put(0x124, LittleEndian32(2));
    put(0x128, LittleEndian32(1));
    put(0x12C, LittleEndian32(100));
    put(0x130, "cam-7");
    port_.SetRegisters(0x100, block);
    port_.ServeLocal(kdga_test::Fixture("ReadPaths.xml"));
    map_ = std::make_unique<CFeatureMap>(KdGenericDeviceAccess::detail::InternalAccess::Key(),
                                         FakePort::Handle(), port_.Library(), nullptr);
    ASSERT_FALSE(map_->Features().empty()) << "the fixture did not load";
    log_->Clear();
  }

  CFeature& Feature(const std::string& name) {
    auto feature = map_->Find(name);
    if (!feature) throw std::runtime_error("no feature " + name);
    return *feature;
  }

  // The next register read fails, leaving bytes in the buffer that look like a value.
  void RefuseNextRead() {
    port_.SetFailedReadFill(0x5A);
    port_.Inject("GCReadPort", 1, kRefused);
  }

  FakePort port_{FAKE_PORT_FULL_PATH};
  std::unique_ptr<CFeatureMap> map_;
};

TEST_P(ReadFailureTest, FailedReadGivesTheNeutralResultThenTheTrueValue) {
  const ReadPath& row = GetParam();
  CFeature& feature = Feature(row.feature);
  RefuseNextRead();
  EXPECT_EQ(row.call(feature), row.afterFailure);
  EXPECT_EQ(Bodies(), (std::vector<std::string>{
                          GenTLErrorLine(kRefused, "GCReadPort", "CTransportLayer Read"),
                          CaughtFailureLine(std::string("CFeature ") + row.operation,
                                            kdga_test::TransportFailure("Read", row.address,
                                                                        row.length, kRefused))}));
  log_->Clear();

  const int readsBefore = port_.Calls("GCReadPort");
  EXPECT_EQ(row.call(feature), row.value);
  EXPECT_GT(port_.Calls("GCReadPort"), readsBefore) << "the failed read was cached";
  EXPECT_TRUE(Bodies().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryReadPath, ReadFailureTest, ::testing::ValuesIn(kReadPaths),
                         [](const auto& info) { return std::string(info.param.feature); });

}  // namespace
