#pragma once

#include <cstdint>

#include "GenApi/IValue.h"

namespace GenApi {

class IString : virtual public IValue {
 public:
  virtual void SetValue(const gcstring& Value, bool Verify = true) = 0;
  virtual gcstring GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
  virtual std::int64_t GetMaxLength() = 0;

  IString& operator=(const gcstring& Value) {
    SetValue(Value);
    return *this;
  }
  gcstring operator()() { return GetValue(); }
  gcstring operator*() { return GetValue(); }
};

}  // namespace GenApi
