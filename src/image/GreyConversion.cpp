#include "image/GreyConversion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "image/SampleUnpack.h"

namespace KdGenericDeviceAccess::detail {
namespace {

// Samples unpacked at a time: small enough for the stack and the first-level cache.
constexpr std::size_t kChunk = 1024;

void WriteSamples(const std::uint16_t* samples, std::size_t count, unsigned bits,
                  CImageTarget target, std::uint8_t* out) noexcept {
  switch (target) {
    case CImageTarget::MONO8:
      for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(samples[i] >> (bits - 8));
      return;
    case CImageTarget::MONO16:
      // Unpacked already aligned to the top bit; the host's memory need not be 2-byte aligned.
      std::memcpy(out, samples, count * 2);
      return;
    case CImageTarget::RGB8:
      for (std::size_t i = 0; i < count; ++i) {
        const auto grey = static_cast<std::uint8_t>(samples[i] >> (bits - 8));
        out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = grey;
      }
      return;
  }
}

std::size_t TargetBytes(CImageTarget target) noexcept {
  return target == CImageTarget::MONO8 ? 1 : target == CImageTarget::MONO16 ? 2 : 3;
}

}  // namespace

void ConvertGrey(const SourceImage& source, CImageTarget target, std::uint8_t* out) noexcept {
  const PixelFormatEntry& entry = *source.entry;
  const unsigned bits = entry.layout.sampleBits;
  const std::size_t pixelBytes = TargetBytes(target);
  const std::size_t lineBytes = source.width * pixelBytes;
  // Same depth and layout: a copy of every line.
  const bool copies = entry.info.packing == CPixelPacking::UNPACKED &&
                      ((bits == 8 && target == CImageTarget::MONO8) ||
                       (bits == 16 && target == CImageTarget::MONO16));
  for (std::size_t y = 0; y < source.height; ++y, out += lineBytes) {
    if (copies) {
      std::memcpy(out, source.LineBytes(y), lineBytes);
      continue;
    }
    PixelRun run = source.Line(y);
    const unsigned shift = target == CImageTarget::MONO16 ? 16 - bits : 0;
    if (target == CImageTarget::MONO16 && reinterpret_cast<std::uintptr_t>(out) % 2 == 0) {
      // Straight into the host's memory when it is aligned for 16-bit samples.
      UnpackSamples(entry, run, source.width, reinterpret_cast<std::uint16_t*>(out), shift);
      continue;
    }
    std::uint16_t samples[kChunk];
    for (std::size_t x = 0; x < source.width; x += kChunk) {
      const std::size_t count = std::min(kChunk, source.width - x);
      UnpackSamples(entry, run, count, samples, shift);
      WriteSamples(samples, count, bits, target, out + x * pixelBytes);
      run.first += count;
    }
  }
}

}  // namespace KdGenericDeviceAccess::detail
