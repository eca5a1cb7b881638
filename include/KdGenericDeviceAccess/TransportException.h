#pragma once

#include <exception>
#include <string>

#include "KdGenericDeviceAccess/Export.h"

namespace KdGenericDeviceAccess {

/// Raised by the port adapter when a register read or write on a module port fails. The text
/// names the failed port operation ("Read" or "Write") and is not part of what(); hosts see it
/// only inside the engine, never from a library call.
class KDGA_API CTransportException : public std::exception {
 public:
  explicit CTransportException(std::string text);
  const std::string& Text() const noexcept;

 private:
  std::string text_;
};

}  // namespace KdGenericDeviceAccess
