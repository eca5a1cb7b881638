// The entry points of one loaded library by name, each asked of the operating system once.
// Every operation still looks its entry point up by name at each call; only the answer is
// remembered, a missing name as missing, for as long as the library stays loaded.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace KdGenericDeviceAccess::detail {

class SymbolTable {
 public:
  // Asks `lookup(name)` for a name not seen before (also when the table is full).
  using Lookup = void* (*)(void* context, const char* name);

  SymbolTable() = default;
  ~SymbolTable();
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  // Lock-free: entries are published once and stay until the table is destroyed.
  void* Find(const char* name, Lookup lookup, void* context) const noexcept;

 private:
  struct Entry;

  // Far more than the GenTL catalogue has names; a name beyond it is simply not remembered.
  static constexpr std::size_t kSlots = 256;

  const Entry* FindByText(const char* name, std::uint32_t hash) const noexcept;
  const Entry* Insert(const char* name, std::uint32_t hash, void* address) const noexcept;

  // By text: owns the entries. By the address of the name: a shortcut for callers that pass
  // the same string each time, as the library's call sites do; it only points into the first.
  mutable std::atomic<const Entry*> byText_[kSlots] = {};
  mutable std::atomic<const Entry*> byAddress_[kSlots] = {};
};

}  // namespace KdGenericDeviceAccess::detail
