// One open period of a module, from its Open to its Close, seen by the feature maps built in
// it. A feature map keeps the port handle it was built over; once that module or any module
// above it is closed, the handle is gone at the producer and nothing of the map may reach it.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace KdGenericDeviceAccess::detail {

class ModuleSession {
 public:
  // `module` names the module in texts ("Device", "Remote Device", ...); `above` is the
  // session of the parent module it was opened in, or none.
  ModuleSession(const char* module, std::shared_ptr<const ModuleSession> above) noexcept
      : module_(module), above_(std::move(above)) {}

  const char* Module() const noexcept { return module_; }
  // Whether this module and every module above it are still open.
  bool IsOpen() const noexcept {
    for (const ModuleSession* session = this; session; session = session->above_.get()) {
      if (!session->open_.load(std::memory_order_acquire)) return false;
    }
    return true;
  }
  // Raises std::logic_error naming the closed module unless IsOpen().
  void RequireOpen() const {
    if (!IsOpen()) FailClosed();
  }
  void End() noexcept { open_.store(false, std::memory_order_release); }

 private:
  [[noreturn]] void FailClosed() const;

  const char* const module_;
  const std::shared_ptr<const ModuleSession> above_;
  std::atomic<bool> open_{true};
};

using SessionShare = std::shared_ptr<const ModuleSession>;

// A module's current session, replaced by each Open and ended by its Close.
class SessionSlot {
 public:
  // Ends the previous session and starts a new open one.
  SessionShare Begin(const char* module, SessionShare above);
  // The current session; none before the first Open.
  SessionShare Current() const noexcept { return std::atomic_load(&session_); }
  void End() noexcept;

 private:
  std::shared_ptr<ModuleSession> session_;  // accessed only through the atomic functions
};

}  // namespace KdGenericDeviceAccess::detail
