// Keeps control of a device: reads the control privilege register at a third of the device's
// heartbeat timeout, on its own thread, until stopped. Stop() wakes and joins it at once.
// When control is lost (the device refuses the read, its register no longer shows a
// controller, or it stays silent for its whole heartbeat timeout) it says so once, until a
// beat finds control held again.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <GenTL/GenTL.h>

namespace kdgige {

class ControlChannel;

class Heartbeat {
 public:
  // Called on the heartbeat's thread: the GenTL error that stands for the loss, and why.
  using LostControl = std::function<void(GenTL::GC_ERROR code, const std::string& why)>;

  ~Heartbeat() { Stop(); }
  void Start(std::shared_ptr<ControlChannel> channel, std::chrono::milliseconds timeout,
             LostControl lost);
  void Stop();
  // Beats in a row that found no answer: the device may have taken control away.
  int Failures() const { return failures_.load(); }
  static std::chrono::milliseconds Interval(std::chrono::milliseconds timeout);

 private:
  void Run(const std::shared_ptr<ControlChannel>& channel, std::chrono::milliseconds timeout,
           const LostControl& lost);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<int> failures_{0};
  std::thread thread_;
};

}  // namespace kdgige
