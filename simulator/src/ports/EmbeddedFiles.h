// The description files of simulator/descriptions, compiled into the producer by the build
// (see descriptions/EmbedDescriptions.cmake).
#pragma once

#include <cstddef>
#include <string_view>

namespace kdsim {

struct EmbeddedFile {
  const char* name;  // file name, e.g. "KdSimCamera.xml"
  const unsigned char* data;
  std::size_t size;
};

// Defined in the generated source.
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

// The content of an embedded file; empty when there is none of that name.
std::string_view EmbeddedFileText(std::string_view name);

}  // namespace kdsim
