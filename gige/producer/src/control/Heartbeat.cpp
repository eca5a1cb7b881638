/*
 * A worker thread sleeps on a condition variable for one interval, reads the privilege register
 * through the shared channel, and lets LossOf judge the outcome. Start and Stop control the thread
 * through stop_, which is guarded by the mutex while the thread runs. The mutex is released during
 * the register read and the callback, so Stop can set the flag meanwhile, though its join waits
 * for that beat to finish.
 */
#include "control/Heartbeat.h"

#include <algorithm>

#include "control/ControlChannel.h"
#include "protocol/Bootstrap.h"

namespace kdgige {
namespace {

namespace bs = protocol::bootstrap;

constexpr std::chrono::milliseconds kShortestBeat{100};

// Why a beat shows control lost; empty while it is held.
std::string LossOf(GenTL::GC_ERROR error, std::uint32_t privilege,
                   std::chrono::milliseconds unanswered, std::chrono::milliseconds timeout,
                   GenTL::GC_ERROR& code) {
  if (error == GenTL::GC_ERR_SUCCESS) {
    // Either privilege bit is enough to show that control is held.
    if (privilege & (bs::kPrivilegeExclusive | bs::kPrivilegeControl)) return {};
    code = GenTL::GC_ERR_ACCESS_DENIED;
    return "the device no longer grants control: its control privilege register reads 0";
  }
  // Any other error means that the device did answer and refused, so the loss is reported without
  // waiting for the timeout.
  if (error != GenTL::GC_ERR_TIMEOUT && error != GenTL::GC_ERR_IO) {
    code = error;
    return "the device refuses the heartbeat (GenTL error " + std::to_string(error) + ")";
  }
  // Silence counts only once it has lasted the whole timeout; single lost beats are tolerated.
  if (unanswered < timeout) return {};
  code = GenTL::GC_ERR_TIMEOUT;
  return "the device has not answered for " + std::to_string(unanswered.count()) +
         " ms, longer than its heartbeat timeout of " + std::to_string(timeout.count()) + " ms";
}

}  // namespace

std::chrono::milliseconds Heartbeat::Interval(std::chrono::milliseconds timeout) {
  // A timeout of 3000 ms gives a beat every 1000 ms; 200 ms would give 66 and is raised to 100.
  return std::max(kShortestBeat, timeout / 3);
}

void Heartbeat::Start(std::shared_ptr<ControlChannel> channel, std::chrono::milliseconds timeout,
                      LostControl lost) {
  // An earlier thread must be joined first: assigning to a joinable std::thread ends the process.
  Stop();
  stop_ = false;
  thread_ = std::thread([this, channel = std::move(channel), timeout, lost = std::move(lost)] {
    Run(channel, timeout, lost);
  });
}

void Heartbeat::Stop() {
  {
    // Setting the flag under the lock keeps the wake-up from falling between the worker's check of
    // stop_ and its wait.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Heartbeat::Run(const std::shared_ptr<ControlChannel>& channel,
                    std::chrono::milliseconds timeout, const LostControl& lost) {
  using Clock = std::chrono::steady_clock;
  auto lastAnswer = Clock::now();
  bool told = false;  // the loss is said once, until control is seen held again
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, Interval(timeout), [this] { return stop_; })) {
    lock.unlock();
    std::uint32_t privilege = 0;
    const GenTL::GC_ERROR error = channel->ReadRegister(bs::kControlPrivilege, privilege);
    const auto now = Clock::now();
    const bool answered = error != GenTL::GC_ERR_TIMEOUT && error != GenTL::GC_ERR_IO;
    failures_ = answered ? 0 : failures_ + 1;
    if (answered) lastAnswer = now;
    GenTL::GC_ERROR code = GenTL::GC_ERR_SUCCESS;
    const std::string why = LossOf(
        error, privilege, std::chrono::duration_cast<std::chrono::milliseconds>(now - lastAnswer),
        timeout, code);
    if (why.empty()) {
      // Only a successful read that shows control arms the report again; a short silence also
      // leaves why empty but proves nothing.
      if (error == GenTL::GC_ERR_SUCCESS) told = false;
    } else if (!told) {
      told = true;
      // This runs on the worker thread, so the callback must not call Stop, which would join the
      // thread with itself.
      if (lost) lost(code, why);
    }
    lock.lock();
  }
}

}  // namespace kdgige
