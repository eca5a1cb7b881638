// The GenICam description of each kind of module port, in the three images its register map
// serves: the plain text, a zip archive, and the zip archive with a broken CRC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Modules.h"

namespace kdsim {

struct Description {
  std::string stem;  // file name without extension, e.g. "KdSimCamera"
  std::string_view text;
  std::string_view zip;        // built with the producer (simulator/zip)
  std::string_view badCrcZip;  // the same archive, its first entry's CRC-32 changed
  // From the root element's attributes.
  std::int32_t schemaMajor = 0;
  std::int32_t schemaMinor = 0;
  std::int32_t fileMajor = 0;
  std::int32_t fileMinor = 0;
  std::int32_t fileSubMinor = 0;
};

// The description of a kind of port (buffers have none: throws std::invalid_argument). Built
// on first use and kept for the life of the producer.
const Description& DescriptionOf(Kind kind);

// Adds the three read-only images at KDSIM_DESCRIPTION_..._BASE.
void InstallDescription(RegisterMap& map, Kind kind);

}  // namespace kdsim
