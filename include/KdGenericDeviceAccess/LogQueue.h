#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Globals.h"

namespace KdGenericDeviceAccess {

/// A bounded, lock-free multi-producer log queue: TryAdd never blocks and refuses a line once
/// `capacity` lines are waiting, or when its characters would bring the waiting lines' total
/// above `byteCapacity`, so that a host that drains slowly holds a bounded amount of text.
class KDGA_API CLogQueue final : public ILogQueue {
 public:
  static constexpr std::size_t kDefaultByteCapacity = 16u * 1024u * 1024u;

  explicit CLogQueue(std::size_t capacity = 65536);
  CLogQueue(std::size_t capacity, std::size_t byteCapacity);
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
