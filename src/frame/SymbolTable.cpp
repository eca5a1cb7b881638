#include "frame/SymbolTable.h"

#include <cstring>
#include <new>

namespace KdGenericDeviceAccess::detail {

struct SymbolTable::Entry {
  const char* key;  // the string the name was first asked with: only compared, never read
  void* address;    // nullptr: the library exports no such name
  char* text;
};

namespace {

std::uint32_t HashText(const char* name) noexcept {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char* c = name; *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  return hash;
}

std::size_t AddressSlot(const char* name, std::size_t slots) noexcept {
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(name));
  return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (slots - 1);
}

}  // namespace

SymbolTable::~SymbolTable() {
  for (auto& slot : byText_) {
    const Entry* entry = slot.load(std::memory_order_relaxed);
    if (!entry) continue;
    delete[] entry->text;
    delete entry;
  }
}

void* SymbolTable::Find(const char* name, Lookup lookup, void* context) const noexcept {
  static_assert((kSlots & (kSlots - 1)) == 0);
  std::atomic<const Entry*>& shortcut = byAddress_[AddressSlot(name, kSlots)];
  const Entry* entry = shortcut.load(std::memory_order_acquire);
  // The same address may hold another text by now: the text decides.
  if (entry && entry->key == name && std::strcmp(entry->text, name) == 0) return entry->address;

  const std::uint32_t hash = HashText(name);
  entry = FindByText(name, hash);
  if (!entry) {
    void* const address = lookup(context, name);
    entry = Insert(name, hash, address);
    if (!entry) return address;
  }
  if (entry->key == name) {
    const Entry* empty = nullptr;
    shortcut.compare_exchange_strong(empty, entry, std::memory_order_release,
                                     std::memory_order_relaxed);
  }
  return entry->address;
}

const SymbolTable::Entry* SymbolTable::FindByText(const char* name,
                                                  std::uint32_t hash) const noexcept {
  for (std::size_t probe = 0; probe < kSlots; ++probe) {
    const Entry* entry = byText_[(hash + probe) & (kSlots - 1)].load(std::memory_order_acquire);
    if (!entry) return nullptr;
    if (std::strcmp(entry->text, name) == 0) return entry;
  }
  return nullptr;
}

// The entry for `name`, added if no other thread added it first; nullptr when the table is
// full or memory ran out.
const SymbolTable::Entry* SymbolTable::Insert(const char* name, std::uint32_t hash,
                                              void* address) const noexcept {
  const std::size_t length = std::strlen(name);
  char* text = new (std::nothrow) char[length + 1];
  Entry* entry = text ? new (std::nothrow) Entry{name, address, text} : nullptr;
  if (!entry) {
    delete[] text;
    return nullptr;
  }
  std::memcpy(text, name, length + 1);
  for (std::size_t probe = 0; probe < kSlots; ++probe) {
    std::atomic<const Entry*>& slot = byText_[(hash + probe) & (kSlots - 1)];
    const Entry* present = nullptr;
    if (slot.compare_exchange_strong(present, entry, std::memory_order_acq_rel,
                                     std::memory_order_acquire)) {
      return entry;
    }
    if (std::strcmp(present->text, name) == 0) {
      delete[] text;
      delete entry;
      return present;
    }
  }
  delete[] text;
  delete entry;
  return nullptr;
}

}  // namespace KdGenericDeviceAccess::detail
