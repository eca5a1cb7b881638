// Register writes the producer refuses: the feature operation returns false, the log holds the
// port adapter's GenTL error line and the operation's caught-failure line, and the value the
// host reads back is still the camera's.
#include <functional>

#include "HostTest.h"

namespace {

using kdga_test::HostTest;
using kdga_test::kdga::CFeature;

// One write per feature kind is run against two sources of refusal: a device opened read-only and
// an injected failure of the port call. Each row carries the write, the register address and
// length the log should name, and a check that the value is unchanged. ExpectRefused runs these in
// a fixed order and empties the log between them, so each step answers only for its own lines. A
// last test follows a refused width on to the payload size and a grabbed frame.
struct Write {
  const char* feature;
  const char* operation;
  std::uint64_t address;  // of the register written
  std::int64_t length;
  std::function<bool(CFeature&)> write;
  std::function<void(CFeature&)> expectUnchanged;
};

// Names the operation and the feature when GoogleTest prints the parameter.
void PrintTo(const Write& row, std::ostream* out) {
  *out << row.operation << " " << row.feature;
}

// The length is that of the register, not of the value given: "cam1" has four characters, yet 32
// bytes are written. Gain takes 8 bytes, the integer, enumeration and command registers 4. The
// command row has no value to read back, so its check is empty.
const Write kWrites[] = {
    {"Width", "SetIntegerValue", KDSIM_REG_WIDTH, 4,
     [](CFeature& f) { return f.SetIntegerValue(320); },
     [](CFeature& f) { EXPECT_EQ(f.GetIntegerValue(), 640); }},
    {"PixelFormat", "SetEnumerationValue", KDSIM_REG_PIXEL_FORMAT, 4,
     [](CFeature& f) { return f.SetEnumerationValue("RGB8"); },
     [](CFeature& f) { EXPECT_EQ(f.GetEnumerationValue(), "Mono8"); }},
    {"Gain", "SetFloatValue", KDSIM_REG_GAIN, 8, [](CFeature& f) { return f.SetFloatValue(12.0); },
     [](CFeature& f) { EXPECT_DOUBLE_EQ(f.GetFloatValue(), 0.0); }},
    {"DeviceUserID", "SetStringValue", KDSIM_REG_DEVICE_USER_NAME, 32,
     [](CFeature& f) { return f.SetStringValue("cam1"); },
     [](CFeature& f) { EXPECT_EQ(f.GetStringValue(), ""); }},
    {"AcquisitionStop", "ExecuteCommand", KDSIM_REG_ACQUISITION_STOP, 4,
     [](CFeature& f) { return f.ExecuteCommand(); }, [](CFeature&) {}},
};

class RefusedWrite : public HostTest, public testing::WithParamInterface<Write> {
 protected:
  // The caller must already have opened the tree and arranged the refusal. The expected GenTL code
  // is the only part that differs between the two tests.
  void ExpectRefused(std::int32_t code) {
    const Write& row = GetParam();
    log_->Clear();
    EXPECT_FALSE(row.write(Remote(row.feature)));
    EXPECT_EQ(Bodies(), kdga_test::RefusedWriteLines(code, row.operation, row.address, row.length));
    // Emptied again so that the check after the read-back shows that reading still works without
    // logging anything.
    log_->Clear();
    row.expectUnchanged(Remote(row.feature));
    EXPECT_EQ(Bodies(), kdga_test::Lines{});
  }
};

TEST_P(RefusedWrite, ByADeviceOpenedReadOnly) {
  // The write does get as far as the producer, which answers with access denied; the expected
  // lines therefore hold a port address and length.
  ASSERT_TRUE(OpenTree(GenTL::DEVICE_ACCESS_READONLY).device);
  ExpectRefused(GenTL::GC_ERR_ACCESS_DENIED);
}

TEST_P(RefusedWrite, ByAnInjectedPortFailure) {
  ASSERT_TRUE(OpenTree(GenTL::DEVICE_ACCESS_CONTROL).device);
  // Injected after the tree is open, so that no port write made while opening can use up the
  // single failure.
  ASSERT_EQ(kdga_test::Camera().InjectResult("GCWritePort", GenTL::GC_ERR_IO, 0, 1), 0);
  ExpectRefused(GenTL::GC_ERR_IO);
  // The injection was for one call: the same write now goes through.
  EXPECT_TRUE(GetParam().write(Remote(GetParam().feature)));
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

INSTANTIATE_TEST_SUITE_P(Remote, RefusedWrite, testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(HostTest, ARefusedGeometryWriteLeavesPayloadAndFramesAsTheyWere) {
  ASSERT_TRUE(OpenTree(GenTL::DEVICE_ACCESS_CONTROL).stream);
  // The one injected failure is spent on the Width write below, so the port writes of the later
  // acquisition are not affected.
  ASSERT_EQ(kdga_test::Camera().InjectResult("GCWritePort", GenTL::GC_ERR_ACCESS_DENIED, 0, 1), 0);
  log_->Clear();
  EXPECT_FALSE(Remote("Width").SetIntegerValue(64));
  EXPECT_EQ(Bodies(), kdga_test::RefusedWriteLines(GenTL::GC_ERR_ACCESS_DENIED, "SetIntegerValue",
                                                   KDSIM_REG_WIDTH, 4));
  log_->Clear();
  // The camera's and the stream's sizes are both checked, since a width of 64 taken over by either
  // one would give 64 * 480 = 30720.
  EXPECT_EQ(Remote("PayloadSize").GetIntegerValue(), 640 * 480);
  EXPECT_EQ(tree_.stream->GetPayloadSize(), 640u * 480u);
  kdga_test::Acquisition acquisition(tree_.stream, 2);
  ASSERT_TRUE(acquisition.Ready());
  ASSERT_TRUE(acquisition.Start());
  // The frame is the final proof that the camera itself still works at 640 by 480, whatever the
  // host's features say.
  const auto frame = acquisition.NextFrame(std::chrono::seconds(5));
  ASSERT_NE(frame, nullptr);
  kdga_test::ExpectFrame(*frame, 640, 480, KDSIM_PIXEL_MONO8);
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

}  // namespace
