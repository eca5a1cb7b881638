// The chunks of a GigE Vision payload: each chunk's data is followed by its ID and length
// (32-bit big-endian each), so the list is read from the end of the filled bytes backwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <GenTL/GenTL.h>

namespace kdgige {

// Every chunk, first to last; nothing when a length points outside the bytes.
std::optional<std::vector<GenTL::SINGLE_CHUNK_DATA>> ParseGevChunks(const std::uint8_t* data,
                                                                    std::size_t size);

}  // namespace kdgige
