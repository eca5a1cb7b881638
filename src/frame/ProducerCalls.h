// The one way the library talks to a producer: look the entry point up by name right before
// use, call it, and on any failure write exactly one log line and return the neutral result.
//
// How a module operation is written with these routines:
//
//   bool CInterface::Close() {
//     static constexpr std::string_view kContext = "CInterface Close";
//     return RunOperation(kContext, [&] {
//       // One share of the producer library for the whole call: it cannot be unloaded
//       // under us even if the system is destroyed on another thread meanwhile.
//       const LibraryShare library = state_->Library();
//       const auto close = RequireEntryPoint<GenTL::PIFClose>(library, "IFClose");
//       close.Call(kContext, state_->handle.load());
//       state_->handle = nullptr;  // reached only when the call succeeded
//       return true;
//     });
//   }
//
// - RunOperation runs the body in the one handler of the operation. Its neutral result is the
//   value-initialised result type (false, 0, std::nullopt, nullptr).
// - RequireEntryPoint writes the missing-entry-point line (also when no library is loaded any
//   more) and ends the operation; EntryPoint::Call writes the GenTL error line for a non-zero
//   result and ends the operation. Both end it by throwing ReportedFailure, which the handler
//   turns into the neutral result without a second line.
// - Any other failure escaping the body gets the caught-failure line with the context text.
// - Info queries: QueryInfoString / QueryInfoNumber<T> / QueryInfoFlag / QueryInfoSize (or
//   QueryInfoValue<kind>, which picks one of the fixed-width ones) take the
//   entry point, the context text, the info command, then the arguments that precede the
//   command in the entry point's signature (handles, child ID):
//     QueryInfoString(info, kContext, GenTL::INTERFACE_INFO_DISPLAYNAME, tl, id.c_str());
// - A step that must not end the operation on failure (a notice, a partial result) catches
//   ReportedFailure itself, or runs in a nested RunOperation with its own context text.
// Nothing here allocates on a successful call except the text queries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <GenTL/GenTL.h>
#include "frame/ProducerLibrary.h"

namespace KdGenericDeviceAccess::detail {

// Ends an operation whose failure has already been written to the log.
struct ReportedFailure {};

// The three report sequences. Each writes one line; none throws.
void ReportMissingEntryPoint(std::string_view name) noexcept;
void ReportGenTLError(GenTL::GC_ERROR result, std::string_view name,
                      std::string_view context) noexcept;
// Call only inside a catch handler: reports the failure being handled.
void ReportCaughtFailure(std::string_view context) noexcept;

// One line from the message table: {0} is the local date and time, {1}... the arguments.
void LogMessage(const char* messageKey, std::initializer_list<std::string_view> arguments) noexcept;

[[noreturn]] void FailMissingEntryPoint(std::string_view name);
[[noreturn]] void FailGenTLError(GenTL::GC_ERROR result, std::string_view name,
                                 std::string_view context);

// The exported entry point of that exact name, or nullptr (also when no library is loaded).
template <typename Function>
Function ResolveEntryPoint(const LibraryShare& library, const char* name) noexcept {
  static_assert(std::is_pointer_v<Function> && std::is_function_v<std::remove_pointer_t<Function>>);
  if (!library) return nullptr;
  return reinterpret_cast<Function>(library->Symbol(name));
}

// A resolved entry point with the name it was looked up by.
template <typename Function>
struct EntryPoint {
  Function function;
  const char* name;

