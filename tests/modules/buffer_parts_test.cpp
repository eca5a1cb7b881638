// CBuffer's parts over the simulated producer: which parts a frame carries follows the
// camera's enabled components, every part's info and pattern reach the host with the frame it
// belongs to, a single-part frame has none, each part getter asks its own command and reports
// under its own context, and producers without the part entry points.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "frame/InternalAccess.h"

namespace {

using kdga_test::DeviceTreeTest;
using kdga_test::GenTLErrorLine;
using kdga_test::Lines;
using kdga_test::MissingEntryPointLine;
using kdga_test::OpenUpTo;
using KdGenericDeviceAccess::CBuffer;
namespace PartDataType = KdGenericDeviceAccess::PartDataType;

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;
constexpr std::uint64_t kPfncNamespace = KdGenericDeviceAccess::PixelFormatNamespace::kPfnc32Bit;

struct ExpectedPart {
  std::uint32_t component;  // also the data purpose ID
  std::uint32_t pixelFormat;
  std::int32_t dataType;
  std::uint32_t bytesPerPixel;
};

constexpr ExpectedPart kIntensity{0, KDSIM_PIXEL_MONO8, PartDataType::k2DImage, 1};
constexpr ExpectedPart kRange{1, KDSIM_PIXEL_COORD3D_C16, PartDataType::k3DImage, 2};
constexpr ExpectedPart kConfidence{2, KDSIM_PIXEL_CONFIDENCE8, PartDataType::kConfidenceMap, 1};
const char* const kComponentNames[] = {"Intensity", "Range", "Confidence"};

class BufferPartsTest : public DeviceTreeTest {
 protected:
  void Open(const std::string& producer = KDSIM_PRODUCER_PATH) {
    OpenTree(OpenUpTo::kStream, producer);
    ASSERT_NE(tree_.stream, nullptr);
  }

  // Sets ComponentEnable of each component through the remote device's features.
  void EnableComponents(const std::vector<bool>& enabled) {
    const auto remote = tree_.device->RemoteFeatureMap();
    ASSERT_NE(remote, nullptr);
    const auto selector = remote->Find("ComponentSelector");
    const auto enable = remote->Find("ComponentEnable");
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(enable, nullptr);
    // Enabling first, so that the last enabled component is never switched off on the way.
    for (const bool pass : {true, false}) {
      for (std::size_t c = 0; c < enabled.size(); ++c) {
        if (enabled[c] != pass) continue;
        ASSERT_TRUE(selector->SetEnumerationValue(kComponentNames[c]));
        ASSERT_TRUE(enable->SetBooleanValue(pass));
      }
    }
    log_->Clear();
  }

