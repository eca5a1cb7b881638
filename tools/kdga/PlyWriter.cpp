#include "PlyWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "ToolError.h"

namespace kdga {
namespace {

constexpr std::uint64_t kCoord3DC16 = 0x011000B8;
constexpr std::uint64_t kCoord3DABC32f = 0x026000C0;

std::size_t BytesPerPoint(std::uint64_t pixelFormat) {
  return pixelFormat == kCoord3DC16 ? 2 : pixelFormat == kCoord3DABC32f ? 12 : 0;
}

// One row of points as x, y, z floats.
void RowPoints(std::uint64_t pixelFormat, std::uint32_t y, std::uint32_t width,
               const std::uint8_t* row, std::vector<float>& out) {
  out.resize(std::size_t{width} * 3);
  for (std::uint32_t x = 0; x < width; ++x) {
    if (pixelFormat == kCoord3DC16) {
      std::uint16_t value;
      std::memcpy(&value, row + 2 * std::size_t{x}, sizeof value);
      out[3 * x] = static_cast<float>(x);
      out[3 * x + 1] = static_cast<float>(y);
      out[3 * x + 2] = static_cast<float>(value);
    } else {
      std::memcpy(&out[3 * x], row + 12 * std::size_t{x}, 12);
    }
  }
}

}  // namespace

bool IsPointCloudFormat(std::uint64_t pixelFormat) {
  return BytesPerPoint(pixelFormat) != 0;
}

void WritePly(const std::string& path, std::uint64_t pixelFormat, std::uint32_t width,
              std::uint32_t height, const std::uint8_t* data, std::size_t size) {
  const std::size_t point = BytesPerPoint(pixelFormat);
  if (point == 0) throw ToolError("cannot write '" + path + "': not a point cloud");
  const std::size_t rowBytes = std::size_t{width} * point;
  if (data == nullptr || width == 0 || height == 0 || size / rowBytes < height) {
    throw ToolError("cannot write '" + path + "': the part is shorter than " +
                    std::to_string(width) + "x" + std::to_string(height) + " points");
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) throw ToolError("cannot write '" + path + "': " + std::strerror(errno));
  const std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                             std::to_string(std::uint64_t{width} * height) +
                             "\nproperty float x\nproperty float y\nproperty float z\n"
                             "end_header\n";
  bool ok = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
  std::vector<float> points;
  for (std::uint32_t y = 0; ok && y < height; ++y) {
    RowPoints(pixelFormat, y, width, data + y * rowBytes, points);
    ok = std::fwrite(points.data(), sizeof(float), points.size(), file.get()) == points.size();
  }
  if (!ok || std::fclose(file.release()) != 0) {
    throw ToolError("cannot write '" + path + "': " + std::strerror(errno));
  }
}

}  // namespace kdga
