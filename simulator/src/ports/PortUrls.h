// The description URL a port reports, in the form chosen for its kind of module, and what the
// URL names (for the other URL info commands).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <GenTL/GenTL.h>

#include "core/Modules.h"
#include "ports/PortUrlChoice.h"

namespace kdsim {

struct PortUrl {
  std::string text;        // without a closing zero
  bool empty = false;      // reported with size 0, not even a closing zero
  bool extraZero = false;  // reported with one closing zero more
  std::optional<std::int32_t> scheme;
  std::optional<std::string> fileName;
  std::optional<std::uint64_t> address;
  std::optional<std::uint64_t> size;
};

// Throws std::invalid_argument for a buffer or an unknown form, std::runtime_error when a file
// form cannot write its file.
PortUrl UrlOf(Kind kind, const PortUrlChoice& choice);

bool IsUrlForm(std::int32_t form);

}  // namespace kdsim
