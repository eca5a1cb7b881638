/*
 * Reads the header first, so that a picture of the wrong format is refused before its pixels are
 * allocated or converted.
 */
#include "PngFile.h"

#include <png.h>

namespace kdgige::test {

std::optional<GreyImage> ReadGreyPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  if (image.format != PNG_FORMAT_GRAY) {
    // The finish call frees the image itself; this exit comes before it.
    png_image_free(&image);
    return std::nullopt;
  }
  GreyImage grey{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, grey.pixels.data(), 0, nullptr)) return std::nullopt;
  return grey;
}

}  // namespace kdgige::test
