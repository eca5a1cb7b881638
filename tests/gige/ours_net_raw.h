// Takes CAP_NET_RAW out of the calling thread's effective capabilities for a scope, and gives it
// back after: threads started meanwhile (a stream's receiver) run as a process that may not
// open a packet socket would. It stays in the permitted set, so it can be raised again.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kdgige::test {

class WithoutNetRaw {
 public:
  WithoutNetRaw() {
    if (!Read()) return;
    const __u32 bit = 1u << CAP_NET_RAW;  // in the first word
    had_ = (data_[0].effective & bit) != 0;
    data_[0].effective &= ~bit;
    dropped_ = Write();
  }
  ~WithoutNetRaw() {
    if (!dropped_ || !had_ || !Read()) return;
    data_[0].effective |= 1u << CAP_NET_RAW;
    Write();
  }
  WithoutNetRaw(const WithoutNetRaw&) = delete;
  WithoutNetRaw& operator=(const WithoutNetRaw&) = delete;

  // Whether the calling thread now lacks it.
  bool Dropped() const { return dropped_; }

 private:
  bool Read() {
    header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header_, data_) == 0;
  }
  bool Write() { return syscall(SYS_capset, &header_, data_) == 0; }

  __user_cap_header_struct header_{};
  __user_cap_data_struct data_[_LINUX_CAPABILITY_U32S_3]{};
  bool had_ = false;
  bool dropped_ = false;
};

}  // namespace kdgige::test
