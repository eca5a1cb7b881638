// The frame of every exported entry point: no exception leaves the producer.
#pragma once

#include <new>

#include <GenTL/GenTL.h>
#include "core/Modules.h"

namespace kdgige {

template <typename Body>
GenTL::GC_ERROR Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return GenTL::GC_ERR_OUT_OF_MEMORY;
  } catch (...) {
    return GenTL::GC_ERR_ERROR;
  }
}

// Like Guarded, for an entry point that needs GCInitLib first.
template <typename Body>
GenTL::GC_ERROR Initialized(Body&& body) noexcept {
  return Guarded([&]() -> GenTL::GC_ERROR {
    if (!kdgige::Initialized()) return GenTL::GC_ERR_NOT_INITIALIZED;
    return body();
  });
}

}  // namespace kdgige
