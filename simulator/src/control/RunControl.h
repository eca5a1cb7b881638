// The frame of every KdSim... control call: lock the state, run, join engines that were
// stopped, and never let an exception out.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include <GenTL/GenTL.h>
#include "core/Call.h"

namespace kdsim {

template <typename Body>
auto RunControl(Body&& body) noexcept -> decltype(body(std::declval<State&>())) {
  using Result = decltype(body(std::declval<State&>()));
  try {
    Lock lock(StateMutex());
    if constexpr (std::is_void_v<Result>) {
      body(Sim());
      JoinStoppedEngines(lock);
    } else {
      Result r = body(Sim());
      JoinStoppedEngines(lock);
      return r;
    }
  } catch (const std::bad_alloc&) {
    if constexpr (!std::is_void_v<Result>) return Result(GenTL::GC_ERR_OUT_OF_MEMORY);
  } catch (...) {
    if constexpr (!std::is_void_v<Result>) return Result(GenTL::GC_ERR_ERROR);
  }
}

}  // namespace kdsim
