#pragma once

#include <cstdint>

#include "GenApi/IValue.h"

namespace GenApi {

class IInteger : virtual public IValue {
 public:
  // Verify checks access mode and min/max/inc; a value that fails raises and is not written.
  virtual void SetValue(std::int64_t Value, bool Verify = true) = 0;
  virtual std::int64_t GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
  virtual std::int64_t GetMin() = 0;
  virtual std::int64_t GetMax() = 0;
  virtual bool HasInc() = 0;
  virtual EIncMode GetIncMode() = 0;
  virtual std::int64_t GetInc() = 0;
  virtual int64_autovector_t GetListOfValidValues(bool Bounded = true) = 0;
  virtual ERepresentation GetRepresentation() = 0;
  virtual gcstring GetUnit() const = 0;

  IInteger& operator=(std::int64_t Value) {
    SetValue(Value);
    return *this;
  }
  std::int64_t operator()() { return GetValue(); }
  std::int64_t operator*() { return GetValue(); }
};

}  // namespace GenApi
