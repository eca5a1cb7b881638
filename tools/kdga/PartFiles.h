#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KdGenericDeviceAccess {
class CBuffer;
}

namespace kdga {

// One part of a multi-part frame as the buffer reports it.
struct FramePart {
  std::uint32_t index = 0;
  std::uint64_t pixelFormat = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// The pixel format the buffer reports, if it reports one.
std::optional<std::uint64_t> BufferPixelFormat(KdGenericDeviceAccess::CBuffer& buffer);

std::vector<FramePart> ReadParts(KdGenericDeviceAccess::CBuffer& buffer, std::uint32_t count);
// ".ply" for a point cloud, ".png" for what the PNG writer takes, "" for neither.
const char* PartExtension(const FramePart& part);
// Writes the part in the form its extension names.
void WritePart(const std::string& path, const FramePart& part);

}  // namespace kdga
