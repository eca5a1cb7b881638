/*
 * Converts a frame part to 8-bit or 16-bit pixels, counts its histogram and makes pictures from
 * it. Convert fills the part once; Make can then be called on it with different display settings.
 * Samples of 16 bits pass through a contrast window held in a lookup table, while 8-bit and RGB
 * pixels are used as they are. A picture only points at its bytes, which lie in the part or in the
 * maker's reused buffers, so both must outlive it and stay unchanged while it is in use.
 */
#include "FramePictures.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <KdGenericDeviceAccess/PixelFormat.h>

#include "ToolError.h"

namespace kdga::view {
namespace {

// The bits a grey format's samples carry: the number in its name (Mono12p, Coord3D_C16).
int SignificantBits(const std::string& name) {
  std::size_t end = name.size();
  while (end > 0 && !std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
  std::size_t begin = end;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(name[begin - 1]))) --begin;
  // No digits at all, or a run of more than two, counts as full 16 bits, which makes the shift 0.
  if (begin == end || end - begin > 2) return 16;
  const int bits = std::stoi(name.substr(begin, end - begin));
  return bits >= 1 && bits <= 16 ? bits : 16;
}

void CountHistogram(ConvertedPart& part) {
  part.histogram.fill(0);
  const std::uint8_t* pixels = part.pixels.data();
  const std::size_t count = std::size_t{part.width} * part.height;
  if (part.channels == 3) {
    for (std::size_t k = 0; k < count; ++k, pixels += 3) {
      // Green counts twice; the largest sum, 4 * 255, still lands in bin 255.
      ++part.histogram[(pixels[0] + 2 * pixels[1] + pixels[2]) / 4];
    }
  } else if (part.bitDepth == 16) {
    // The high byte of a sample aligned to the most significant bit: 256 bins over its range.
    for (std::size_t k = 0; k < count; ++k) ++part.histogram[pixels[2 * k + 1]];
  } else {
    for (std::size_t k = 0; k < count; ++k) ++part.histogram[pixels[k]];
  }
}

// The auto window of 16-bit samples: the bins that hold all but the darkest and the
// brightest half percent, in 16-bit sample values.
void AutoWindow(const ConvertedPart& part, std::uint32_t& low, std::uint32_t& high) {
  const std::uint64_t total = std::uint64_t{part.width} * part.height;
  // For 1,000,000 pixels the cut is 5000 at each end. If bins 16 and 200 are the first and last to
  // be kept, the window runs from 4096 to 51455, the lowest value of bin 16 to the highest of bin
  // 200. Below 200 pixels the cut is 0 and only empty bins are skipped.
  const std::uint64_t cut = total / 200;
  std::uint64_t seen = 0;
  std::size_t first = 0;
  while (first < 255 && seen + part.histogram[first] <= cut) seen += part.histogram[first++];
  seen = 0;
  std::size_t last = 255;
  while (last > first && seen + part.histogram[last] <= cut) seen += part.histogram[last--];
  low = static_cast<std::uint32_t>(first << 8);
  high = static_cast<std::uint32_t>((last << 8) | 0xFF);
}

}  // namespace

bool ConvertedPart::Convert(const ImageView& image, std::string& error) {
  // The uses of image.format further down rely on a null format being refused here.
  if (!WritableAsPng(image.format)) {
    error = "the library cannot show the pixel format " +
            std::string(image.format ? image.format->name : "(unknown)");
    return false;
  }
  if (image.width == 0 || image.height == 0 ||
      image.size < ImageBytes(image.width, image.height, *image.format)) {
    error = "the frame holds fewer bytes than its size needs";
    return false;
  }
  if (!ConvertImage(image, pixels)) {
    error = std::string("the library cannot convert this ") + image.format->name + " frame";
    return false;
  }
  // Set only after the conversion succeeds. After a false return these fields still describe the
  // earlier frame, so the part must not be shown as the new one.
  width = image.width;
  height = image.height;
  channels = image.format->channels;
  bitDepth = image.format->bitDepth;
  format = image.format->name;
  // A Mono12p sample sits in the upper 12 of 16 bits, so the shift is 4.
  shift = bitDepth == 16 ? 16 - SignificantBits(format) : 0;
  CountHistogram(*this);
  return true;
}

std::string ConvertedPart::ValueAt(std::uint32_t x, std::uint32_t y) const {
  if (x >= width || y >= height) return {};
  const std::size_t index = std::size_t{y} * width + x;
  if (channels == 3) {
    const std::uint8_t* rgb = pixels.data() + 3 * index;
    return std::to_string(rgb[0]) + ", " + std::to_string(rgb[1]) + ", " + std::to_string(rgb[2]);
  }
  if (bitDepth == 16) {
    std::uint16_t sample;
    // Copied because the byte buffer holds no uint16_t objects to point at. With a shift of 4, the
    // sample 0xABC0 reads as 0xABC, or 2748.
    std::memcpy(&sample, pixels.data() + 2 * index, sizeof sample);
    return std::to_string(sample >> shift);
  }
  return std::to_string(pixels[index]);
}

