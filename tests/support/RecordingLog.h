// A log queue for tests that records every line, and helpers to read lines without their
// date and time prefix.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <iomanip>
#include <locale>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "KdGenericDeviceAccess/Globals.h"

namespace kdga_test {

class RecordingLog : public KdGenericDeviceAccess::ILogQueue {
 public:
  bool TryAdd(std::string line) noexcept override {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(line));
    return true;
  }
  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// The local date and time as the library writes it, `secondsAgo` seconds back.
inline std::string DateTimeAt(int secondsAgo) {
  const std::time_t when = std::time(nullptr) - secondsAgo;
  std::tm local{};
  localtime_r(&when, &local);
  std::ostringstream out;
  out.imbue(std::locale());
  out << std::put_time(&local, "%x %X");
  return out.str();
}

// The line without its "<date and time> - " prefix; the prefix must be the current local
// date and time (within the last few seconds). A line without one comes back unchanged
// with a test failure.
inline std::string WithoutPrefix(const std::string& line) {
  for (int secondsAgo = 0; secondsAgo <= 5; ++secondsAgo) {
    const std::string prefix = DateTimeAt(secondsAgo) + " - ";
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
  }
  ADD_FAILURE() << "no current date and time prefix in: " << line;
  return line;
}

// Every recorded line without its prefix.
inline std::vector<std::string> Bodies(const RecordingLog& log) {
  std::vector<std::string> bodies;
  for (const std::string& line : log.Lines()) bodies.push_back(WithoutPrefix(line));
  return bodies;
}

// Registers a recording log for the test's lifetime.
class LoggingTest : public ::testing::Test {
 protected:
  void SetUp() override { KdGenericDeviceAccess::CGlobals::RegisterLogger(log_); }
  void TearDown() override { KdGenericDeviceAccess::CGlobals::RegisterLogger(nullptr); }

  std::vector<std::string> Bodies() const { return kdga_test::Bodies(*log_); }

  std::shared_ptr<RecordingLog> log_ = std::make_shared<RecordingLog>();
};

}  // namespace kdga_test
