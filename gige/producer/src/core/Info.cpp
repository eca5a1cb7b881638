/*
 * Copies an info answer to the caller under the GenTL size rules; AnswerText does the same for
 * plain text.
 */
#include "core/Info.h"

namespace kdgige {

GenTL::GC_ERROR Answer(const std::optional<Info>& info, GenTL::INFO_DATATYPE* type, void* buffer,
                       std::size_t* size) {
  if (size == nullptr) return GenTL::GC_ERR_INVALID_PARAMETER;
  if (!info) return GenTL::GC_ERR_NOT_IMPLEMENTED;
  // Set before the buffer is looked at, so a size query or a too-small buffer still learns the
  // type.
  if (type != nullptr) *type = info->type;
  const std::size_t needed = info->bytes.size();
  if (buffer == nullptr) {
    *size = needed;
    return GenTL::GC_ERR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return GenTL::GC_ERR_BUFFER_TOO_SMALL;
  }
  std::memcpy(buffer, info->bytes.data(), needed);
  *size = needed;
  return GenTL::GC_ERR_SUCCESS;
}

GenTL::GC_ERROR AnswerText(const std::string& text, char* buffer, std::size_t* size) {
  return Answer(Info::Text(text), nullptr, buffer, size);
}

}  // namespace kdgige
