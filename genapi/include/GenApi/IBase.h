#pragma once

#include "GenApi/Types.h"

namespace GenApi {

// Root of every interface: what may be done with the object right now.
class IBase {
 public:
  virtual ~IBase() = default;
  virtual EAccessMode GetAccessMode() const = 0;
};

}  // namespace GenApi
