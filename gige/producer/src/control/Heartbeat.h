// Keeps control of a device: reads the control privilege register at a third of the device's
// heartbeat timeout, on its own thread, until stopped. Stop() wakes and joins it at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace kdgige {

class ControlChannel;

class Heartbeat {
 public:
  ~Heartbeat() { Stop(); }
  void Start(std::shared_ptr<ControlChannel> channel, std::chrono::milliseconds interval);
  void Stop();
  // Beats in a row that found no answer: the device may have taken control away.
  int Failures() const { return failures_.load(); }

 private:
  void Run(std::shared_ptr<ControlChannel> channel, std::chrono::milliseconds interval);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<int> failures_{0};
  std::thread thread_;
};

}  // namespace kdgige
