#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kdga {

// The point-cloud formats written as PLY: Coord3D_C16 (one range value per pixel, the point
// (column, row, value)) and Coord3D_ABC32f (three floats per pixel, the point as sent).
bool IsPointCloudFormat(std::uint64_t pixelFormat);

// Writes one point per pixel as a binary little-endian PLY with float x, y, z; throws
// ToolError for another format, a short part or a file it cannot write.
void WritePly(const std::string& path, std::uint64_t pixelFormat, std::uint32_t width,
              std::uint32_t height, const std::uint8_t* data, std::size_t size);

}  // namespace kdga
