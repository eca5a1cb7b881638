#pragma once

#include <cstdint>

#include "GenApi/IEnumEntry.h"
#include "GenApi/IValue.h"

namespace GenApi {

class IEnumeration : virtual public IValue {
 public:
  // Symbolics of the entries that are available now.
  virtual void GetSymbolics(StringList_t& Symbolics) = 0;
  // Every entry node, available or not, in description order.
  virtual void GetEntries(NodeList_t& Entries) = 0;
  virtual void SetIntValue(std::int64_t Value, bool Verify = true) = 0;
  virtual std::int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) = 0;
  // nullptr when there is no entry of that symbolic or value.
  virtual IEnumEntry* GetEntryByName(const gcstring& Symbolic) = 0;
  virtual IEnumEntry* GetEntry(std::int64_t IntValue) = 0;
  // nullptr when the device's value matches no entry.
  virtual IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) = 0;

  // Selects the entry of that symbolic; an unknown symbolic raises InvalidArgumentException.
  IEnumeration& operator=(const gcstring& Symbolic) {
    FromString(Symbolic);
    return *this;
  }
  IEnumeration& operator=(const char* Symbolic) {
    FromString(gcstring(Symbolic));
    return *this;
  }
  // The symbolic of the current entry.
  gcstring operator*() { return ToString(); }
  gcstring operator()() { return ToString(); }
};

}  // namespace GenApi
