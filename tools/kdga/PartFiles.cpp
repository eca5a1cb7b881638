#include "PartFiles.h"

#include <cstring>

#include <KdGenericDeviceAccess/Buffer.h>
#include <KdGenericDeviceAccess/GenTLConstants.h>

#include "PixelFormat.h"
#include "PlyWriter.h"
#include "PngWriter.h"
#include "ToolError.h"

namespace kdga {

// The pixel format the buffer reports, if it reports one.
std::optional<std::uint64_t> BufferPixelFormat(KdGenericDeviceAccess::CBuffer& buffer) {
  auto bytes = buffer.GetCustomInfoData(KdGenericDeviceAccess::BufferInfo::kPixelFormat,
                                        sizeof(std::uint64_t));
  if (!bytes || bytes->empty() || bytes->size() > sizeof(std::uint64_t)) return std::nullopt;
  std::uint64_t code = 0;
  std::memcpy(&code, bytes->data(), bytes->size());
  return code;
}

std::vector<FramePart> ReadParts(KdGenericDeviceAccess::CBuffer& buffer, std::uint32_t count) {
  std::vector<FramePart> parts;
  for (std::uint32_t k = 0; k < count; ++k) {
    FramePart part;
    part.index = k;
    part.pixelFormat = buffer.GetPartPixelFormat(k);
    part.width = static_cast<std::uint32_t>(buffer.GetPartWidth(k));
    part.height = static_cast<std::uint32_t>(buffer.GetPartHeight(k));
    part.data = static_cast<const std::uint8_t*>(buffer.GetPartDataPointer(k));
    part.size = static_cast<std::size_t>(buffer.GetPartSize(k));
    if (!part.data) throw ToolError("the producer gave part " + std::to_string(k) + " no memory");
    parts.push_back(part);
  }
  return parts;
}

const char* PartExtension(const FramePart& part) {
  if (IsPointCloudFormat(part.pixelFormat)) return ".ply";
  return WritableAsPng(FindPixelFormat(part.pixelFormat)) ? ".png" : "";
}

void WritePart(const std::string& path, const FramePart& part) {
  if (IsPointCloudFormat(part.pixelFormat)) {
    WritePly(path, part.pixelFormat, part.width, part.height, part.data, part.size);
    return;
  }
  WritePng(path, ImageView{part.width, part.height, FindPixelFormat(part.pixelFormat), part.data,
                           part.size});
}

}  // namespace kdga
