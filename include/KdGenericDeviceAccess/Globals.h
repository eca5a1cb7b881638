#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

/// The host's log queue. TryAdd is called from any thread that calls the library, several at
/// once; it must never block, and a line it refuses is dropped.
class KDGA_API ILogQueue {
 public:
  virtual ~ILogQueue();
  virtual bool TryAdd(std::string line) noexcept = 0;
};

/// Static frame for diagnostics: the registered log queue and the message table.
class KDGA_API CGlobals final {
 public:
  CGlobals() = delete;

  /// Replaces the registered queue; a null pointer stops all further output.
  static void RegisterLogger(std::shared_ptr<ILogQueue> logger);

  /// The message template for a key: std::nullopt for an unknown key, "" when the message
  /// table could not be opened.
  static std::optional<std::string> GetResource(std::string name);

 private:
  friend struct detail::InternalAccess;

  /// Library-internal: offers one line to the registered queue without waiting.
  KDGA_INTERNAL static void Log(const std::string& line) noexcept;
  /// Library-internal: formats the caught failure with the key's template and logs it.
  KDGA_INTERNAL static void LogException(std::exception_ptr failure, const std::string& messageKey,
                                         const std::string& context) noexcept;
};

}  // namespace KdGenericDeviceAccess
