// Answers shared by the list entry points (interfaces of a TL, devices of an interface, streams
// of a device): update with changed flag, count and ID by index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "core/InfoValue.h"
#include "core/State.h"
#include "hostile/Lies.h"

namespace kdsim {

// Replaces the snapshot; writes whether the IDs differ (pbChanged may be null).
inline GenTL::GC_ERROR UpdateSnapshot(std::vector<std::string>& snapshot,
                                      std::vector<std::string> current, GenTL::bool8_t* changed) {
  const bool differs = snapshot != current;
  snapshot = std::move(current);
  if (changed != nullptr) *changed = differs ? 1 : 0;
  return GenTL::GC_ERR_SUCCESS;
}

// The changed flag an update writes: none when the producer is told never to write it.
inline GenTL::bool8_t* UnlessUnwritten(const State& s, GenTL::bool8_t* changed) {
  return s.world.Quirk(KDSIM_QUIRK_CHANGED_UNWRITTEN) ? nullptr : changed;
}

inline GenTL::GC_ERROR AnswerCount(std::size_t count, std::uint32_t* out) {
  if (out == nullptr) return GenTL::GC_ERR_INVALID_PARAMETER;
  *out = hostile::CountToReport(count);
  return GenTL::GC_ERR_SUCCESS;
}

inline GenTL::GC_ERROR AnswerId(const std::vector<std::string>& ids, std::uint32_t index,
                                char* buffer, std::size_t* size) {
  if (size == nullptr) return GenTL::GC_ERR_INVALID_PARAMETER;
  if (index >= ids.size()) return GenTL::GC_ERR_INVALID_INDEX;
  return Answer(InfoValue::String(ids[index]), InfoOut{nullptr, buffer, size});
}

}  // namespace kdsim
