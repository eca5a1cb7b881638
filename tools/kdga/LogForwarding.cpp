#include "LogForwarding.h"

#include "ReadWatch.h"

#include <chrono>
#include <string>

#include <KdGenericDeviceAccess/Globals.h>
#include <KdGenericDeviceAccess/LogQueue.h>

namespace kdga {

LogForwarder::LogForwarder(bool enabled, std::FILE* out) : out_(out) {
  // Lines are counted whether or not they are shown: they tell failed reads apart.
  if (!enabled) {
    WatchLibraryLines(nullptr);
    return;
  }
  queue_ = std::make_shared<KdGenericDeviceAccess::CLogQueue>();
  WatchLibraryLines(queue_);
  drainer_ = std::thread([this] {
    while (!stopping_.load()) {
      Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
}

LogForwarder::~LogForwarder() {
  if (!queue_) return;
  KdGenericDeviceAccess::CGlobals::RegisterLogger(nullptr);
  stopping_ = true;
  drainer_.join();
  Drain();
}

void LogForwarder::Drain() {
  std::string line;
  while (queue_->TryTake(line)) {
    std::fprintf(out_, "%s\n", line.c_str());
  }
  std::fflush(out_);
}

}  // namespace kdga