  // Buffers of the current payload size, each filled with one frame, in delivery order.
  std::vector<std::shared_ptr<CBuffer>> Acquire(std::size_t frames) {
    std::vector<std::shared_ptr<CBuffer>> buffers;
    const auto payload = static_cast<std::uint32_t>(tree_.stream->GetPayloadSize());
    for (std::size_t i = 0; i < frames; ++i) {
      buffers.push_back(tree_.stream->CreateBuffer(payload));
      EXPECT_NE(buffers.back(), nullptr);
      if (!buffers.back()) return {};
      EXPECT_TRUE(buffers.back()->Queue());
    }
    EXPECT_TRUE(tree_.stream->StartAcquisition());
    EXPECT_TRUE(Eventually([&] { return tree_.stream->GetAwaitingDeliveryBuffers() == frames; }));
    EXPECT_TRUE(tree_.stream->StopAcquisition());
    log_->Clear();
    return buffers;
  }
};

struct LayoutCase {
  const char* name;
  std::vector<bool> enabled;
  std::vector<ExpectedPart> parts;
};

TEST_F(BufferPartsTest, EnabledComponentsArriveAsPartsWithTheirFrame) {
  const LayoutCase cases[] = {
      {"all three", {true, true, true}, {kIntensity, kRange, kConfidence}},
      {"range alone", {false, true, false}, {kRange}},
      {"intensity and confidence", {true, false, true}, {kIntensity, kConfidence}},
  };
  sim_.SetCameraGeometry(kWidth, kHeight, KDSIM_PIXEL_MONO8);
  Open();
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    EnableComponents(c.enabled);
    std::uint64_t payload = 0;
    for (const ExpectedPart& part : c.parts) payload += kWidth * kHeight * part.bytesPerPixel;
    EXPECT_EQ(tree_.stream->GetPayloadSize(), payload);
    EXPECT_EQ(tree_.device->RemoteFeatureMap()->Find("PayloadSize")->GetIntegerValue(),
              static_cast<std::int64_t>(payload));

    const auto buffers = Acquire(2);
    ASSERT_EQ(buffers.size(), 2u);
    for (const auto& buffer : buffers) {
      const std::uint64_t frameID = buffer->GetFrameID();
      ASSERT_EQ(buffer->GetNumParts(), c.parts.size());
      auto* next = static_cast<std::uint8_t*>(buffer->GetMemoryPointer());
      for (std::uint32_t k = 0; k < c.parts.size(); ++k) {
        SCOPED_TRACE(k);
        const ExpectedPart& part = c.parts[k];
        const std::uint64_t size = kWidth * kHeight * part.bytesPerPixel;
        // Planes lie one after another in the buffer.
        EXPECT_EQ(buffer->GetPartDataPointer(k), next);
        EXPECT_EQ(buffer->GetPartSize(k), size);
        EXPECT_EQ(buffer->GetPartDataType(k), static_cast<std::uint64_t>(part.dataType));
        EXPECT_EQ(buffer->GetPartPixelFormat(k), part.pixelFormat);
        EXPECT_EQ(buffer->GetPartPixelFormatNamespace(k), kPfncNamespace);
        EXPECT_EQ(buffer->GetPartWidth(k), kWidth);
        EXPECT_EQ(buffer->GetPartHeight(k), kHeight);
        EXPECT_EQ(buffer->GetPartXOffset(k), 0u);
        EXPECT_EQ(buffer->GetPartYOffset(k), 0u);
        EXPECT_EQ(buffer->GetPartXPadding(k), 0u);
        EXPECT_EQ(buffer->GetPartSourceID(k), 0u);
        EXPECT_EQ(buffer->GetPartRegionID(k), 0u);
        EXPECT_EQ(buffer->GetPartDataPurposeID(k), part.component);
        EXPECT_EQ(buffer->GetPartDeliveredImageHeight(k), kHeight);
        EXPECT_TRUE(kdsim::CheckPattern(buffer->GetPartDataPointer(k), size, frameID, kWidth,
                                        kHeight, part.pixelFormat));
        next += size;
      }
    }
    ASSERT_TRUE(tree_.stream->DiscardAllBuffers());
    for (const auto& buffer : buffers) EXPECT_TRUE(tree_.stream->RevokeBuffer(buffer));
    EXPECT_TRUE(log_->Lines().empty());
  }
}

TEST_F(BufferPartsTest, SinglePartFrameHasNoPartsAndNeverAsksForThem) {
  sim_.SetCameraGeometry(kWidth, kHeight, KDSIM_PIXEL_MONO8);
  Open();
  const auto buffers = Acquire(1);
  ASSERT_EQ(buffers.size(), 1u);
  EXPECT_EQ(buffers[0]->GetNumParts(), 0u);
  EXPECT_EQ(sim_.CallCount("DSGetNumBufferParts"), 0u);
  EXPECT_TRUE(log_->Lines().empty());
  // Asked anyway, the producer refuses the index.
  EXPECT_EQ(buffers[0]->GetPartWidth(0), 0u);
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1017, "DSGetBufferPartInfo", "CBuffer GetPartWidth")});
}

TEST_F(BufferPartsTest, TheLastEnabledComponentCannotBeSwitchedOff) {
  Open();
  const auto remote = tree_.device->RemoteFeatureMap();
  ASSERT_TRUE(remote->Find("ComponentSelector")->SetEnumerationValue("Intensity"));
  EXPECT_FALSE(remote->Find("ComponentEnable")->SetBooleanValue(false));
  EXPECT_TRUE(remote->Find("ComponentEnable")->GetBooleanValue());
  EXPECT_EQ(tree_.stream->GetPayloadSize(), 640u * 480u);
}

using PartGetter = std::function<std::uint64_t(CBuffer&, std::uint32_t)>;

struct PartGetterCase {
  const char* name;
  std::int32_t command;
  PartGetter get;
};

