/*
 * Carries out the steps that the end-to-end tests share, against one simulated camera used by the
 * whole process. HostTest resets the camera around each test and opens the module tree from system
 * to stream, and Acquisition takes frames from that stream. Setup problems are reported as test
 * failures without stopping the caller, so a test must check the stream or Ready() before going
 * on. The remaining helpers turn features, log lines and frames into values that a test can
 * compare.
 */
#include "HostTest.h"

#include <cstring>
#include <stdexcept>
#include <thread>

namespace kdga_test {

namespace {
constexpr std::uint64_t kListTimeoutMs = 0;
}  // namespace

const kdsim::Control& Camera() {
  // The static pointer is set on the first call and its object is never deleted, so no destructor
  // unloads the producer at exit.
  static const kdsim::Control* const control = new kdsim::Control(KDSIM_PRODUCER_PATH);
  return *control;
}

// The returned reference carries no ownership; don't keep it beyond the tree whose map it came
// from.
kdga::CFeature& FeatureOf(const kdga::CFeatureMap& map, const std::string& name) {
  if (const auto feature = map.Find(name)) return *feature;
  throw std::out_of_range("no feature '" + name + "' in the map");
}

bool HasFeature(const kdga::CFeatureMap& map, const std::string& name) {
  return map.Find(name) != nullptr;
}

std::vector<std::string> NamesOf(const kdga::FeatureList& features) {
  std::vector<std::string> names;
  for (const auto& feature : features) names.push_back(feature->GetName().value_or("(no name)"));
  return names;
}

// Availability is asked first and decides alone when it is false. A feature that is available but
// neither readable nor writeable also gives "NA".
std::string AccessOf(kdga::CFeature& feature) {
  if (!feature.IsAvailable()) return "NA";
  if (feature.IsReadable()) return feature.IsWriteable() ? "RW" : "RO";
  return feature.IsWriteable() ? "WO" : "NA";
}

// The producer's own error line comes first, then the failure caught around the feature operation:
// "SetIntegerValue" is reported as "CFeature SetIntegerValue".
Lines RefusedWriteLines(std::int32_t code, const std::string& operation, std::uint64_t address,
                        std::int64_t length) {
  return {
      GenTLErrorLine(code, "GCWritePort", "CTransportLayer Write"),
      CaughtFailureLine("CFeature " + operation, TransportFailure("Write", address, length, code))};
}

void HostTest::SetUp() {
  Camera().Reset();
  LoggingTest::SetUp();
}

void HostTest::TearDown() {
  // The fixture's modules go before the logging teardown and the camera reset, so that neither
  // runs with this tree still open.
  tree_ = {};  // destroying the system closes everything below it at the producer
  LoggingTest::TearDown();
  Camera().Reset();
}

// Fatal assertions need a void function, so a failure is recorded here and the tree returned as
// far as it got. An unset stream tells the caller that opening ended early.
Tree& HostTest::OpenTree(std::int32_t access, kdga::StringMapping device,
                         kdga::StringMapping remote) {
  tree_.system = std::make_shared<kdga::CSystem>(KDSIM_PRODUCER_PATH);
  if (!tree_.system->Open() || !tree_.system->UpdateInterfaces(kListTimeoutMs) ||
      !tree_.system->Interfaces() || tree_.system->Interfaces()->empty()) {
    ADD_FAILURE() << "no interface";
    return tree_;
  }
  tree_.interface = tree_.system->Interfaces()->front();
  EXPECT_TRUE(tree_.interface->Open());
  EXPECT_TRUE(tree_.interface->UpdateDevices(kListTimeoutMs));
  for (const auto& candidate : tree_.interface->Devices()) {
    if (candidate->GetID() == "SimDev0") tree_.device = candidate;
  }
  if (!tree_.device) {
    ADD_FAILURE() << "no device SimDev0";
    return tree_;
  }
  // Starts at -1 so that the check for 0 also proves that Open wrote the code.
  std::int32_t error = -1;
  EXPECT_TRUE(tree_.device->Open(access, std::move(device), std::move(remote), error));
  EXPECT_EQ(error, 0);
  if (tree_.device->Datastreams().empty()) {
    ADD_FAILURE() << "the device has no data stream";
    return tree_;
  }
  tree_.stream = tree_.device->Datastreams().front();
  EXPECT_TRUE(tree_.stream->Open());
  return tree_;
}

// Both exceptions fail the test, but logic_error points to a tree that isn't open and out_of_range
// to an unknown name.
kdga::CFeature& HostTest::Remote(const std::string& name) const {
  if (!tree_.device || !tree_.device->RemoteFeatureMap()) {
    throw std::logic_error("no open device with a remote map");
  }
  return FeatureOf(*tree_.device->RemoteFeatureMap(), name);
}

Acquisition::Acquisition(std::shared_ptr<kdga::CDataStream> stream, std::size_t buffers)
    : stream_(std::move(stream)) {
  const std::uint64_t payloadSize = stream_->GetPayloadSize();
  // CreateBuffer is given 32 bits: a size of 4294967297 would be cut to 1 by the cast below.
  if (payloadSize == 0 || payloadSize > UINT32_MAX) {
    ADD_FAILURE() << "unusable payload size " << payloadSize;
    return;
  }
  for (std::size_t i = 0; i < buffers; ++i) {
    auto buffer = stream_->CreateBuffer(static_cast<std::uint32_t>(payloadSize));
    if (!buffer) {
      ADD_FAILURE() << "cannot announce buffer " << i;
      return;
    }
    buffers_.push_back(std::move(buffer));
  }
  // The event is registered before any buffer is queued, so it is in place before one can be
  // filled. An early return leaves ready_ false, and the destructor still undoes the steps already
  // taken.
  event_ = kdga::CEventManager::RegisterEvent(stream_, GenTL::EVENT_NEW_BUFFER);
  if (!event_) {
    ADD_FAILURE() << "cannot register the new-buffer event";
    return;
  }
  for (const auto& buffer : buffers_) {
    if (!buffer->Queue()) {
      ADD_FAILURE() << "cannot queue a buffer";
      return;
    }
  }
  ready_ = true;
}

// Undoes construction according to what was reached: the stream is stopped only if it is still
// started, buffers are discarded before they are revoked, and the event goes last.
Acquisition::~Acquisition() {
  if (started_) {
    EXPECT_TRUE(stream_->StopAcquisition());
  }
  if (!buffers_.empty()) {
    EXPECT_TRUE(stream_->DiscardAllBuffers());
  }
  for (const auto& buffer : buffers_) EXPECT_TRUE(stream_->RevokeBuffer(buffer));
  if (event_) kdga::CEventManager::UnregisterEvent(event_);
}

bool Acquisition::Start() {
  started_ = stream_->StartAcquisition();
  return started_;
}

bool Acquisition::Stop() {
  const bool stopped = stream_->StopAcquisition();
  // A failed stop keeps started_ set, so the destructor tries once more.
  if (stopped) started_ = false;
  return stopped;
}

std::shared_ptr<kdga::CBuffer> Acquisition::NextFrame(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The stream is polled before the deadline is checked, so even a zero timeout looks once. A
  // returned buffer is not queued again here; the caller does that with Requeue.
  do {
    if (auto buffer = stream_->GetFilledBuffer(buffers_, event_)) return buffer;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  } while (std::chrono::steady_clock::now() < deadline);
  return nullptr;
}

std::uint64_t PixelFormatOf(kdga::CBuffer& buffer) {
  const auto bytes =
      buffer.GetCustomInfoData(GenTL::BUFFER_INFO_PIXELFORMAT, sizeof(std::uint64_t));
  std::uint64_t format = 0;
  // A missing value or one of another size leaves 0; the size test also keeps memcpy within the
  // data.
  if (bytes && bytes->size() == sizeof format) std::memcpy(&format, bytes->data(), sizeof format);
  return format;
}

void ExpectFrame(kdga::CBuffer& buffer, std::uint32_t width, std::uint32_t height,
                 std::uint32_t pixelFormat) {
  const std::uint64_t frameId = buffer.GetFrameID();
  EXPECT_EQ(buffer.GetWidth(), width) << "frame " << frameId;
  EXPECT_EQ(buffer.GetHeight(), height) << "frame " << frameId;
  EXPECT_EQ(PixelFormatOf(buffer), pixelFormat) << "frame " << frameId;
  EXPECT_FALSE(buffer.IsIncomplete()) << "frame " << frameId;
  const std::uint64_t imageSize = kdsim::ImageSize(width, height, pixelFormat);
  // Fatal, because the pattern check below reads imageSize bytes from the buffer. It leaves only
  // this function, and the calling test goes on.
  ASSERT_EQ(buffer.GetSizeFilled(), imageSize) << "frame " << frameId;
  EXPECT_TRUE(kdsim::CheckPattern(buffer.GetMemoryPointer(), static_cast<std::size_t>(imageSize),
                                  frameId, width, height, pixelFormat))
      << "frame " << frameId << " does not hold its pattern";
}

}  // namespace kdga_test
