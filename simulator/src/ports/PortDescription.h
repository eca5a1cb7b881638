// The description URL each module port reports. For now every port names an empty
// description (length 0), so a consumer finds no features without an error.
#pragma once

#include <string>

#include "core/Modules.h"

namespace kdsim {

std::string DescriptionUrl(const Module& port);

}  // namespace kdsim
