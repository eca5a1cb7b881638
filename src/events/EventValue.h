// Decoding of an event's ID or value bytes into the public event value.
#pragma once

#include <cstdint>
#include <vector>

#include <GenTL/GenTL.h>
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess::detail {

// Text (INFO_DATATYPE_STRING): every byte as two uppercase hex digits, joined by '-';
// INT16 and INT32: from the first 2 or 4 bytes; INT64: the low 32 bits of the first 8 bytes.
// No bytes, too few bytes or any other type: none. Machine byte order.
EventValue ConvertInfoBytes(const std::vector<std::uint8_t>* bytes, GenTL::INFO_DATATYPE type);

}  // namespace KdGenericDeviceAccess::detail
