#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "KdGenericDeviceAccess/Export.h"

namespace KdGenericDeviceAccess {

// The formats an image can be converted to. Converted images have no line padding; Mono16
// samples are in the host's byte order.
enum class CImageTarget : std::int32_t { MONO8 = 0, MONO16, RGB8 };

// One image as it lies in memory, for example a filled buffer or one part of it.
struct CImageSource {
  const void* data = nullptr;
  std::uint64_t size = 0;         // bytes readable at data
  std::uint64_t width = 0;        // pixels per line
  std::uint64_t height = 0;       // lines
  std::uint64_t pixelFormat = 0;  // the standard 32-bit value (CPixelFormatInfo::value)
  // Bytes after each line. 0: the lines follow one another without a gap, so a packed
  // image is one bit stream (a line may begin inside a byte). Otherwise every line begins on
  // a byte boundary, ceil(width * bits per pixel / 8) bytes of pixels then the padding; the
  // last line's padding need not be present.
  std::uint64_t linePadding = 0;
};

// Converts one image to Mono8, Mono16 or RGB8.
//
// - Grey sources (Mono8/10/12/14/16 and their packed forms, Coord3D_C8/C16, Confidence8) go
//   to every target. Mono8 keeps the 8 most significant bits; Mono16 is aligned to the most
//   significant bit (value << (16 - bits)), so Mono16 and Coord3D_C16 are copied unchanged;
//   RGB8 repeats the Mono8 value in all three channels.
// - Bayer sources (RG, GB, GR, BG in 8, 10, 12 and 16 bits, unpacked and packed) go to RGB8
//   by bilinear demosaic: a missing colour is the rounded mean of the nearest two or four
//   pixels of that colour, computed at full depth and then reduced to 8 bits. At the border
//   the image is mirrored without repeating the edge (column -1 reads column 1, column
//   width reads column width - 2, lines alike), which keeps the colour pattern; a Bayer
//   image needs at least 2 x 2 pixels.
// - RGB8, BGR8, RGBa8 and BGRa8 go to RGB8 (alpha dropped). YCbCr422_8 and YUV422_8
//   (Y0 Cb Y1 Cr) and their chroma-first orders YCbCr422_8_CbYCrY and YUV422_8_UYVY
//   (Cb Y0 Cr Y1) go to RGB8 with the full-range
//   BT.601 equations R = Y + 1.402 Cr', G = Y - 0.344136 Cb' - 0.714136 Cr',
//   B = Y + 1.772 Cb' (Cb' = Cb - 128, Cr' = Cr - 128), rounded and clamped; two pixels
//   share their colour, so the width must be even.
//
// A conversion that cannot be done (unknown format, a target the format does not go to, a
// source smaller than its geometry needs, a destination too small, a Bayer image under 2 x 2
// or an odd YUV width) returns the neutral result and writes one caught-failure line whose
// error text begins "cannot convert <format name or value>". The queries write no line.
class KDGA_API CImageConverter final {
 public:
  CImageConverter() = delete;

  // Whether images of that format convert to that target (the rules above).
  static bool CanConvert(std::uint64_t pixelFormat, CImageTarget target) noexcept;
  // Bytes the source's geometry needs (as described at linePadding); 0 for an unknown
  // format or a size beyond 64 bits.
  static std::uint64_t GetSourceSize(const CImageSource& source) noexcept;
  // Bytes of the converted image: width x height x (1, 2 or 3); 0 beyond 64 bits.
  static std::uint64_t GetConvertedSize(const CImageSource& source, CImageTarget target) noexcept;

  // Converts into the host's memory of destinationSize bytes (at least GetConvertedSize);
  // false on failure. Only a Bayer source of more than 8 bits allocates: three lines.
  static bool Convert(const CImageSource& source, CImageTarget target, void* destination,
                      std::uint64_t destinationSize);
  // Converts into a new array; std::nullopt on failure.
  static std::optional<std::vector<std::uint8_t>> Convert(const CImageSource& source,
                                                          CImageTarget target);
};

}  // namespace KdGenericDeviceAccess
