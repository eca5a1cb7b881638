// A producer that lies about numbers: counts far above what it lists, payload and buffer sizes
// near or beyond 4 GiB, custom buffer information that does not fit. The library reports the
// failure the lie leads to, keeps its lists, and never reads past a buffer it allocated.
#include <functional>
#include <string>

#include "HardeningFixture.h"

namespace kdga_test {
namespace {

// Counts of children that the producer then does not list.
struct CountLie {
  const char* name;
  Level level;
  const char* countEntryPoint;
  // Runs the update under the lie; true when it reported success.
  std::function<bool(Tree&)> update;
  std::function<std::vector<const void*>(Tree&)> children;
  bool expectedResult;
  Lines expectedLines;
};

std::vector<const void*> Interfaces(Tree& t) {
  std::vector<const void*> objects;
  for (const auto& i : *t.system->Interfaces()) objects.push_back(i.get());
  return objects;
}

std::vector<const void*> Devices(Tree& t) {
  std::vector<const void*> objects;
  for (const auto& d : t.interface->Devices()) objects.push_back(d.get());
  return objects;
}

const CountLie kCountLies[] = {
    {"Interfaces",
     Level::kInterface,
     "TLGetNumInterfaces",
     [](Tree& t) { return t.system->UpdateInterfaces(0); },
     Interfaces,
     false,
     {GenTLErrorLine(GenTL::GC_ERR_INVALID_INDEX, "TLGetInterfaceID", "CSystem UpdateInterfaces")}},
    {"Devices",
     Level::kDeviceListed,
     "IFGetNumDevices",
     [](Tree& t) { return t.interface->UpdateDevices(0); },
     Devices,
     false,
     {GenTLErrorLine(GenTL::GC_ERR_INVALID_INDEX, "IFGetDeviceID", "CInterface UpdateDevices")}},
    // The device keeps the streams listed before the failing index, and its Open goes on.
    {"DataStreams",
     Level::kDeviceListed,
     "DevGetNumDataStreams",
     [](Tree& t) {
       std::int32_t error = -1;
       return t.device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error);
     },
     nullptr,
     true,
     {GenTLErrorLine(GenTL::GC_ERR_INVALID_INDEX, "DevGetDataStreamID", "CDevice GetDatastreams")}},
};

const std::uint64_t kHugeCounts[] = {1000, 0xFFFFFFFFu};

class HostileCountTest : public HardeningTest,
                         public ::testing::WithParamInterface<std::tuple<CountLie, std::uint64_t>> {
};

TEST_P(HostileCountTest, StopsAtTheFirstMissingChild) {
  const auto& [lie, count] = GetParam();
  ASSERT_TRUE(OpenTree(lie.level));
  // A new interface makes the system's next update a real one.
  ASSERT_EQ(sim_.AddInterface("SimIF1", "Second", "Custom"), 0);
  const auto before = lie.children ? lie.children(tree_) : std::vector<const void*>{};
  ASSERT_EQ(hostile_.Lie(lie.countEntryPoint, KDSIM_LIE_VALUE, count), 0);

  EXPECT_EQ(lie.update(tree_), lie.expectedResult);
  Lines lines;
  for (const std::string& line : Bodies()) {
    if (line.find("No features could be found") == std::string::npos) lines.push_back(line);
  }
  EXPECT_EQ(lines, lie.expectedLines);
  if (lie.children) {
    EXPECT_EQ(lie.children(tree_), before);
  } else {
    ASSERT_EQ(tree_.device->Datastreams().size(), 1u);
    EXPECT_EQ(tree_.device->Datastreams().front()->GetID(), "SimStream0");
  }
}

INSTANTIATE_TEST_SUITE_P(Lies, HostileCountTest,
                         ::testing::Combine(::testing::ValuesIn(kCountLies),
                                            ::testing::ValuesIn(kHugeCounts)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// Sizes are handed through at full width; announcing a buffer that large is the producer's to
// refuse.
TEST_F(HardeningTest, PayloadSizeNear4GiBIsReportedWhole) {
  ASSERT_TRUE(OpenTree(Level::kStream));
  for (const std::uint64_t payload : {std::uint64_t{0xFFFFFFFFu}, std::uint64_t{0x100000010u}}) {
    ASSERT_EQ(hostile_.Lie("DSGetInfo", KDSIM_LIE_VALUE, payload, GenTL::STREAM_INFO_PAYLOAD_SIZE),
              0);
    EXPECT_EQ(tree_.stream->GetPayloadSize(), payload);
  }
  EXPECT_EQ(tree_.stream->CreateBuffer(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(sim_.LastCallArg("DSAllocAndAnnounceBuffer", 0), 0xFFFFFFFFu);
  EXPECT_EQ(Bodies(), (Lines{GenTLErrorLine(GenTL::GC_ERR_OUT_OF_MEMORY, "DSAllocAndAnnounceBuffer",
                                            "CDataStream CreateBuffer")}));
}

TEST_F(HardeningTest, BufferSizesNear4GiBAreReportedWhole) {
  ASSERT_TRUE(OpenTree(Level::kBuffer));
  ASSERT_EQ(
      hostile_.Lie("DSGetBufferInfo", KDSIM_LIE_VALUE, 0xFFFFFFF0u, GenTL::BUFFER_INFO_SIZE_FILLED),
      0);
  ASSERT_EQ(hostile_.Lie("DSGetBufferInfo", KDSIM_LIE_VALUE, 0x1FFFFFFFFu, GenTL::BUFFER_INFO_SIZE),
            0);
  EXPECT_EQ(tree_.buffer->GetSizeFilled(), 0xFFFFFFF0u);
  EXPECT_EQ(tree_.buffer->GetSize(), 0x1FFFFFFFFu);
  EXPECT_EQ(Bodies(), Lines{});
}

// Custom information that does not fit the host's size: only what the buffer holds comes back.
struct CustomInfoLie {
  const char* name;
  std::int32_t lie;
  std::uint64_t amount;
  std::int32_t askedSize;
  std::vector<std::uint8_t> expected;
};

const CustomInfoLie kCustomInfoLies[] = {
    {"ShortBufferFilledAndFullSizeClaimed", KDSIM_LIE_SIZE_LESS, 1, 3, {'K', 'd', 'S'}},
    {"NoBufferAndASizeClaimed", KDSIM_LIE_SIZE_MORE, 100, 0, {}},
    {"LargeBufferPartlyFilled", KDSIM_LIE_SIZE_MORE, 100, 64, {'K', 'd', 'S', 'i', 'm', 0}},
};

class HostileCustomInfoTest : public HardeningTest,
                              public ::testing::WithParamInterface<CustomInfoLie> {};

TEST_P(HostileCustomInfoTest, KeepsToTheBuffer) {
  const CustomInfoLie& lie = GetParam();
  ASSERT_TRUE(OpenTree(Level::kBuffer));
  ASSERT_EQ(hostile_.Lie("DSGetBufferInfo", lie.lie, lie.amount, GenTL::BUFFER_INFO_CUSTOM_ID), 0);
  EXPECT_EQ(tree_.buffer->GetCustomInfoData(GenTL::BUFFER_INFO_CUSTOM_ID, lie.askedSize),
            lie.expected);
  EXPECT_EQ(Bodies(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Lies, HostileCustomInfoTest, ::testing::ValuesIn(kCustomInfoLies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HardeningTest, CustomInfoSizeIsWhatTheProducerClaims) {
  ASSERT_TRUE(OpenTree(Level::kBuffer));
  ASSERT_EQ(hostile_.Lie("DSGetBufferInfo", KDSIM_LIE_SIZE_MORE, 100, GenTL::BUFFER_INFO_CUSTOM_ID),
            0);
  EXPECT_EQ(tree_.buffer->GetCustomInfoSize(GenTL::BUFFER_INFO_CUSTOM_ID), 106u);
  EXPECT_EQ(Bodies(), Lines{});
}

}  // namespace
}  // namespace kdga_test
