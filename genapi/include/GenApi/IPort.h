#pragma once

#include <cstdint>

#include "GenApi/IBase.h"

namespace GenApi {

// A register space. The host implements it over its transport and connects it to a port node;
// the engine's port nodes implement it as well.
class IPort : virtual public IBase {
 public:
  virtual void Read(void* pBuffer, std::int64_t Address, std::int64_t Length) = 0;
  virtual void Write(const void* pBuffer, std::int64_t Address, std::int64_t Length) = 0;
};

}  // namespace GenApi
