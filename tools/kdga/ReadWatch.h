// Tells a failed feature read from a value that happens to equal the neutral result: the
// library writes a log line when, and only when, a getter fails.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace KdGenericDeviceAccess {
class ILogQueue;
}

namespace kdga {

// Registers a queue with the library that counts every line it is offered and passes it on to
// `next` (none: the line is dropped after counting). Called once, before the first session.
void WatchLibraryLines(std::shared_ptr<KdGenericDeviceAccess::ILogQueue> next);
// Lines the library wrote since WatchLibraryLines.
std::uint64_t LibraryLines();

// The getter's result, or std::nullopt when the library reported a failure meanwhile.
template <typename Read>
auto ReadChecked(Read&& read) -> std::optional<decltype(read())> {
  const std::uint64_t before = LibraryLines();
  auto value = std::forward<Read>(read)();
  if (LibraryLines() != before) return std::nullopt;
  return value;
}

}  // namespace kdga
