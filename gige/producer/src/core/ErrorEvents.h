// Error events: what a host must hear of without polling (control of a device lost, a
// stream's frames given up, its socket short of buffer or its receiving failing), queued on the
// module's registered EVENT_ERROR event. Posting is safe from any thread and never takes the
// tree's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <GenTL/GenTL.h>

namespace kdgige {

struct Event;

class ErrorEvents {
 public:
  // The registered error event, or null when it ends.
  void Attach(std::shared_ptr<Event> event);
  // Queues one error on the registered event; without one it goes nowhere.
  void Post(GenTL::GC_ERROR code, const std::string& text);
  // Errors pushed out of a full queue unread, since the event was registered.
  std::uint64_t Dropped();

 private:
  std::mutex mutex_;
  std::shared_ptr<Event> event_;
};

struct ErrorRecord {
  GenTL::GC_ERROR code = GenTL::GC_ERR_SUCCESS;
  std::string text;
};

// What EventGetData gives for an error: the code (32 bits, host order), then the text with
// its NUL, at most `largest` bytes in all.
std::vector<std::uint8_t> EncodeErrorRecord(const ErrorRecord& error, std::size_t largest);
// The record at the start of `size` bytes (callers may pass more); none when it has no code
// or its text no NUL.
std::optional<ErrorRecord> DecodeErrorRecord(const void* data, std::size_t size);

}  // namespace kdgige
