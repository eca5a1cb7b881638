#pragma once

#include <cstdint>

#include "GenApi/IValue.h"

namespace GenApi {

// A block of raw register bytes.
class IRegister : virtual public IValue {
 public:
  // Length must equal GetLength(); anything else raises InvalidArgumentException.
  virtual void Set(const std::uint8_t* pBuffer, std::int64_t Length, bool Verify = true) = 0;
  virtual void Get(std::uint8_t* pBuffer, std::int64_t Length, bool Verify = false,
                   bool IgnoreCache = false) = 0;
  virtual std::int64_t GetLength() = 0;
  virtual std::int64_t GetAddress() = 0;
};

}  // namespace GenApi
