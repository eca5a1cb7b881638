#pragma once

#include <exception>
#include <string>

#include "KdGenericDeviceAccess/Export.h"

namespace KdGenericDeviceAccess {

/// Raised by the port adapter when a register read or write on a module port fails. The text
/// names the failed port operation ("Read" or "Write"); what() says what failed, where and why
/// ("Write of 4 bytes at address 0x804 failed: GCWritePort answered GenTL error -1019"), which
/// is what the feature operation's log line shows. Hosts see it only inside the engine, never
/// from a library call.
class KDGA_API CTransportException : public std::exception {
 public:
  /// Without a message what() is the standard exception's: the text is not part of it.
  explicit CTransportException(std::string text);
  CTransportException(std::string text, std::string message);
  const std::string& Text() const noexcept;
  const char* what() const noexcept override;

 private:
  std::string text_;
  std::string message_;
};

}  // namespace KdGenericDeviceAccess
