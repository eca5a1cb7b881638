// Per entry point: call counter, the last call's integral arguments and first text argument,
// and an injected result.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/EntryPoints.h"

namespace kdsim {

// What an entry point hands to the call log: its by-value integers and its first text.
struct CallArgs {
  std::initializer_list<std::uint64_t> numbers;
  bool hasText = false;
  const char* text = nullptr;
};

class CallLog {
 public:
  static constexpr std::size_t kMaxArgs = 8;

  // Records the call; returns the injected result when one applies to it.
  std::optional<std::int32_t> Record(Ep ep, const CallArgs& args);

  void Inject(Ep ep, std::int32_t result, std::uint64_t skipCalls, std::uint64_t times);
  void ClearInjections();
  void ClearCalls();

  std::uint64_t Count(Ep ep) const { return entries_[Index(ep)].count; }
  std::uint32_t LastArgs(Ep ep, std::uint64_t* out, std::uint32_t max) const;
  // The last call's text, or nullopt when the entry point takes none or was not called.
  std::optional<std::string> LastText(Ep ep) const;

 private:
  struct Injection {
    std::int32_t result = 0;
    std::uint64_t skip = 0;
    std::uint64_t remaining = 0;  // 0: unlimited
  };
  struct Entry {
    std::uint64_t count = 0;
    std::array<std::uint64_t, kMaxArgs> args{};
    std::uint32_t argCount = 0;
    bool hasText = false;
    std::string text;
    std::optional<Injection> injection;
  };
  static std::size_t Index(Ep ep) { return static_cast<std::size_t>(ep); }

  std::array<Entry, kEntryPointCount> entries_;
};

}  // namespace kdsim
