// Fixture of the end-to-end tests: the simulated camera reset around each test, a recording
// log, the module tree opened as a host opens it, features looked up by name, and an
// acquisition loop that takes frames through the host API.
#pragma once

#include <gtest/gtest.h>

#include <GenTL/GenTL.h>
#include <KdGenericDeviceAccess/KdGenericDeviceAccess.h>
#include <KdSimLoader.h>
#include <KdSimPattern.h>
#include <KdSimRegisters.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ExpectedLines.h"
#include "RecordingLog.h"

namespace kdga_test {

namespace kdga = KdGenericDeviceAccess;
using Lines = std::vector<std::string>;

// The producer stays loaded for the whole program: its world lives as long as the process,
// and unloading it between tests would only leave that memory unreachable.
const kdsim::Control& Camera();

// The feature of that name in the map; throws (failing the test) when there is none.
kdga::CFeature& FeatureOf(const kdga::CFeatureMap& map, const std::string& name);
// Whether the map has a feature of that name.
bool HasFeature(const kdga::CFeatureMap& map, const std::string& name);
// The names of a feature list, in order.
std::vector<std::string> NamesOf(const kdga::FeatureList& features);
// "RW", "RO", "WO" or "NA", from the feature's access tests.
std::string AccessOf(kdga::CFeature& feature);

// The two lines of a register write the producer refused, inside the feature operation.
// `address` and `length` are the register's the write went to.
Lines RefusedWriteLines(std::int32_t code, const std::string& operation, std::uint64_t address,
                        std::int64_t length);

// One module tree of the simulated producer: system, interface, device and its first stream.
struct Tree {
  std::shared_ptr<kdga::CSystem> system;
  std::shared_ptr<kdga::CInterface> interface;
  std::shared_ptr<kdga::CDevice> device;
  std::shared_ptr<kdga::CDataStream> stream;
};

class HostTest : public kdga_test::LoggingTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens system, first interface, device SimDev0 with `access` and the description
  // transformations, and its first stream, each step expected to succeed. The log keeps what
  // the opening wrote.
  Tree& OpenTree(std::int32_t access = GenTL::DEVICE_ACCESS_EXCLUSIVE,
                 kdga::StringMapping device = {}, kdga::StringMapping remote = {});
  // A feature of the open device's remote map.
  kdga::CFeature& Remote(const std::string& name) const;

  Tree tree_;
};

// The host's acquisition loop over one open stream: payload-size buffers announced, the
// new-buffer event registered and every buffer queued at construction; everything undone,
// in the usual order, at destruction.
class Acquisition {
 public:
  explicit Acquisition(std::shared_ptr<kdga::CDataStream> stream, std::size_t buffers = 4);
  ~Acquisition();
  Acquisition(const Acquisition&) = delete;
  Acquisition& operator=(const Acquisition&) = delete;

  // Whether construction announced, registered and queued everything.
  bool Ready() const { return ready_; }
  bool Start();
  bool Stop();
  // The next filled buffer, or nullptr when none arrived within `timeout`.
  std::shared_ptr<kdga::CBuffer> NextFrame(std::chrono::milliseconds timeout);
  // Queues a taken buffer again.
  bool Requeue(const std::shared_ptr<kdga::CBuffer>& buffer) { return buffer->Queue(); }

 private:
  std::shared_ptr<kdga::CDataStream> stream_;
  kdga::BufferList buffers_;
  std::shared_ptr<kdga::CEvent> event_;
  bool ready_ = false;
  bool started_ = false;
};

// The camera's pixel format code of a buffer (BUFFER_INFO_PIXELFORMAT), 0 when unknown.
std::uint64_t PixelFormatOf(kdga::CBuffer& buffer);

// Expects a complete frame of this geometry holding the camera's test pattern.
void ExpectFrame(kdga::CBuffer& buffer, std::uint32_t width, std::uint32_t height,
                 std::uint32_t pixelFormat);

}  // namespace kdga_test