PictureMaker::PictureMaker() : compressor_(tjInitCompress()) {
  if (!compressor_) throw ToolError("cannot start the JPEG compressor");
}

PictureMaker::~PictureMaker() {
  tjFree(jpeg_);
  tjDestroy(compressor_);
}

const std::uint8_t* PictureMaker::Display(const ConvertedPart& part,
                                          const DisplaySettings& settings, Picture& picture) {
  // The window settings do not apply here, and the result points straight into the part's pixels.
  if (part.bitDepth != 16) {
    picture.low = 0;
    picture.high = 255;
    return part.pixels.data();
  }
  // More than 8 bits: a window of the samples spread over the 256 grey levels, by a table.
  std::uint32_t low = settings.low << part.shift;
  // Settings are in the samples' own values. The default high of 65535 shifted by 4 would pass 16
  // bits, so it is capped and reported back as 4095, the 12-bit maximum.
  std::uint32_t high = std::min<std::uint32_t>(settings.high << part.shift, 65535);
  if (settings.autoContrast) AutoWindow(part, low, high);
  // The cap can bring high down to low or below it; this keeps the divisor in the table above
  // zero.
  if (high <= low) high = low + 1;
  picture.low = low >> part.shift;
  picture.high = high >> part.shift;
  // The table is rebuilt only when the window or shift changes. The initial low of 1 and high of 0
  // match no real window, so the first call always fills it.
  if (low != lookupLow_ || high != lookupHigh_ || part.shift != lookupShift_) {
    lookup_.resize(65536);
    for (std::uint32_t sample = 0; sample < 65536; ++sample) {
      const std::uint32_t clamped = std::clamp(sample, low, high);
      // With a window of 1600 to 16000, the sample 8800 gives 7200 * 255 / 14400, rounded down to
      // 127.
      lookup_[sample] = static_cast<std::uint8_t>((clamped - low) * 255 / (high - low));
    }
    lookupLow_ = low;
    lookupHigh_ = high;
    lookupShift_ = part.shift;
  }
  const std::size_t count = std::size_t{part.width} * part.height;
  display_.resize(count);
  const std::uint8_t* samples = part.pixels.data();
  for (std::size_t k = 0; k < count; ++k) {
    display_[k] = lookup_[samples[2 * k] | (samples[2 * k + 1] << 8)];
  }
  return display_.data();
}

bool PictureMaker::Make(const ConvertedPart& part, const DisplaySettings& settings,
                        Picture& picture) {
  const std::uint8_t* pixels = Display(part, settings, picture);
  const bool colour = part.channels == 3;
  if (settings.lossless) {
    picture.encoding = colour ? "rgb" : "gray";
    picture.data = pixels;
    picture.size = std::size_t{part.width} * part.height * (colour ? 3 : 1);
    return true;
  }
  const int subsampling = colour ? TJSAMP_444 : TJSAMP_GRAY;
  const unsigned long needed =
      tjBufSize(static_cast<int>(part.width), static_cast<int>(part.height), subsampling);
  // The buffer only grows. It must hold the worst case for this size, because TJFLAG_NOREALLOC
  // forbids the compressor to enlarge it.
  if (needed > jpegCapacity_) {
    tjFree(jpeg_);
    jpeg_ = tjAlloc(static_cast<int>(needed));
    // A capacity of 0 after a failed allocation makes the next call try again.
    jpegCapacity_ = jpeg_ ? needed : 0;
    if (!jpeg_) return false;
  }
  // Goes in as the room available and comes back as the JPEG's actual length.
  unsigned long size = jpegCapacity_;
  if (tjCompress2(compressor_, pixels, static_cast<int>(part.width), 0,
                  static_cast<int>(part.height), colour ? TJPF_RGB : TJPF_GRAY, &jpeg_, &size,
                  subsampling, settings.quality, TJFLAG_NOREALLOC | TJFLAG_FASTDCT) != 0) {
    return false;
  }
  picture.encoding = "jpeg";
  picture.data = jpeg_;
  picture.size = size;
  return true;
}

std::string PictureMessage(const std::string& header, const Picture& picture) {
  std::string message;
  message.reserve(4 + header.size() + picture.size);
  // A header of 300 bytes starts the message with 2C 01 00 00, whatever the host's byte order.
  const auto length = static_cast<std::uint32_t>(header.size());
  for (int shift = 0; shift < 32; shift += 8)
    message += static_cast<char>((length >> shift) & 0xFF);
  message += header;
  message.append(reinterpret_cast<const char*>(picture.data), picture.size);
  return message;
}

}  // namespace kdga::view
