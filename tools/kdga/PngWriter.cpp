#include "PngWriter.h"

#include <png.h>

#include <KdGenericDeviceAccess/ImageConverter.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "ToolError.h"

namespace kdga {
namespace {

namespace kda = KdGenericDeviceAccess;

// The image as the PNG holds it: lines without padding, 16-bit samples in the host's order.
struct PngImage {
  std::uint32_t width;
  std::uint32_t height;
  int channels;
  int bitDepth;
  std::vector<std::uint8_t> pixels;
};

kda::CImageSource Source(const ImageView& image) {
  kda::CImageSource source;
  source.data = image.data;
  source.size = image.size;
  source.width = image.width;
  source.height = image.height;
  source.pixelFormat = image.format->code;
  return source;
}

kda::CImageTarget Target(const PixelFormatInfo& format) {
  if (format.channels == 3) return kda::CImageTarget::RGB8;
  return format.bitDepth == 16 ? kda::CImageTarget::MONO16 : kda::CImageTarget::MONO8;
}

// libpng reports errors by longjmp: nothing with a destructor lives in this frame.
bool WriteRows(std::FILE* file, const PngImage& image, png_bytep* rows, std::string* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *error = "libpng failed";
    return false;
  }
  png_init_io(png, file);
  int colour = image.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png, info, image.width, image.height, image.bitDepth, colour, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);  // fast: frames may be written while acquiring
  png_write_info(png, info);
  // PNG stores 16-bit samples big-endian.
  const std::uint16_t probe = 1;
  if (image.bitDepth == 16 && *reinterpret_cast<const std::uint8_t*>(&probe) == 1) {
    png_set_swap(png);
  }
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The frame in the PNG's layout, converted by the library.
PngImage Converted(const std::string& path, const ImageView& image) {
  std::vector<std::uint8_t> pixels;
  if (!ConvertImage(image, pixels)) {
    throw ToolError("cannot write '" + path + "': the library cannot convert this " +
                    std::to_string(image.width) + " x " + std::to_string(image.height) + " " +
                    image.format->name + " frame (--log shows why)");
  }
  return {image.width, image.height, image.format->channels, image.format->bitDepth,
          std::move(pixels)};
}

}  // namespace

bool ConvertImage(const ImageView& image, std::vector<std::uint8_t>& pixels) {
  const kda::CImageSource source = Source(image);
  const kda::CImageTarget target = Target(*image.format);
  const std::uint64_t bytes = kda::CImageConverter::GetConvertedSize(source, target);
  if (bytes == 0 || bytes > pixels.max_size()) return false;
  pixels.resize(static_cast<std::size_t>(bytes));
  return kda::CImageConverter::Convert(source, target, pixels.data(), bytes);
}

std::size_t ImageBytes(std::uint32_t width, std::uint32_t height, const PixelFormatInfo& format) {
  kda::CImageSource source;
  source.width = width;
  source.height = height;
  source.pixelFormat = format.code;
  const std::uint64_t bytes = kda::CImageConverter::GetSourceSize(source);
  return bytes <= std::numeric_limits<std::size_t>::max() ? static_cast<std::size_t>(bytes) : 0;
}

void WritePng(const std::string& path, const ImageView& image) {
  if (!WritableAsPng(image.format)) {
    throw ToolError(UnsupportedFormatMessage(image.format ? image.format->name : "unknown"));
  }
  if (image.width == 0 || image.height == 0) {
    throw ToolError("cannot write '" + path + "': the frame has no size");
  }
  const std::size_t needed = ImageBytes(image.width, image.height, *image.format);
  if (image.size < needed) {
    throw ToolError("cannot write '" + path + "': the frame holds " + std::to_string(image.size) +
                    " bytes, " + std::to_string(image.width) + " x " +
                    std::to_string(image.height) + " " + image.format->name + " needs " +
                    std::to_string(needed));
  }
  const PngImage png = Converted(path, image);
  const std::size_t stride = png.pixels.size() / png.height;
  std::vector<png_bytep> rows(png.height);
  for (std::uint32_t y = 0; y < png.height; ++y) {
    rows[y] = const_cast<png_bytep>(png.pixels.data() + y * stride);
  }

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw ToolError("cannot write '" + path + "': " + std::strerror(errno));
  std::string error;
  bool written = WriteRows(file, png, rows.data(), &error);
  bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(path.c_str());
    throw ToolError("cannot write '" + path + "': " + (written ? std::strerror(errno) : error));
  }
}

}  // namespace kdga
