/*
 * Checks a conversion request in full before a pixel is written, then hands it to the converter
 * for the source's pixel family. Both Convert overloads go through CheckedSource, which throws at
 * the first broken rule and otherwise yields a SourceImage and the converted size; Run then picks
 * the converter. The converters receive no buffer lengths, so these checks must come first. The
 * public size queries use the same overflow-checked arithmetic, so a nonzero size they report is
 * the one Convert demands.
 */
#include "KdGenericDeviceAccess/ImageConverter.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "frame/ProducerCalls.h"
#include "image/BayerDemosaic.h"
#include "image/ColourConversion.h"
#include "image/GreyConversion.h"
#include "image/PixelFormatTable.h"
#include "image/SourceImage.h"

namespace KdGenericDeviceAccess {
namespace {

using detail::PixelFamily;
using detail::PixelFormatEntry;

constexpr std::string_view kConvertContext = "CImageConverter Convert";
// Both tables are indexed by the target's numeric value, so their order must follow the
// enumerators, and a target has to pass ValidTarget before it is used as an index.
constexpr const char* kTargetNames[] = {"Mono8", "Mono16", "RGB8"};
constexpr std::uint64_t kTargetBytes[] = {1, 2, 3};

const char* TargetName(CImageTarget target) {
  return kTargetNames[static_cast<int>(target)];
}

bool ValidTarget(CImageTarget target) noexcept {
  return target == CImageTarget::MONO8 || target == CImageTarget::MONO16 ||
         target == CImageTarget::RGB8;
}

// Grey sources reach every valid target, colour families RGB8 alone. A null entry, meaning an
// unknown format, is accepted here and gives false.
bool Converts(const PixelFormatEntry* entry, CImageTarget target) noexcept {
  if (!entry || !ValidTarget(target)) return false;
  switch (entry->layout.family) {
    case PixelFamily::kGrey:
      return true;
    case PixelFamily::kBayer:
    case PixelFamily::kRgb:
    case PixelFamily::kYuv422:
      return target == CImageTarget::RGB8;
    default:
      return false;
  }
}

// a * b + c, or false beyond 64 bits.
bool MulAdd(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& result) noexcept {
  // The factors and the addend are passed by value, so the result may be the same variable as one
  // of them. After a false return it holds a wrapped value and must not be used.
  return !__builtin_mul_overflow(a, b, &result) && !__builtin_add_overflow(result, c, &result);
}

struct Geometry {
  std::uint64_t sourceBytes = 0;
  std::uint64_t stride = 0;  // 0: one gapless stream
};

// Without padding the pixels form one bit stream, rounded up to bytes once: 3 x 3 pixels of 12
// bits are 108 bits, so 14 bytes. With padding each line is rounded up by itself: 36 bits take 5
// bytes, and a padding of 2 makes the stride 7.
bool SourceGeometry(const CImageSource& source, const PixelFormatEntry& entry,
                    Geometry& geometry) noexcept {
  const std::uint64_t bits = entry.info.bitsPerPixel;
  std::uint64_t pixels = 0, lineBits = 0;
  if (source.linePadding == 0) {
    if (!MulAdd(source.width, source.height, 0, pixels) || !MulAdd(pixels, bits, 7, pixels)) {
      return false;
    }
    geometry = {pixels / 8, 0};
    return true;
  }
  if (!MulAdd(source.width, bits, 7, lineBits)) return false;
  const std::uint64_t lineBytes = lineBits / 8;
  std::uint64_t stride = 0, total = 0;
  if (!MulAdd(lineBytes, 1, source.linePadding, stride)) return false;
  // The last line needs no padding after it: three lines of 5 bytes at stride 7 take 2 * 7 + 5 =
  // 19 bytes. The height test keeps height - 1 from wrapping around at 0.
  if (source.height > 0 && !MulAdd(source.height - 1, stride, lineBytes, total)) return false;
  geometry = {total, stride};
  return true;
}

bool ConvertedSize(const CImageSource& source, CImageTarget target, std::uint64_t& size) noexcept {
  return ValidTarget(target) && MulAdd(source.width, source.height, 0, size) &&
         MulAdd(size, kTargetBytes[static_cast<int>(target)], 0, size);
}

std::string FormatName(std::uint64_t value) {
  if (const PixelFormatEntry* entry = detail::FindPixelFormatEntry(value)) return entry->info.name;
  // Room for the prefix, the 16 digits of a full 64-bit value and the terminator, 19 characters in
  // all.
  char text[24];
  std::snprintf(text, sizeof text, "0x%08" PRIX64, value);
  return text;
}

[[noreturn]] void Refuse(const CImageSource& source, const std::string& reason) {
  throw std::runtime_error("cannot convert " + FormatName(source.pixelFormat) + ": " + reason);
}

std::string Pixels(const CImageSource& source) {
  return std::to_string(source.width) + " x " + std::to_string(source.height) + " pixels";
}

// The checked source, or a refusal naming what is wrong with it.
detail::SourceImage CheckedSource(const CImageSource& source, CImageTarget target,
                                  std::uint64_t& convertedSize) {
  const PixelFormatEntry* entry = detail::FindPixelFormatEntry(source.pixelFormat);
  if (!entry) Refuse(source, "unknown pixel format");
  if (!ValidTarget(target)) {
    Refuse(source, "unknown target " + std::to_string(static_cast<std::int32_t>(target)));
  }
  // Comes after the target check, because TargetName would index its table out of range for an
  // unknown target.
  if (!Converts(entry, target))
    Refuse(source, std::string("no conversion to ") + TargetName(target));
  const PixelFamily family = entry->layout.family;
  if (family == PixelFamily::kBayer && (source.width < 2 || source.height < 2)) {
    Refuse(source, "a Bayer image needs at least 2 x 2 pixels, not " +
                       std::to_string(source.width) + " x " + std::to_string(source.height));
  }
  if (family == PixelFamily::kYuv422 && source.width % 2 != 0) {
    Refuse(source, "the width " + std::to_string(source.width) +
                       " is odd, but two pixels share their colour");
  }
  Geometry geometry;
  // Also fills in the caller's convertedSize. The comparisons with size_t matter where it is
  // narrower than 64 bits, and make the later casts of these sizes lossless.
  if (!SourceGeometry(source, *entry, geometry) || !ConvertedSize(source, target, convertedSize) ||
      geometry.sourceBytes > std::numeric_limits<std::size_t>::max() ||
      convertedSize > std::numeric_limits<std::size_t>::max()) {
    Refuse(source, Pixels(source) + " exceed the address space");
  }
  // A null pointer is accepted when no source bytes are needed, as for an image of height 0.
  if (geometry.sourceBytes > 0 && !source.data) Refuse(source, "no source data");
  if (source.size < geometry.sourceBytes) {
    Refuse(source, "the source holds " + std::to_string(source.size) + " bytes, " + Pixels(source) +
                       " need " + std::to_string(geometry.sourceBytes));
  }
  detail::SourceImage image;
  image.entry = entry;
  image.data = static_cast<const std::uint8_t*>(source.data);
  image.width = static_cast<std::size_t>(source.width);
  image.height = static_cast<std::size_t>(source.height);
  image.stride = static_cast<std::size_t>(geometry.stride);
  return image;
}

// Not noexcept, since the Bayer path may allocate working lines and throw.
void Run(const detail::SourceImage& image, CImageTarget target, std::uint8_t* out) {
  // Empty images stop here, so no converter is entered with the null pointers the checks let
  // through for them.
  if (image.width == 0 || image.height == 0) return;
  switch (image.entry->layout.family) {
    case PixelFamily::kGrey:
      return detail::ConvertGrey(image, target, out);
    case PixelFamily::kBayer:
      return detail::DemosaicBayer(image, out);
    case PixelFamily::kRgb:
      return detail::ConvertRgb(image, out);
    case PixelFamily::kYuv422:
      return detail::ConvertYuv422(image, out);
    default:
      return;
  }
}

}  // namespace

// Judges format and target only; Convert can still refuse the same pair for its dimensions or
// buffers.
bool CImageConverter::CanConvert(std::uint64_t pixelFormat, CImageTarget target) noexcept {
  return Converts(detail::FindPixelFormatEntry(pixelFormat), target);
}

std::uint64_t CImageConverter::GetSourceSize(const CImageSource& source) noexcept {
  const PixelFormatEntry* entry = detail::FindPixelFormatEntry(source.pixelFormat);
  Geometry geometry;
  // 0 stands for an unknown format and for an overflow, but also for an image that needs no bytes.
  return entry && SourceGeometry(source, *entry, geometry) ? geometry.sourceBytes : 0;
}

std::uint64_t CImageConverter::GetConvertedSize(const CImageSource& source,
                                                CImageTarget target) noexcept {
  std::uint64_t size = 0;
  return ConvertedSize(source, target, size) ? size : 0;
}

bool CImageConverter::Convert(const CImageSource& source, CImageTarget target, void* destination,
                              std::uint64_t destinationSize) {
  return detail::RunOperation(kConvertContext, [&] {
    std::uint64_t convertedSize = 0;
    const detail::SourceImage image = CheckedSource(source, target, convertedSize);
    if (convertedSize > 0 && !destination) Refuse(source, "no destination");
    // A larger destination is accepted; the image fills its first convertedSize bytes.
    if (destinationSize < convertedSize) {
      Refuse(source, "the destination holds " + std::to_string(destinationSize) + " bytes, " +
                         Pixels(source) + " of " + TargetName(target) + " need " +
                         std::to_string(convertedSize));
    }
    Run(image, target, static_cast<std::uint8_t*>(destination));
    return true;
  });
}

std::optional<std::vector<std::uint8_t>> CImageConverter::Convert(const CImageSource& source,
                                                                  CImageTarget target) {
  return detail::RunOperation(kConvertContext, [&]() -> std::optional<std::vector<std::uint8_t>> {
    std::uint64_t convertedSize = 0;
    const detail::SourceImage image = CheckedSource(source, target, convertedSize);
    // Allocated only after the checks, so a refused request costs no buffer, and the size is
    // already known to fit size_t.
    std::vector<std::uint8_t> converted(static_cast<std::size_t>(convertedSize));
    Run(image, target, converted.data());
    return converted;
  });
}

}  // namespace KdGenericDeviceAccess
