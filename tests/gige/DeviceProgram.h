// Our device's program (kdga-gev-device) as a child process of the test, started with the
// flags given and stopped by its pid when the object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kdgige::test {

class DeviceProgram {
 public:
  // Waits until the program says it serves; it ends by itself after `seconds` in any case.
  DeviceProgram(const std::string& program, const std::vector<std::string>& flags,
                int seconds = 120);
  ~DeviceProgram();
  DeviceProgram(const DeviceProgram&) = delete;
  DeviceProgram& operator=(const DeviceProgram&) = delete;
  bool Ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace kdgige::test
