#pragma once

#include <cstdint>

#include "GenApi/IValue.h"

namespace GenApi {

class IEnumEntry : virtual public IValue {
 public:
  virtual std::int64_t GetValue() = 0;
  virtual gcstring GetSymbolic() const = 0;
  virtual double GetNumericValue() = 0;
  virtual bool IsSelfClearing() = 0;
};

}  // namespace GenApi
