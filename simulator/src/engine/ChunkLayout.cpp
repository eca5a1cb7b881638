#include "engine/ChunkLayout.h"

#include <cstring>

namespace kdsim {
namespace {

constexpr std::uint32_t kChunkIds[KDSIM_CHUNK_COUNT] = {
    KDSIM_CHUNK_ID_TIMESTAMP, KDSIM_CHUNK_ID_EXPOSURE_TIME, KDSIM_CHUNK_ID_FRAME_ID};

void PutBigEndian32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The trailer closing a chunk of `length` bytes that starts at `offset`; returns the offset of
// the next chunk.
std::uint64_t CloseChunk(std::uint8_t* memory, std::uint64_t offset, std::uint64_t length,
                         std::uint32_t id, FrameInfo& frame) {
  PutBigEndian32(memory + offset + length, id);
  PutBigEndian32(memory + offset + length + 4, static_cast<std::uint32_t>(length));
  frame.chunks[frame.numChunks++] = GenTL::SINGLE_CHUNK_DATA{
      id, static_cast<std::ptrdiff_t>(offset), static_cast<std::size_t>(length)};
  return offset + length + KDSIM_CHUNK_TRAILER_SIZE;
}

}  // namespace

void WriteChunks(std::uint8_t* memory, std::uint64_t imageSize, const ChunkSettings& settings,
                 const ChunkValues& values, FrameInfo& frame) {
  frame.numChunks = 0;
  std::uint64_t offset = CloseChunk(memory, 0, imageSize, KDSIM_CHUNK_ID_IMAGE, frame);
  std::uint8_t data[KDSIM_CHUNK_COUNT][8];
  std::memcpy(data[0], &values.timestamp, 8);
  std::memcpy(data[1], &values.exposureTime, 8);
  std::memcpy(data[2], &values.frameId, 8);
  std::uint64_t enabledMask = 0;
  for (std::size_t k = 0; k < KDSIM_CHUNK_COUNT; ++k) {
    if (!settings.enable[k]) continue;
    enabledMask |= 1u << k;
    std::memcpy(memory + offset, data[k], 8);
    offset = CloseChunk(memory, offset, 8, kChunkIds[k], frame);
  }
  // Offsets depend only on the image size and the enabled chunks; never 0.
  frame.chunkLayoutId = (imageSize << 4) | (enabledMask << 1) | 1;
}

}  // namespace kdsim
