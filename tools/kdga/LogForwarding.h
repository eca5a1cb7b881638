#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace KdGenericDeviceAccess {
class CLogQueue;
}

namespace kdga {

// Registers a log queue with the library that counts its lines (ReadWatch.h) and, with --log,
// prints them to standard error as they arrive. The library never waits on the queue, so a small
// thread drains it.
class LogForwarder {
 public:
  explicit LogForwarder(bool enabled, std::FILE* out = stderr);
  ~LogForwarder();
  LogForwarder(const LogForwarder&) = delete;
  LogForwarder& operator=(const LogForwarder&) = delete;

 private:
  void Drain();

  std::FILE* out_;
  std::shared_ptr<KdGenericDeviceAccess::CLogQueue> queue_;
  std::atomic<bool> stopping_{false};
  std::thread drainer_;
};

}  // namespace kdga
