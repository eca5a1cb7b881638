// One event registration (GCRegisterEvent): its handle, source module and queue.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace kdsim {

struct Module;

struct EventRegistration {
  void* handle = nullptr;
  Module* source = nullptr;  // null once the registration has ended
  std::int32_t type = 0;
  // Pending event data; a new-buffer registration uses its stream's output queue instead.
  std::deque<std::vector<std::uint8_t>> queue;
  std::uint64_t fired = 0;
  bool ended = false;
};

}  // namespace kdsim
