/*
 * Passes errors to the module's registered event and converts them to and from the bytes the host
 * receives. Post and Dropped both take this object's mutex before the event's, an order new code
 * must keep.
 */
#include "core/ErrorEvents.h"

#include <algorithm>
#include <cstring>

#include "core/Modules.h"

namespace kdgige {

void ErrorEvents::Attach(std::shared_ptr<Event> event) {
  std::lock_guard lock(mutex_);
  event_ = std::move(event);
}

void ErrorEvents::Post(GenTL::GC_ERROR code, const std::string& text) {
  std::lock_guard lock(mutex_);
  if (event_) event_->Push(EncodeErrorRecord({code, text}, Event::kLargestData));
}

std::uint64_t ErrorEvents::Dropped() {
  std::lock_guard lock(mutex_);
  if (!event_) return 0;
  std::lock_guard eventLock(event_->mutex);
  return event_->dropped;
}

std::vector<std::uint8_t> EncodeErrorRecord(const ErrorRecord& error, std::size_t largest) {
  const std::int32_t code = error.code;
  // With `largest` at 1024, 1024 - 4 - 1 leaves 1019 bytes of text; the rest is cut. `largest`
  // must be at least 5, or the unsigned subtraction wraps.
  const std::size_t room = largest - sizeof code - 1;
  const std::size_t length = std::min(error.text.size(), room);
  // The zero fill supplies the closing NUL.
  std::vector<std::uint8_t> record(sizeof code + length + 1, 0);
  std::memcpy(record.data(), &code, sizeof code);
  std::memcpy(record.data() + sizeof code, error.text.data(), length);
  return record;
}

std::optional<ErrorRecord> DecodeErrorRecord(const void* data, std::size_t size) {
  std::int32_t code = 0;
  if (size <= sizeof code) return std::nullopt;
  const auto* bytes = static_cast<const char*>(data);
  std::memcpy(&code, bytes, sizeof code);
  const char* text = bytes + sizeof code;
  const auto* end = static_cast<const char*>(std::memchr(text, '\0', size - sizeof code));
  if (end == nullptr) return std::nullopt;
  return ErrorRecord{code, std::string(text, end)};
}

}  // namespace kdgige
