// What the page shows of a frame: each part converted once by the library (the values under
// the cursor come from there), then made into a picture per page's display settings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PageCommands.h"
#include "PngWriter.h"

namespace kdga::view {

// One part (or the whole image) of a frame in the library's Mono8, Mono16 or RGB8.
struct ConvertedPart {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 1;  // 1 grey, 3 RGB
  int bitDepth = 8;  // of the grey samples: 8 or 16 (aligned to the most significant bit)
  int shift = 0;     // a 16-bit sample's own value is the sample >> shift
  std::string format;
  std::vector<std::uint8_t> pixels;
  std::array<std::uint32_t, 256> histogram{};  // of the grey level (RGB: its mean)

  // Converts `image` into this part, reusing the memory of earlier frames. False when the
  // library cannot convert it (the format or the size), with the reason in `error`.
  bool Convert(const ImageView& image, std::string& error);
  // "v" for grey, "r, g, b" for colour, at full depth; empty outside the image.
  std::string ValueAt(std::uint32_t x, std::uint32_t y) const;
};

// A picture of one part for one page: JPEG or raw 8-bit pixels.
struct Picture {
  const char* encoding = "gray";  // "jpeg", "gray" or "rgb"
  std::uint32_t low = 0;          // the contrast window used, in the samples' own values
  std::uint32_t high = 255;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// Makes pictures; owns the JPEG compressor and the memory it reuses from frame to frame.
class PictureMaker {
 public:
  PictureMaker();
  ~PictureMaker();
  PictureMaker(const PictureMaker&) = delete;
  PictureMaker& operator=(const PictureMaker&) = delete;

  // The picture stays valid until the next call. False when the JPEG compressor fails.
  bool Make(const ConvertedPart& part, const DisplaySettings& settings, Picture& picture);

 private:
  const std::uint8_t* Display(const ConvertedPart& part, const DisplaySettings& settings,
                              Picture& picture);

  void* compressor_;
  std::vector<std::uint8_t> display_;
  std::vector<std::uint8_t> lookup_;
  std::uint32_t lookupLow_ = 1;
  std::uint32_t lookupHigh_ = 0;
  int lookupShift_ = -1;
  unsigned char* jpeg_ = nullptr;
  unsigned long jpegCapacity_ = 0;
};

// The binary message of one picture: the header's length (32 bits, little-endian), the
// header (JSON text), then the picture's bytes.
std::string PictureMessage(const std::string& header, const Picture& picture);

}  // namespace kdga::view
