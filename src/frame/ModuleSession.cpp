#include "frame/ModuleSession.h"

#include <stdexcept>

namespace KdGenericDeviceAccess::detail {

void ModuleSession::FailClosed() const {
  for (const ModuleSession* session = this; session; session = session->above_.get()) {
    if (session->open_.load(std::memory_order_acquire)) continue;
    if (session == this)
      throw std::logic_error(std::string("the ") + module_ + " module is closed");
    throw std::logic_error(std::string("the ") + session->module_ + " above the " + module_ +
                           " module is closed");
  }
  throw std::logic_error(std::string("the ") + module_ + " module is closed");
}

SessionShare SessionSlot::Begin(const char* module, SessionShare above) {
  auto session = std::make_shared<ModuleSession>(module, std::move(above));
  if (auto previous = std::atomic_exchange(&session_, session)) previous->End();
  return session;
}

void SessionSlot::End() noexcept {
  if (auto session = std::atomic_load(&session_)) session->End();
}

}  // namespace KdGenericDeviceAccess::detail
