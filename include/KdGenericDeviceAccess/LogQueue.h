#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Globals.h"

namespace KdGenericDeviceAccess {

/// A bounded, lock-free multi-producer log queue: TryAdd never blocks and refuses lines once
/// `capacity` lines are waiting.
class KDGA_API CLogQueue final : public ILogQueue {
 public:
  explicit CLogQueue(std::size_t capacity = 65536);
  ~CLogQueue() override;
  CLogQueue(const CLogQueue&) = delete;
  CLogQueue& operator=(const CLogQueue&) = delete;

  bool TryAdd(std::string line) noexcept override;
  /// Takes the oldest waiting line (per producing thread order); false when none is waiting.
  bool TryTake(std::string& line);
  /// Lines waiting (approximate while other threads add or take).
  std::size_t Size() const noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace KdGenericDeviceAccess
