#include "core/InfoValue.h"

#include "KdSimControl.h"
#include "core/State.h"
#include "hostile/Lies.h"

namespace kdsim {

GenTL::GC_ERROR Answer(const InfoValue& value, const InfoOut& out) {
  if (const auto lie = hostile::CurrentLie()) return hostile::AnswerWithLie(value, out, *lie);
  if (out.size == nullptr) return GenTL::GC_ERR_INVALID_PARAMETER;
  if (out.type != nullptr) *out.type = value.Type();
  const std::size_t needed = value.Size();
  if (out.buffer == nullptr) {
    *out.size = needed;
    return GenTL::GC_ERR_SUCCESS;
  }
  if (*out.size < needed) {
    if (Sim().world.Quirk(KDSIM_QUIRK_INFO_TRUNCATES)) {
      // What fits, the given size left as it is, and success.
      if (*out.size > 0) std::memcpy(out.buffer, value.Data(), *out.size);
      return GenTL::GC_ERR_SUCCESS;
    }
    *out.size = needed;
    return GenTL::GC_ERR_BUFFER_TOO_SMALL;
  }
  if (needed > 0) std::memcpy(out.buffer, value.Data(), needed);
  *out.size = needed;
  return GenTL::GC_ERR_SUCCESS;
}

}  // namespace kdsim
