// What a GVCP status means to a GenTL caller.
#pragma once

#include <cstdint>

#include <GenTL/GenTL.h>

namespace kdgige {

GenTL::GC_ERROR ToGenTLError(std::uint16_t status);

}  // namespace kdgige
