#include "control/Heartbeat.h"

#include "control/ControlChannel.h"
#include "protocol/Bootstrap.h"

namespace kdgige {

void Heartbeat::Start(std::shared_ptr<ControlChannel> channel, std::chrono::milliseconds interval) {
  Stop();
  stop_ = false;
  thread_ = std::thread([this, channel = std::move(channel), interval] { Run(channel, interval); });
}

void Heartbeat::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Heartbeat::Run(std::shared_ptr<ControlChannel> channel, std::chrono::milliseconds interval) {
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, interval, [this] { return stop_; })) {
    lock.unlock();
    std::uint32_t privilege = 0;
    const bool answered =
        channel->ReadRegister(protocol::bootstrap::kControlPrivilege, privilege) == 0;
    failures_ = answered ? 0 : failures_ + 1;
    lock.lock();
  }
}

}  // namespace kdgige
