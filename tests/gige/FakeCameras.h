// Debian's fake GigE Vision cameras as child processes of the test (kdgige_fake_camera), each
// on one loopback address; stopped by their pids when the object goes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kdgige::test {

class FakeCameras {
 public:
  // Starts one camera per address with serial "GV0<n>", and waits until each serves; inside
  // the network namespace at `netns` (a /proc/<pid>/ns/net path) when one is given; free
  // running at `framesPerSecond` when above 0, else at the camera's own 25.
  explicit FakeCameras(const std::vector<std::string>& addresses, const std::string& netns = {},
                       double framesPerSecond = 0);
  ~FakeCameras();
  FakeCameras(const FakeCameras&) = delete;
  FakeCameras& operator=(const FakeCameras&) = delete;
  bool Ready() const { return ready_; }
  std::vector<pid_t> Pids() const {
    std::vector<pid_t> pids;
    for (const auto& c : children_) pids.push_back(c.pid);
    return pids;
  }

 private:
  struct Child {
    pid_t pid;
    int input;  // closing it ends the camera too
  };
  std::vector<Child> children_;
  bool ready_ = false;
};

// The pixel of the fake's diagonal ramp at default settings.
inline std::uint8_t FakePixel(std::size_t x, std::size_t y, std::uint64_t blockId) {
  return static_cast<std::uint8_t>((x + y + blockId) % 255);
}

}  // namespace kdgige::test
