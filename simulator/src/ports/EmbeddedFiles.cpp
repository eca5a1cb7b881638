#include "ports/EmbeddedFiles.h"

namespace kdsim {

std::string_view EmbeddedFileText(std::string_view name) {
  for (std::size_t i = 0; i < kEmbeddedFileCount; ++i)
    if (name == kEmbeddedFiles[i].name)
      return {reinterpret_cast<const char*>(kEmbeddedFiles[i].data), kEmbeddedFiles[i].size};
  return {};
}

}  // namespace kdsim
