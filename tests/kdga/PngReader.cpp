/*
 * Decodes a whole PNG file into an owned byte buffer so that tests can compare its pixels. ReadPng
 * owns the file handle and the vector and turns failures into exceptions, while Decode makes the
 * libpng calls on pointers to them.
 */
#include "PngReader.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace kdga_test {
namespace {

// libpng reports errors by longjmp: nothing with a destructor lives in this frame.
bool Decode(std::FILE* file, PngImage* image, std::vector<std::uint8_t>* pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error in a later call jumps back here with a nonzero value, and the structs are
  // freed.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  // PNG stores 16-bit samples big-endian; the transform swaps them to little-endian.
  png_read_png(png, info, PNG_TRANSFORM_SWAP_ENDIAN, nullptr);
  image->width = png_get_image_width(png, info);
  image->height = png_get_image_height(png, info);
  image->channels = png_get_channels(png, info);
  image->bitDepth = png_get_bit_depth(png, info);
  png_bytepp rows = png_get_rows(png, info);
  const std::size_t stride = png_get_rowbytes(png, info);
  pixels->resize(stride * image->height);
  for (std::uint32_t y = 0; y < image->height; ++y) {
    // The rows belong to info and go away with it below, so they are copied first.
    std::copy(rows[y], rows[y] + stride, pixels->begin() + static_cast<long>(y * stride));
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

PngImage ReadPng(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) throw std::runtime_error("cannot open " + path);
  PngImage image;
  std::vector<std::uint8_t> pixels;
  if (!Decode(file.get(), &image, &pixels)) throw std::runtime_error(path + " is not a PNG");
  image.pixels = std::move(pixels);
  return image;
}

}  // namespace kdga_test