  // Calls the entry point; a non-zero result is reported under `context` and ends the
  // operation.
  template <typename... Args>
  void Call(std::string_view context, Args&&... args) const {
    const GenTL::GC_ERROR result = function(std::forward<Args>(args)...);
    if (result != GenTL::GC_ERR_SUCCESS) FailGenTLError(result, name, context);
  }
};

// Resolves the entry point, or reports it missing and ends the operation.
template <typename Function>
EntryPoint<Function> RequireEntryPoint(const LibraryShare& library, const char* name) {
  const Function function = ResolveEntryPoint<Function>(library, name);
  if (!function) FailMissingEntryPoint(name);
  return {function, name};
}

// Runs an operation body inside its one handler. On a reported failure or any caught
// failure the result is the value-initialised result type; onCaughtFailure runs (after the
// report) only for a caught failure.
template <typename Body, typename OnCaughtFailure>
auto RunOperation(std::string_view context, Body&& body, OnCaughtFailure&& onCaughtFailure) noexcept
    -> std::invoke_result_t<Body&> {
  using Result = std::invoke_result_t<Body&>;
  try {
    return body();
  } catch (const ReportedFailure&) {
  } catch (...) {
    ReportCaughtFailure(context);
    onCaughtFailure();
  }
  if constexpr (!std::is_void_v<Result>) return Result{};
}

template <typename Body>
auto RunOperation(std::string_view context, Body&& body) noexcept -> std::invoke_result_t<Body&> {
  return RunOperation(context, std::forward<Body>(body), [] {});
}

// The two-call text query. `query(buffer, &size)` makes one producer call: first with a null
// buffer to learn the size, then with a zero-filled buffer of that size. A reported size of 0
// gives no text without a line (the second call then again passes a null buffer).
template <typename Query>
std::optional<std::string> QueryTwoCallText(const char* name, std::string_view context,
                                            Query&& query) {
  std::size_t size = 0;
  GenTL::GC_ERROR result = query(nullptr, &size);
  if (result != GenTL::GC_ERR_SUCCESS) FailGenTLError(result, name, context);
  std::vector<char> buffer(size, '\0');
  const std::size_t capacity = buffer.size();
  result = query(capacity ? buffer.data() : nullptr, &size);
  if (result != GenTL::GC_ERR_SUCCESS) FailGenTLError(result, name, context);
  if (capacity == 0) return std::nullopt;
  // Never more than the buffer holds, whatever size the producer wrote back.
  const auto end = std::find(buffer.begin(), buffer.end(), '\0');
  return std::string(buffer.begin(), end);
}

// Text info: entry(lead..., command, &type, buffer, &size).
template <typename Function, typename... Lead>
std::optional<std::string> QueryInfoString(const EntryPoint<Function>& entry,
                                           std::string_view context, std::int32_t command,
                                           Lead... lead) {
  return QueryTwoCallText(entry.name, context, [&](char* buffer, std::size_t* size) {
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    return entry.function(lead..., command, &type, buffer, size);
  });
}

// Child ID by index: entry(lead..., index, buffer, &size), two calls as QueryInfoString.
template <typename Function, typename... Lead>
std::optional<std::string> QueryChildID(const EntryPoint<Function>& entry, std::string_view context,
                                        std::uint32_t index, Lead... lead) {
  return QueryTwoCallText(entry.name, context, [&](char* buffer, std::size_t* size) {
    return entry.function(lead..., index, buffer, size);
  });
}

// Fixed-width info (1, 4 or 8 bytes): one call with a zeroed value and its width as size;
// the size written back is not examined.
template <typename Value, typename Function, typename... Lead>
Value QueryInfoNumber(const EntryPoint<Function>& entry, std::string_view context,
                      std::int32_t command, Lead... lead) {
  static_assert(std::is_integral_v<Value> &&
                (sizeof(Value) == 1 || sizeof(Value) == 4 || sizeof(Value) == 8));
  Value value = 0;
  std::size_t size = sizeof(Value);
  GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
  entry.Call(context, lead..., command, &type, &value, &size);
  return value;
}

// An 8-bit flag: true when non-zero.
template <typename Function, typename... Lead>
bool QueryInfoFlag(const EntryPoint<Function>& entry, std::string_view context,
                   std::int32_t command, Lead... lead) {
  return QueryInfoNumber<GenTL::bool8_t>(entry, context, command, lead...) != 0;
}

// A value of the producer's size type (as wide as an address), widened to 64 bits.
template <typename Function, typename... Lead>
std::uint64_t QueryInfoSize(const EntryPoint<Function>& entry, std::string_view context,
                            std::int32_t command, Lead... lead) {
  return static_cast<std::uint64_t>(QueryInfoNumber<std::size_t>(entry, context, command, lead...));
}

// How a fixed-width info value is read: as a 64-bit number, a size, a flag or an address.
enum class InfoValue { kUInt64, kSize, kFlag, kAddress };

// The word the producer writes for each kind, and the value read from it: a flag is true when
// non-zero, a size is widened to 64 bits, an address is a pointer.
template <InfoValue kind>
using InfoWord = std::conditional_t<
    kind == InfoValue::kFlag, GenTL::bool8_t,
    std::conditional_t<kind == InfoValue::kUInt64, std::uint64_t,
                       std::conditional_t<kind == InfoValue::kSize, std::size_t, std::uintptr_t>>>;

template <InfoValue kind>
auto InfoResult(InfoWord<kind> word) noexcept {
  if constexpr (kind == InfoValue::kFlag) {
    return word != 0;
  } else if constexpr (kind == InfoValue::kAddress) {
    return reinterpret_cast<void*>(word);
  } else {
    return static_cast<std::uint64_t>(word);
  }
}

template <InfoValue kind, typename Function, typename... Lead>
auto QueryInfoValue(const EntryPoint<Function>& entry, std::string_view context,
                    std::int32_t command, Lead... lead) {
  return InfoResult<kind>(QueryInfoNumber<InfoWord<kind>>(entry, context, command, lead...));
}

// The entry points of one child-list update, e.g. TLUpdateInterfaceList, TLGetNumInterfaces
// and TLGetInterfaceID.
struct ChildListEntryPoints {
  const char* update;
  const char* count;
  const char* id;
};

// What the update's changed flag decides.
enum class WhenListUnchanged { kStop, kRebuild };

// Rebuilds `children` from the producer's ID list under `parentHandle`: a child whose ID is
// still listed keeps its object (the first match in the old list), new IDs get
// makeChild(id). Returns false without touching the list when the producer reports no change
// and `whenUnchanged` is kStop; true after a rebuild. A failure is reported and ends the
// operation with the list as it was. The update, count and ID entry points must share the
// GenTL signatures of the TL variants (true of the IF ones as well).
template <typename Child, typename MakeChild>
bool UpdateChildList(const LibraryShare& library, void* parentHandle,
                     const ChildListEntryPoints& names, WhenListUnchanged whenUnchanged,
                     std::uint64_t timeout, std::string_view context,
                     std::vector<std::shared_ptr<Child>>& children, MakeChild&& makeChild) {
  const auto update = RequireEntryPoint<GenTL::PTLUpdateInterfaceList>(library, names.update);
  GenTL::bool8_t changed = 0;
  update.Call(context, parentHandle, &changed, timeout);
  if (!changed && whenUnchanged == WhenListUnchanged::kStop) return false;

  const auto count = RequireEntryPoint<GenTL::PTLGetNumInterfaces>(library, names.count);
  std::uint32_t numChildren = 0;
  count.Call(context, parentHandle, &numChildren);

  std::vector<std::shared_ptr<Child>> updated;
  const auto getID = RequireEntryPoint<GenTL::PTLGetInterfaceID>(library, names.id);
  for (std::uint32_t index = 0; index < numChildren; ++index) {
    // An ID reported with size 0 is taken as the empty ID.
    const std::string id = QueryChildID(getID, context, index, parentHandle).value_or("");
    const auto known = std::find_if(children.begin(), children.end(),
                                    [&](const auto& child) { return child->GetID() == id; });
    updated.push_back(known != children.end() ? *known : makeChild(id));
  }
  children.swap(updated);
  return true;
}

}  // namespace KdGenericDeviceAccess::detail