std::vector<PartGetterCase> PartGetterCases() {
  auto number = [](std::uint64_t (CBuffer::*getter)(std::uint32_t)) {
    return PartGetter([getter](CBuffer& buffer, std::uint32_t k) { return (buffer.*getter)(k); });
  };
  return {
      {"GetPartDataPointer", GenTL::BUFFER_PART_INFO_BASE,
       [](CBuffer& buffer, std::uint32_t k) {
         return reinterpret_cast<std::uintptr_t>(buffer.GetPartDataPointer(k));
       }},
      {"GetPartSize", GenTL::BUFFER_PART_INFO_DATA_SIZE, number(&CBuffer::GetPartSize)},
      {"GetPartDataType", GenTL::BUFFER_PART_INFO_DATA_TYPE, number(&CBuffer::GetPartDataType)},
      {"GetPartPixelFormat", GenTL::BUFFER_PART_INFO_DATA_FORMAT,
       number(&CBuffer::GetPartPixelFormat)},
      {"GetPartPixelFormatNamespace", GenTL::BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE,
       number(&CBuffer::GetPartPixelFormatNamespace)},
      {"GetPartWidth", GenTL::BUFFER_PART_INFO_WIDTH, number(&CBuffer::GetPartWidth)},
      {"GetPartHeight", GenTL::BUFFER_PART_INFO_HEIGHT, number(&CBuffer::GetPartHeight)},
      {"GetPartXOffset", GenTL::BUFFER_PART_INFO_XOFFSET, number(&CBuffer::GetPartXOffset)},
      {"GetPartYOffset", GenTL::BUFFER_PART_INFO_YOFFSET, number(&CBuffer::GetPartYOffset)},
      {"GetPartXPadding", GenTL::BUFFER_PART_INFO_XPADDING, number(&CBuffer::GetPartXPadding)},
      {"GetPartSourceID", GenTL::BUFFER_PART_INFO_SOURCE_ID, number(&CBuffer::GetPartSourceID)},
      {"GetPartRegionID", GenTL::BUFFER_PART_INFO_REGION_ID, number(&CBuffer::GetPartRegionID)},
      {"GetPartDataPurposeID", GenTL::BUFFER_PART_INFO_DATA_PURPOSE_ID,
       number(&CBuffer::GetPartDataPurposeID)},
      {"GetPartDeliveredImageHeight", GenTL::BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT,
       number(&CBuffer::GetPartDeliveredImageHeight)},
  };
}

TEST_F(BufferPartsTest, EachPartGetterAsksItsCommandAndReportsUnderItsName) {
  Open();
  EnableComponents({true, true, false});
  const auto buffers = Acquire(1);
  ASSERT_EQ(buffers.size(), 1u);
  CBuffer& buffer = *buffers[0];
  for (const auto& c : PartGetterCases()) {
    SCOPED_TRACE(c.name);
    c.get(buffer, 1);
    EXPECT_EQ(sim_.LastCallArg("DSGetBufferPartInfo", 0), 1u);
    EXPECT_EQ(sim_.LastCallArg("DSGetBufferPartInfo", 1), static_cast<std::uint64_t>(c.command));
  }
  EXPECT_TRUE(log_->Lines().empty());

  sim_.InjectResult("DSGetBufferPartInfo", GenTL::GC_ERR_INVALID_PARAMETER);
  for (const auto& c : PartGetterCases()) {
    SCOPED_TRACE(c.name);
    log_->Clear();
    EXPECT_EQ(c.get(buffer, 1), 0u);
    EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1009, "DSGetBufferPartInfo",
                                             std::string("CBuffer ") + c.name)});
  }
}

TEST_F(BufferPartsTest, CountFailures) {
  Open();
  EnableComponents({true, true, true});
  const auto buffers = Acquire(1);
  ASSERT_EQ(buffers.size(), 1u);
  struct Case {
    const char* entryPoint;
  } const cases[] = {{"DSGetBufferInfo"}, {"DSGetNumBufferParts"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entryPoint);
    log_->Clear();
    sim_.InjectResult(c.entryPoint, GenTL::GC_ERR_IO, /*skipCalls=*/0, /*times=*/1);
    EXPECT_EQ(buffers[0]->GetNumParts(), 0u);
    EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1010, c.entryPoint, "CBuffer GetNumParts")});
  }
}

TEST_F(BufferPartsTest, WithoutPartEntryPointsEachAskIsAMissingEntryPoint) {
  struct Case {
    const char* producer;
    const char* missing;
  } const cases[] = {
      {KDSIM_PRODUCER_WITHOUT_DSGetNumBufferParts_PATH, "DSGetNumBufferParts"},
      {KDSIM_PRODUCER_WITHOUT_DSGetBufferPartInfo_PATH, "DSGetBufferPartInfo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    UseVariant(c.producer);
    Open(c.producer);
    EnableComponents({true, true, true});
    const auto buffers = Acquire(1);  // creating the buffer writes no line
    ASSERT_EQ(buffers.size(), 1u);
    CBuffer& buffer = *buffers[0];
    // One of the two still answers: the count or the part's info.
    const bool countMissing = std::string(c.missing) == "DSGetNumBufferParts";
    EXPECT_EQ(buffer.GetNumParts(), countMissing ? 0u : 3u);
    EXPECT_EQ(buffer.GetPartSize(0), countMissing ? 640u * 480u : 0u);
    EXPECT_EQ(Bodies(), Lines{MissingEntryPointLine(c.missing)});
    tree_ = {};
  }
}

}  // namespace
