// The frame of every exported entry point: lock the state, log the call, apply an injected
// result, run the body, join engines that were stopped, and never let an exception out.
#pragma once

#include <mutex>
#include <new>

#include <GenTL/GenTL.h>
#include "core/CallLog.h"
#include "core/State.h"
#include "hostile/Lies.h"

namespace kdsim {

using Lock = std::unique_lock<std::mutex>;

template <typename Body>
GenTL::GC_ERROR RunEntryPoint(Ep ep, const CallArgs& args, Body&& body) noexcept {
  try {
    Lock lock(StateMutex());
    State& s = Sim();
    if (auto injected = s.calls.Record(ep, args)) return *injected;
    const hostile::CallScope call(ep, args);
    const GenTL::GC_ERROR rc = body(s, lock);
    JoinStoppedEngines(lock);
    return rc;
  } catch (const std::bad_alloc&) {
    return GenTL::GC_ERR_OUT_OF_MEMORY;
  } catch (...) {
    return GenTL::GC_ERR_ERROR;
  }
}

// Like RunEntryPoint, for an entry point that needs GCInitLib first.
template <typename Body>
GenTL::GC_ERROR RunInitialized(Ep ep, const CallArgs& args, Body&& body) noexcept {
  return RunEntryPoint(ep, args, [&body](State& s, Lock& lock) -> GenTL::GC_ERROR {
    if (!s.initialized) return GenTL::GC_ERR_NOT_INITIALIZED;
    return body(s, lock);
  });
}

// The module a handle names, when it is of kind T (else null).
template <typename T>
T* FindModule(State& s, void* handle) {
  const auto it = s.modules.find(handle);
  if (it == s.modules.end() || it->second->kind != T::kKind) return nullptr;
  return static_cast<T*>(it->second);
}

inline Module* FindAnyModule(State& s, void* handle) {
  const auto it = s.modules.find(handle);
  return it == s.modules.end() ? nullptr : it->second;
}

}  // namespace kdsim
